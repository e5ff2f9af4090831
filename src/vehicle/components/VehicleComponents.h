#pragma once
// The vehicle's scene components by class name, for scene files and scripted play
// ("KzVehicleBase" finds any vehicle, a controller included).

namespace engine {
class ComponentRegistry;
}

namespace vehicle {

void RegisterVehicleComponents(engine::ComponentRegistry& registry);

}  // namespace vehicle
