// The torque splitter at stiffness 0 and 1, with and without preload.

#include "PowertrainTestBlocks.h"

#include "vehicle/sim/KzCTorqueSplitter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

struct SplitterRig {
    TorqueSource source;
    KzCTorqueSplitter splitter;
    ShaftLoad direct, coupled;
    const float dt = 0.01f;

    explicit SplitterRig(float stiffness, float preload = 0.0f)
    {
        splitter.settings->stiffness = stiffness;
        splitter.settings->preload = preload;
        KzComponent::Connect(splitter, 0, source, 0);
        KzComponent::Connect(direct, 0, splitter, 0);
        KzComponent::Connect(coupled, 0, splitter, 1);
        EXPECT_TRUE(splitter.CheckConnections());
        direct.Report(30.0f * 2.0f, 2.0f, -40.0f);
        coupled.Report(25.0f * 3.0f, 3.0f, -60.0f);
    }
    void Evaluate(float torque)
    {
        splitter.ComputeStateUpstream({0.0f, dt});
        source.torque = torque;
        source.EvaluateTorqueDownstream({0.0f, dt});
        splitter.EvaluateTorqueDownstream({0.0f, dt});
    }
    float W(const ShaftLoad& s) const
    {
        const KzComponent::Connection& c = s.in();
        return (c.L + dt * (c.outTd + c.Tr)) / c.I;
    }
};

TEST(KzCTorqueSplitter, StiffnessZeroLeavesOutputTwoFree)
{
    SplitterRig rig(0.0f);
    rig.Evaluate(200.0f);
    EXPECT_EQ(rig.coupled.in().outTd, 0.0f);
    EXPECT_EQ(rig.direct.in().outTd, 200.0f);
    // Upstream: the direct side only, none of output 2's reaction torque.
    const KzComponent::Connection& in = rig.source.out();
    EXPECT_EQ(in.L, 60.0f);
    EXPECT_EQ(in.I, 2.0f);
    EXPECT_EQ(in.Tr, -40.0f);

    // A preload couples up to its value even at stiffness 0.
    SplitterRig pre(0.0f, 15.0f);
    pre.Evaluate(200.0f);
    EXPECT_NEAR(std::fabs(pre.coupled.in().outTd), 15.0f, 1e-4f);
    EXPECT_NEAR(pre.source.out().Tr, -40.0f - 15.0f, 1e-4f);
}

TEST(KzCTorqueSplitter, StiffnessOneTurnsBothOutputsTogether)
{
    SplitterRig rig(1.0f);
    rig.Evaluate(200.0f);
    EXPECT_NEAR(rig.W(rig.direct), rig.W(rig.coupled), 1e-3f);
    EXPECT_NEAR(rig.direct.in().outTd + rig.coupled.in().outTd, 200.0f, 1e-3f);
    EXPECT_NEAR(rig.source.out().Tr, -100.0f, 1e-4f);  // both reactions reach the input

    // Half stiffness: half the transfer.
    SplitterRig half(0.5f);
    half.Evaluate(200.0f);
    EXPECT_NEAR(half.coupled.in().outTd, 0.5f * rig.coupled.in().outTd, 1e-3f);
}

}  // namespace
}  // namespace vehicle::testing
