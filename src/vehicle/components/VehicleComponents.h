#pragma once
// The vehicle components by class name, for scene files: KzVehicleController, KzWheelCollider,
// KzStandardInput, KzAeroSurface, KzGravity (and KzVehicleBase, found but never added).
//
// KzVehicleController's "axles" is a list of
//   { "leftWheel": "@FL", "rightWheel": "@FR", "brakeCircuit": "Front",
//     "steeringMode": "Steerable", "steeringRatio": 1 }
// Its drivetrain settings (engine, gearbox, tyres …) come from the car's data, not from fields.

namespace engine {
class ComponentRegistry;
}

namespace vehicle {

void RegisterVehicleComponents(engine::ComponentRegistry& registry);

}  // namespace vehicle
