// The torque splitter at stiffness 0 and 1, with and without preload; the couplings (splitter,
// viscous differential) equally stiff at any number of sub-steps.

#include "PowertrainCar.h"
#include "PowertrainTestBlocks.h"
#include "RollingRoad.h"

#include "vehicle/sim/KzCDifferential.h"
#include "vehicle/sim/KzCTorqueSplitter.h"
#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

struct SplitterRig {
    TorqueSource source;
    KzCTorqueSplitter splitter;
    ShaftLoad direct, coupled;
    const float dt = 0.01f;

    explicit SplitterRig(float stiffness, float preload = 0.0f) {
        splitter.settings->stiffness = stiffness;
        splitter.settings->preload = preload;
        KzComponent::Connect(splitter, 0, source, 0);
        KzComponent::Connect(direct, 0, splitter, 0);
        KzComponent::Connect(coupled, 0, splitter, 1);
        EXPECT_TRUE(splitter.CheckConnections());
        direct.Report(30.0f * 2.0f, 2.0f, -40.0f);
        coupled.Report(25.0f * 3.0f, 3.0f, -60.0f);
    }
    void Evaluate(float torque) {
        splitter.ComputeStateUpstream({0.0f, dt});
        source.torque = torque;
        source.EvaluateTorqueDownstream({0.0f, dt});
        splitter.EvaluateTorqueDownstream({0.0f, dt});
    }
    float W(const ShaftLoad& s) const {
        const KzComponent::Connection& c = s.in();
        return (c.L + dt * (c.outTd + c.Tr)) / c.I;
    }
};

TEST(KzCTorqueSplitter, StiffnessZeroLeavesOutputTwoFree) {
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

TEST(KzCTorqueSplitter, StiffnessOneTurnsBothOutputsTogether) {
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

// --- The coupling's stiffness per whole step, whatever the sub-steps ---------------------------

namespace vehicle::testing {
namespace {

/// Two free wheels (in the air: no load, no tire force) spinning at different speeds, joined by
/// a coupling block whose input carries no torque; one physics step integrated in n sub-steps.
template <class Coupling>
struct FreeShafts {
    TorqueSource source;
    Coupling coupling;
    KzWheel direct, coupled;
    KzSolver solver;

    FreeShafts() {
        KzComponent::Connect(coupling, 0, source, 0);
        KzComponent::Connect(direct, 0, coupling, 0);
        KzComponent::Connect(coupled, 0, coupling, 1);
        EXPECT_TRUE(solver.Initialize({&direct, &coupled}, true));
    }
    /// The speed gap after one 0.02 s step, as a share of the gap before.
    float GapLeft(int steps) {
        direct.L = 10.0f * direct.I;
        coupled.L = 30.0f * coupled.I;
        direct.RecalculateVars();
        coupled.RecalculateVars();
        solver.Integrate(0.0f, 0.02f, steps, false);
        return (coupled.w - direct.w) / 20.0f;
    }
};

TEST(KzCTorqueSplitter, ClosesTheSameShareOfASpeedGapPerStepAtAnySubStepCount) {
    for (float stiffness : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
        FreeShafts<KzCTorqueSplitter> rig;
        rig.coupling.settings->stiffness = stiffness;
        for (int steps : {1, 2, 4, 8})
            EXPECT_NEAR(rig.GapLeft(steps), 1.0f - stiffness, 1e-3f) << "stiffness " << stiffness << ", " << steps;
    }
}

TEST(KzCDifferential, ViscousClosesTheSameShareOfASpeedGapPerStepAtAnySubStepCount) {
    for (float stiffness : {0.0f, 0.2f, 0.5f, 1.0f}) {
        FreeShafts<KzCDifferential> rig;
        rig.coupling.settings->type = KzCDifferential::Type::Viscous;
        rig.coupling.settings->powerStiffness = stiffness;  // no input torque counts as drive
        rig.coupling.settings->coastStiffness = 0.0f;
        for (int steps : {1, 2, 4, 8})
            EXPECT_NEAR(rig.GapLeft(steps), 1.0f - stiffness, 1e-3f) << "stiffness " << stiffness << ", " << steps;
    }
}

TEST(KzComponent, SubstepShareIsTheStepShareSpreadOverTheSubSteps) {
    for (float share : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_EQ(KzComponent::SubstepShare(share, {0.0f, 0.02f, 0.02f}), share);  // one sub-step: as set
        EXPECT_EQ(KzComponent::SubstepShare(share, {0.0f, 0.02f}), share);         // no step length given
        for (int n : {2, 4, 8}) {
            const float h = 0.02f / static_cast<float>(n);
            const float sh = KzComponent::SubstepShare(share, {0.0f, h, 0.02f});
            EXPECT_NEAR(std::pow(1.0f - sh, static_cast<float>(n)), 1.0f - share, 1e-5f) << share << ", " << n;
        }
    }
    EXPECT_EQ(KzComponent::SubstepShare(-0.5f, {0.0f, 0.005f, 0.02f}), 0.0f);  // out of range: clamped
    EXPECT_EQ(KzComponent::SubstepShare(1.5f, {0.0f, 0.005f, 0.02f}), 1.0f);
}

// The standard powertrain (axles coupled by the splitter at 0.5) braking from 100 km/h with the
// front wheels at their grip: the distance settles as the sub-steps shrink (it used to fall from
// 47.8 m to 40.6 m at eight, the coupling growing rigid).
TEST(KzCTorqueSplitter, SplitterCarBrakingConvergesWithSubSteps) {
    auto stop = [](int steps) {
        PowertrainCar car;
        RollingRoad road(1200.0f, car.Wheels(), {.deltaTime = 0.02f, .steps = steps, .useRK4 = false, .drag = 0.4f});
        road.SetLoadShares({0.3f, 0.3f, 0.2f, 0.2f});
        car.throttle = 1.0f;
        car.gearbox.manualGearInput = 1;
        for (int i = 0; i < 3000 && road.speed() < 100.0f / 3.6f; ++i) road.Step(car.Driver());
        car.throttle = 0.0f;
        car.brake = 1.0f;
        const float start = road.distance();
        for (int i = 0; i < 2000 && road.speed() > 0.05f; ++i) road.Step(car.Driver());
        EXPECT_TRUE(road.AllFinite());
        return road.distance() - start;
    };
    const float d[] = {stop(1), stop(2), stop(4), stop(8)};
    for (int i = 1; i < 4; ++i) {
        EXPECT_LE(d[i], d[i - 1]) << (1 << i) << " sub-steps";
        EXPECT_NEAR(d[i], d[i - 1], 0.01f * d[i - 1]) << (1 << i) << " sub-steps";
    }
    EXPECT_NEAR(d[3], d[2], 0.002f * d[2]);
}

}  // namespace
}  // namespace vehicle::testing
