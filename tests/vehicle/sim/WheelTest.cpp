// The wheel block: stopping and rolling constraints, tire forces, and long random runs.

#include "PowertrainTestBlocks.h"

#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vehicle {
namespace {

using vehicle::testing::TorqueSource;

/// A wheel with its own source and solver, stepped with a fixed contact.
struct WheelRig {
    KzWheel wheel;
    TorqueSource source;
    KzSolver solver;
    float time = 0.0f;

    explicit WheelRig(bool withSource = true) {
        if (withSource) KzComponent::Connect(wheel, 0, source, 0);
        solver.Initialize({&wheel}, true);
    }

    void Step(int count, int steps = 1, bool rk4 = false, float dt = 0.02f) {
        for (int i = 0; i < count; ++i) {
            solver.Integrate(time, dt, steps, rk4);
            time += dt;
        }
    }
};

TEST(KzWheel, InertiaFromMassAndRadiusWithAFloor) {
    KzWheel wheel;
    wheel.mass = 20.0f;
    wheel.radius = 0.3f;
    wheel.RecalculateConstants();
    EXPECT_FLOAT_EQ(wheel.inertia(), 0.9f);
    EXPECT_FLOAT_EQ(wheel.invI, 1.0f / 0.9f);
    wheel.mass = 1.0f;
    wheel.radius = 0.1f;
    wheel.RecalculateConstants();
    EXPECT_FLOAT_EQ(wheel.inertia(), 0.1f);  // floor
    EXPECT_NE(wheel.tireFriction, nullptr);
    EXPECT_EQ(wheel.inputs().size(), 1u);
    EXPECT_TRUE(wheel.outputs().empty());
}

TEST(KzWheel, BrakedWheelAtRestStaysAtRest) {
    for (bool rk4 : {false, true}) {
        WheelRig rig;
        rig.wheel.load = 4000.0f;
        rig.wheel.Tbrake = 1500.0f;
        rig.Step(50, 1, rk4);
        EXPECT_EQ(rig.wheel.L, 0.0f) << rk4;
        EXPECT_EQ(rig.wheel.T, 0.0f) << rk4;
        EXPECT_FLOAT_EQ(rig.wheel.brakeTorque(), 1500.0f);
    }
}

TEST(KzWheel, SymmetricConstraint) {
    struct Case {
        const char* what;
        float Tsum, t, Tmax, expect;
    };
    const Case cases[] = {
        {"brake alone at rest: cancelled", 100.0f, 100.0f, 0.0f, 0.0f},
        {"torque already below the stopping torque: unchanged", 50.0f, 50.0f, 80.0f, 50.0f},
        {"opposite sign to the stopping torque: unchanged", -50.0f, -50.0f, 80.0f, -50.0f},
        {"constraint's own torque is the whole sum: clamped to Tmax", 200.0f, 200.0f, 80.0f, 80.0f},
        {"own torque a quarter of the sum: half way to Tmax", 200.0f, 50.0f, 80.0f, 140.0f},
        {"zero sum with Tmax 0", 0.0f, 10.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float Tsum = c.Tsum;
        KzWheel::SolveSymmetricConstraint(Tsum, c.t, c.Tmax);
        EXPECT_FLOAT_EQ(Tsum, c.expect) << c.what;
    }
}

TEST(KzWheel, FreeWheelIsDraggedTowardRolling) {
    // A free wheel under a car moving at 1 m/s: the tire spins it up, and the force on the car is
    // −min(Ty, Troll) / radius (backwards) in the first evaluation.
    WheelRig rig(false);
    KzWheel& w = rig.wheel;
    w.load = 3000.0f;
    w.V = {0.0f, 1.0f};
    const KzSolverTime t{0.0f, 0.02f};
    w.ComputeStateUpstream(t);
    w.EvaluateTorqueDownstream(t);
    const float Troll = (1.0f / w.radius) * w.I / 0.02f;
    const float Ty = 3000.0f * 1.025f * w.radius;  // slip −1 m/s: half way up the smooth rise
    EXPECT_NEAR(w.F.y, -std::min(Ty, Troll) / w.radius, 1e-2f);

    // Over a few steps it reaches rolling speed and the drag vanishes.
    rig.Step(20);
    EXPECT_NEAR(w.w * w.radius, 1.0f, 1e-3f);
    EXPECT_NEAR(w.F.y, 0.0f, 1.0f);
}

TEST(KzWheel, BrakesStopASpinningWheel) {
    struct Case {
        const char* what;
        float load, speed, brake;
        int steps;
        bool rk4;
    };
    const Case cases[] = {
        {"in the air, Euler", 0.0f, 0.0f, 300.0f, 1, false},
        {"in the air, four sub-steps", 0.0f, 0.0f, 300.0f, 4, false},
        {"in the air, RK4", 0.0f, 0.0f, 300.0f, 1, true},
        {"on a standing road, RK4", 3000.0f, 0.0f, 300.0f, 1, true},
        {"on a standing road, weak brake", 3000.0f, 0.0f, 20.0f, 1, false},
    };
    for (const Case& c : cases) {
        WheelRig rig(false);
        KzWheel& w = rig.wheel;
        w.load = c.load;
        w.V = {0.0f, c.speed};
        w.L = 60.0f;  // about 67 rad/s
        w.RecalculateVars();
        w.Tbrake = c.brake;
        rig.Step(200, c.steps, c.rk4);
        EXPECT_NEAR(w.w, 0.0f, 1e-4f) << c.what;
        rig.Step(50, c.steps, c.rk4);
        EXPECT_NEAR(w.w, 0.0f, 1e-4f) << c.what << ": must stay stopped, not rock";
    }
}

TEST(KzWheel, DriveTorqueSpinsAWheelInTheAirAndNoLoadMeansNoForce) {
    WheelRig rig;
    rig.wheel.load = 0.0f;
    rig.source.torque = 90.0f;
    rig.Step(50);  // one second
    EXPECT_NEAR(rig.wheel.w, 90.0f / rig.wheel.I, 1e-2f);
    EXPECT_EQ(rig.wheel.F.x, 0.0f);
    EXPECT_EQ(rig.wheel.F.y, 0.0f);
    EXPECT_FLOAT_EQ(rig.wheel.driveTorque(), 90.0f);
}

TEST(KzWheel, SidewaysForceIsTheExternalForceWithinGrip) {
    // A rolling wheel sliding slightly sideways: the lateral force follows Fext, limited by grip.
    struct Case {
        float fext, expectAbsMax;
    };
    for (const Case c : {Case{500.0f, 500.0f}, Case{-20000.0f, 3000.0f * 1.1f}}) {
        KzWheel w;
        w.load = 3000.0f;
        w.V = {0.2f, 0.0f};
        w.Fext = {c.fext, 0.0f};
        const KzSolverTime t{0.0f, 0.02f};
        w.ComputeStateUpstream(t);
        w.EvaluateTorqueDownstream(t);
        EXPECT_LE(std::fabs(w.F.x), c.expectAbsMax + 1e-3f);
        EXPECT_EQ(std::signbit(w.F.x), std::signbit(c.fext));
        if (std::fabs(c.fext) < 1000.0f) {
            EXPECT_FLOAT_EQ(w.F.x, c.fext);
        }
    }
}

TEST(KzWheel, ZeroLengthStepChangesNothingAndStaysFinite) {
    // A paused physics step (dt = 0) must not divide by zero in the stopping torques or in the
    // step averages.
    for (bool rk4 : {false, true}) {
        WheelRig rig;
        rig.wheel.load = 3000.0f;
        rig.wheel.V = {1.0f, 10.0f};
        rig.wheel.Tbrake = 500.0f;
        rig.wheel.L = 12.0f;
        rig.wheel.RecalculateVars();
        rig.source.torque = 100.0f;
        rig.Step(3, 1, rk4, 0.0f);
        EXPECT_FLOAT_EQ(rig.wheel.L, 12.0f) << rk4;
        EXPECT_TRUE(std::isfinite(rig.wheel.F.x) && std::isfinite(rig.wheel.F.y) && std::isfinite(rig.wheel.Tr)) << rk4;
    }
}

TEST(KzWheel, LongRandomInputsStayFinite) {
    // Random loads, contact velocities, external forces, brake and drive torques, changing every
    // step, under each integrator: nothing may become NaN or infinite.
    struct Mode {
        int steps;
        bool rk4;
    };
    for (const Mode mode : {Mode{1, false}, Mode{4, false}, Mode{1, true}}) {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        WheelRig rig;
        KzWheel& w = rig.wheel;
        for (int i = 0; i < 20000; ++i) {
            w.load = std::max(0.0f, 6000.0f * u(rng));  // in the air about half the time
            w.V = {30.0f * u(rng), 60.0f * u(rng)};
            w.Fext = {20000.0f * u(rng), 20000.0f * u(rng)};
            w.Tbrake = (i % 7 == 0) ? 0.0f : 3000.0f * u(rng);
            w.Treact = 500.0f * u(rng);
            rig.source.torque = 2000.0f * u(rng);
            rig.Step(1, mode.steps, mode.rk4);
            ASSERT_TRUE(std::isfinite(w.L) && std::isfinite(w.F.x) && std::isfinite(w.F.y) && std::isfinite(w.Tr))
                << "step " << i << " steps " << mode.steps << " rk4 " << mode.rk4;
        }
    }
}

}  // namespace
}  // namespace vehicle
