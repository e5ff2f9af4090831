// The physics and vehicle classes as scene files see them: every field takes back what it reads,
// as JSON and as text.
#include "../../engine/core/FieldRoundTrip.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/HeadlessDriver.h"
#include "vehicle/components/VehicleComponents.h"

#include <gtest/gtest.h>

TEST(ComponentFields, PhysicsAndVehicleFieldsRoundTrip) {
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    engine::RegisterPhysicsComponents(engine::ComponentRegistry::Global());
    vehicle::RegisterVehicleComponents(engine::ComponentRegistry::Global());
    for (const char* cls :
         {"Rigidbody", "BoxCollider", "WheelCollider", "KzVehicleController", "KzWheelCollider", "KzStandardInput"})
        EXPECT_TRUE(engine::ComponentRegistry::Global().Has(cls)) << cls;
    EXPECT_EQ(coretest::FieldRoundTripProblems(), std::vector<std::string>{});
}
