// The selectable gearset: index clamping and coupling through the selected ratio.

#include "PowertrainTestBlocks.h"

#include "vehicle/sim/KzCGearset.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

// Runs one connected gearset through requests inside and outside its ratio list, each clamped in
// PreStep before state goes up and torque comes down.
TEST(KzCGearset, ClampsTheSelectionAndUsesItsRatio) {
    TorqueSource source;
    KzCGearset set;
    ShaftLoad load;
    KzComponent::Connect(set, 0, source, 0);
    KzComponent::Connect(load, 0, set, 0);
    ASSERT_TRUE(set.CheckConnections());
    load.Report(8.0f, 2.0f);
    source.torque = 10.0f;

    struct Case {
        int32_t request, clamped;
        float ratio;
    };
    // Request 5 clamps to the last index, 1, whose ratio 2 gives L = 8/2 = 4 upstream and a torque
    // of 10 * 2 = 20 downstream.
    for (const Case& c : {Case{0, 0, 1.0f}, Case{1, 1, 2.0f}, Case{5, 1, 2.0f}, Case{-3, 0, 1.0f}}) {
        set.gearInput = c.request;
        set.PreStep({});
        EXPECT_EQ(set.gearInput, c.clamped);
        set.ComputeStateUpstream({});
        EXPECT_FLOAT_EQ(source.out().L, 8.0f / c.ratio);
        source.EvaluateTorqueDownstream({});
        set.EvaluateTorqueDownstream({});
        EXPECT_FLOAT_EQ(load.in().outTd, 10.0f * c.ratio);
    }
    // With no ratios to index, request 3 must still clamp to 0 and the ratio fall back to 1.
    set.settings->ratios.clear();
    set.gearInput = 3;
    set.PreStep({});
    EXPECT_EQ(set.gearInput, 0);
    EXPECT_EQ(set.ratio(), 1.0f);
}

}  // namespace
}  // namespace vehicle::testing
