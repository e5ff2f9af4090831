// The generic differential: torque split by geometry, transfer by stiffness.

#include "PowertrainTestBlocks.h"

#include "vehicle/sim/KzCDifferentialGeneric.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

TEST(KzCDifferentialGeneric, SplitsByGeometryAndTransfersByStiffness) {
    TorqueSource source;
    KzCDifferentialGeneric diff;
    ShaftLoad a, b;
    KzComponent::Connect(diff, 0, source, 0);
    KzComponent::Connect(a, 0, diff, 0);
    KzComponent::Connect(b, 0, diff, 1);
    ASSERT_TRUE(diff.CheckConnections());
    a.Report(10.0f, 1.0f);
    b.Report(10.0f, 1.0f);
    source.torque = 100.0f;
    const KzSolverTime t{0.0f, 0.01f};

    // Without stiffness the torque divides by geometry alone ...
    diff.torqueGeometry = 0.3f;
    diff.stiffness = 0.0f;
    source.EvaluateTorqueDownstream(t);
    diff.EvaluateTorqueDownstream(t);
    EXPECT_NEAR(a.in().outTd, 70.0f, 1e-3f);
    EXPECT_NEAR(b.in().outTd, 30.0f, 1e-3f);
    // ... and the default 0.2 moves a fifth of the equalising transfer (here 20 N·m) across.
    diff.stiffness = 0.2f;
    diff.EvaluateTorqueDownstream(t);
    EXPECT_NEAR(a.in().outTd, 66.0f, 1e-3f);

    // Stiffness 1 ends both outputs at one speed.
    diff.stiffness = 1.0f;
    b.Report(20.0f, 2.0f);
    diff.EvaluateTorqueDownstream(t);
    EXPECT_NEAR((10.0f + 0.01f * a.in().outTd) / 1.0f, (20.0f + 0.01f * b.in().outTd) / 2.0f, 1e-3f);

    // Upstream at an even split: the mean speed of the outputs.
    diff.torqueGeometry = 0.5f;
    diff.ComputeStateUpstream(t);
    EXPECT_FLOAT_EQ(source.out().I, 3.0f);
    EXPECT_FLOAT_EQ(source.out().L / source.out().I, 10.0f);
}

}  // namespace
}  // namespace vehicle::testing
