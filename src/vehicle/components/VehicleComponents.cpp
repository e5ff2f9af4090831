#include "vehicle/components/VehicleComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "vehicle/components/KzAeroSurface.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/KzStandardInput.h"
#include "vehicle/components/KzVehicleBase.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

namespace vehicle {

void RegisterVehicleComponents(engine::ComponentRegistry& r) {
    r.RegisterBase<KzVehicleBase>("KzVehicleBase");
    r.Register<KzVehicleController>("KzVehicleController");
    r.Register<KzWheelCollider>("KzWheelCollider");
    r.Register<KzStandardInput>("KzStandardInput");
    r.Register<KzAeroSurface>("KzAeroSurface");
    r.Register<KzGravity>("KzGravity");
}

}  // namespace vehicle
