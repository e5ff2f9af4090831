// Differentials: the upstream reflection, each locking model's transfer, and the open and locked
// models with one wheel in the air on the rolling road.

#include "PowertrainTestBlocks.h"
#include "RollingRoad.h"

#include "vehicle/sim/KzCDifferential.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

using Type = KzCDifferential::Type;

/// A differential fed by a torque source, with two loads whose shaft values the test sets.
struct DiffRig {
    TorqueSource source;
    KzCDifferential diff;
    ShaftLoad left, right;
    float dt = 0.01f;

    explicit DiffRig(Type type) {
        diff.settings->type = type;
        KzComponent::Connect(diff, 0, source, 0);
        KzComponent::Connect(left, 0, diff, 0);
        KzComponent::Connect(right, 0, diff, 1);
        EXPECT_TRUE(diff.CheckConnections());
        // Left wheel at 20 rad/s, right at 10 rad/s, different inertias and reactions.
        left.Report(20.0f * 1.2f, 1.2f, -30.0f);
        right.Report(10.0f * 0.8f, 0.8f, -50.0f);
    }
    /// Evaluates with an input torque; returns the transfer c (output 1 − half the input torque).
    float Evaluate(float inputTorque) {
        source.torque = inputTorque;
        source.EvaluateTorqueDownstream({0.0f, dt});
        diff.EvaluateTorqueDownstream({0.0f, dt});
        return left.in().outTd - inputTorque * diff.settings->gearRatio * 0.5f;
    }
    float T1() const { return left.in().outTd; }
    float T2() const { return right.in().outTd; }
    /// Speeds at the end of the sub-step under the output torques.
    float W1() const { return (left.in().L + dt * (T1() + left.in().Tr)) / left.in().I; }
    float W2() const { return (right.in().L + dt * (T2() + right.in().Tr)) / right.in().I; }
    float FullLock() const { return diff.ComputeLockingTorque(0.0f, 0.0f, dt); }
};

TEST(KzCDifferential, UpstreamReflectsTheMeanOutputSpeedThroughTheRatio) {
    DiffRig rig(Type::Open);
    rig.diff.ComputeStateUpstream({0.0f, rig.dt});
    const KzComponent::Connection& in = rig.source.out();
    const float G = 3.7f;
    EXPECT_FLOAT_EQ(in.I, 2.0f / (G * G));
    EXPECT_FLOAT_EQ(in.L, 1.0f / G * 1.0f * (20.0f + 10.0f));
    EXPECT_FLOAT_EQ(in.Tr, 1.0f / G * 1.0f * (-30.0f / 1.2f - 50.0f / 0.8f));
    EXPECT_NEAR(in.L / in.I, G * 15.0f, 1e-4f);  // input speed = G × mean output speed
}

TEST(KzCDifferential, LockingModels) {
    {
        DiffRig rig(Type::Open);
        EXPECT_EQ(rig.Evaluate(100.0f), 0.0f);
        EXPECT_FLOAT_EQ(rig.T1(), 185.0f);
        EXPECT_FLOAT_EQ(rig.T2(), 185.0f);
    }
    {
        // Locked: both outputs end every sub-step at the same speed.
        DiffRig rig(Type::Locked);
        rig.Evaluate(100.0f);
        EXPECT_NEAR(rig.W1(), rig.W2(), 1e-3f);
        EXPECT_FLOAT_EQ(rig.T1() + rig.T2(), 370.0f);
    }
    {
        // Viscous 0.2: a fifth of the full lock torque, unless the preload is larger.
        DiffRig rig(Type::Viscous);
        DiffRig locked(Type::Locked);
        const float lt = locked.Evaluate(100.0f);
        EXPECT_NEAR(rig.Evaluate(100.0f), 0.2f * lt, 1e-3f * std::fabs(lt));
        rig.diff.settings->coastStiffness = 0.5f;
        EXPECT_NEAR(rig.Evaluate(-100.0f), 0.5f * locked.Evaluate(-100.0f), 1e-2f);
        rig.diff.settings->preload = 1e6f;
        EXPECT_NEAR(rig.Evaluate(100.0f), lt, 1e-3f * std::fabs(lt));
    }
    {
        // Clutch pack: up to cos(ramp angle) × friction × |input|, at least the clutch preload.
        DiffRig rig(Type::ClutchPack);
        rig.diff.settings->clutchPackFriction = 0.1f;
        ASSERT_GT(std::fabs(rig.FullLock()), 50.0f);
        EXPECT_NEAR(std::fabs(rig.Evaluate(0.0f)), 50.0f, 1e-4f);  // zero input: the preload
        const float Tin = 400.0f * 3.7f;
        EXPECT_NEAR(std::fabs(rig.Evaluate(400.0f)), std::cos(45.0f * 3.14159265f / 180.0f) * 0.1f * Tin, 1e-2f);
        EXPECT_NEAR(std::fabs(rig.Evaluate(-400.0f)), 50.0f, 1e-4f);  // steep coast ramp: preload wins
    }
}

TEST(KzCDifferential, TorqueBiasKeepsTheOutputsWithinTheRatio) {
    DiffRig rig(Type::TorqueBias);
    for (float input : {10.0f, 100.0f, 1000.0f}) {
        rig.Evaluate(input);
        const float hi = std::fmax(rig.T1(), rig.T2());
        const float lo = std::fmin(rig.T1(), rig.T2());
        ASSERT_GT(lo, 0.0f);
        EXPECT_LE(hi / lo, 5.0f + 1e-4f) << input;
        EXPECT_LE(std::fabs(rig.T1() - rig.T2()), 2.0f * 20.0f + 1e-3f);  // |Tr1 − Tr2| = 20
    }
    // Equal reaction torques from both wheels: no transfer at all.
    rig.left.in().Tr = rig.right.in().Tr = -40.0f;
    EXPECT_EQ(rig.Evaluate(100.0f), 0.0f);
}

TEST(KzCDifferential, OpenSendsEqualTorqueAndTheLiftedWheelSpinsUp) {
    // A lone driven axle fed with a set torque, its left wheel lifted off the road.
    float speed[2] = {};
    for (Type type : {Type::Open, Type::Locked}) {
        TorqueSource source;
        KzCDifferential diff;
        diff.settings->type = type;
        KzWheel left, right;
        KzComponent::Connect(diff, 0, source, 0);
        KzComponent::Connect(left, 0, diff, 0);
        KzComponent::Connect(right, 0, diff, 1);
        RollingRoad road(300.0f, {&left, &right});
        ASSERT_TRUE(road.drivetrainOk());
        road.SetGrounded(0, false);
        road.Simulate(2.0f, [&](RollingRoad&) { source.torque = 150.0f; });
        if (type == Type::Open) {
            EXPECT_NEAR(left.driveTorque(), right.driveTorque(), 1e-3f);
            EXPECT_GT(left.w, 3.0f * right.w);  // the free wheel runs away
        } else {
            EXPECT_NEAR(left.w, right.w, 0.05f);  // locked: both at one speed
        }
        speed[type == Type::Open ? 0 : 1] = road.speed();
        EXPECT_TRUE(road.AllFinite());
    }
    // Locked, the grounded wheel gets the whole torque and pulls the car about twice as hard.
    EXPECT_LT(speed[0], 0.7f * speed[1]);
}

}  // namespace
}  // namespace vehicle::testing
