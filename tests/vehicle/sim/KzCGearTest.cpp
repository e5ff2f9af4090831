// The fixed gear: coupling through its ratio.

#include "PowertrainTestBlocks.h"

#include "vehicle/sim/KzCGear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

// Sends a load's state up through a gear of ratio 4 and a source's torque back down, checking that
// both directions use the same ratio.
TEST(KzCGear, CouplesThroughItsRatio) {
    TorqueSource source;
    KzCGear gear;
    ShaftLoad load;
    EXPECT_FALSE(gear.CheckConnections());
    KzComponent::Connect(gear, 0, source, 0);
    KzComponent::Connect(load, 0, gear, 0);
    ASSERT_TRUE(gear.CheckConnections());
    gear.ratio = 4.0f;
    load.Report(8.0f, 2.0f, 12.0f);
    gear.ComputeStateUpstream({});
    EXPECT_FLOAT_EQ(source.out().L, 2.0f);
    EXPECT_FLOAT_EQ(source.out().I, 0.125f);
    EXPECT_FLOAT_EQ(source.out().Tr, 3.0f);
    EXPECT_FLOAT_EQ(source.out().L / source.out().I, 4.0f * 8.0f / 2.0f);  // input turns 4× faster
    source.torque = 10.0f;
    source.EvaluateTorqueDownstream({});
    gear.EvaluateTorqueDownstream({});
    EXPECT_FLOAT_EQ(load.in().outTd, 40.0f);
}

}  // namespace
}  // namespace vehicle::testing
