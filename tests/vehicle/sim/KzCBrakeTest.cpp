// The brake block: only above a wheel; sets its brake torque and passes torque through.

#include "PowertrainTestBlocks.h"

#include "vehicle/sim/KzCBrake.h"
#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

TEST(KzCBrake, SetsTheWheelBelowItAndPassesTorqueThrough) {
    KzCBrake brake;
    ShaftLoad notAWheel;
    KzComponent::Connect(notAWheel, 0, brake, 0);
    EXPECT_FALSE(brake.CheckConnections());  // only a wheel may sit below a brake

    KzWheel wheel;
    TorqueSource source;
    KzComponent::Connect(wheel, 0, brake, 0);
    EXPECT_TRUE(brake.CheckConnections());  // the input may stay unconnected
    brake.brakeInput = 2.0f;
    brake.EvaluateTorqueDownstream({});
    EXPECT_EQ(wheel.Tbrake, 500.0f);  // clamped pedal × maxBrakeTorque
    EXPECT_EQ(wheel.inputs()[0]->outTd, 0.0f);

    KzComponent::Connect(brake, 0, source, 0);
    ASSERT_TRUE(brake.CheckConnections());
    brake.brakeInput = 0.5f;
    source.torque = 80.0f;
    source.EvaluateTorqueDownstream({});
    brake.EvaluateTorqueDownstream({});
    EXPECT_EQ(wheel.Tbrake, 250.0f);
    EXPECT_EQ(wheel.inputs()[0]->outTd, 80.0f);
    wheel.L = 3.0f;
    wheel.ComputeStateUpstream({});
    brake.ComputeStateUpstream({});
    EXPECT_EQ(source.out().L, 3.0f);
    EXPECT_EQ(source.out().I, wheel.I);
}

}  // namespace
}  // namespace vehicle::testing
