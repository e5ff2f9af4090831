// The engine: torque curve and its figures, idle, stall and start, limiter, ignition, clutch.

#include "PowertrainTestBlocks.h"

#include "vehicle/sim/KzCEngine.h"
#include "vehicle/sim/KzCGearbox.h"
#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

using Engine = KzCEngine;

/// Engine → gearbox held in neutral → a still load: the engine turns against its own friction and
/// the gearbox's input shaft only.
struct FreeRevRig {
    KzCEngine engine;
    KzCGearbox gearbox;
    ShaftLoad load;
    KzSolver solver;
    float time = 0.0f;

    FreeRevRig() {
        gearbox.settings->autoShift = false;
        KzComponent::Connect(gearbox, 0, engine, 0);
        KzComponent::Connect(load, 0, gearbox, 0);
        load.Report(0.0f, 1.0f);
        EXPECT_TRUE(solver.Initialize({&load}, true));
    }
    float rpm() const { return engine.sensorRpm(); }
    /// Runs whole physics steps of 0.02 s; `each` runs before every step.
    template <typename F>
    void Run(float seconds, F each) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) {
            each();
            solver.Integrate(time, 0.02f, 1, false);
            time += 0.02f;
        }
    }
    void Run(float seconds) {
        Run(seconds, [] {});
    }
};

TEST(KzCEngine, NetFullThrottleTorquePassesThroughTheSetPoints) {
    Engine e;
    EXPECT_NEAR(e.CalculateTorque(1000.0f, 1.0f), 135.0f, 1e-3f);
    EXPECT_NEAR(e.CalculateTorque(4200.0f, 1.0f), 188.0f, 1e-3f);
    EXPECT_NEAR(e.CalculateTorque(6500.0f, 1.0f), 0.0f, 1e-3f);
    // Friction at idle: 20 + 104.72 · 0.1 + (104.72 · 0.01)².
    EXPECT_NEAR(e.GetFrictionTorque(1000.0f), 31.569f, 1e-3f);
    EXPECT_NEAR(e.GetFrictionTorque(-1000.0f), 31.569f, 1e-3f);
    // Below 0.5 · idle · stallBias the curve gives nothing; the idle hold still gives P(idle).
    EXPECT_EQ(e.GetMaxPowerTorque(249.0f), 0.0f);
    EXPECT_GT(e.GetMaxPowerTorque(300.0f), 0.0f);
    EXPECT_NEAR(e.CalculateTorque(100.0f, 1.0f), e.GetMaxPowerTorque(1000.0f) - e.GetFrictionTorque(100.0f), 1e-3f);
    // A stalling engine below idle where friction wins: no torque, extra friction.
    e.settings->canStall = true;
    EXPECT_NEAR(e.CalculateTorque(100.0f, 1.0f), -(e.GetFrictionTorque(100.0f) + 25.0f), 1e-4f);
    // Power: net torque × ω.
    EXPECT_NEAR(e.CalculatePowerInKw(4200.0f), 188.0f * 4200.0f * KzComponent::RpmToW * 0.001f, 1e-2f);
}

TEST(KzCEngine, DefaultFiguresFindThePeaksAndAreNotMalformed) {
    Engine e;
    Engine::EngineSpecs s;
    e.GetEngineSpecifications(s);
    // Friction grows with speed, so the net torque peaks before peakRpm.
    EXPECT_FALSE(s.malformedTorque);
    EXPECT_FALSE(s.malformedRawPower);  // rounding noise just past peakRpm is not a rising curve
    EXPECT_NEAR(s.maxTorqueAtPeak, 191.0f, 1.5f);
    EXPECT_NEAR(s.peakRpm, 3850.0f, 100.0f);
    EXPECT_NEAR(s.maxPowerInKw, 87.0f, 1.5f);
    EXPECT_NEAR(s.maxPowerRpm, 4850.0f, 100.0f);
    EXPECT_FLOAT_EQ(s.maxPowerInHp, s.maxPowerInKw * Engine::KwToHp);
    EXPECT_EQ(s.idleRpm, 1000.0f);
    EXPECT_NEAR(s.maxTorqueAtIdle, 135.0f, 1e-3f);
    EXPECT_NEAR(s.frictionTorqueAtIdle, 31.569f, 1e-3f);
    EXPECT_EQ(s.stallRpm, 0.0f);     // without stalling the idle hold gives torque from 0 rpm
    EXPECT_GT(s.limitRpm, 6500.0f);  // the gross curve reaches 0 only past maxRpm
    EXPECT_LT(e.GetMaxPowerTorque(s.limitRpm), 0.001f);
    EXPECT_NEAR(s.frictionTorqueAtLimit, e.GetFrictionTorque(s.limitRpm), 1e-4f);

    // An engine that can stall gives torque only from where the curve beats friction.
    e.settings->canStall = true;
    e.GetEngineSpecifications(s);
    EXPECT_GT(s.stallRpm, 250.0f);
    EXPECT_LT(s.stallRpm, 1000.0f);
    EXPECT_NEAR(s.frictionTorqueAtStall, e.GetFrictionTorque(s.stallRpm) + 25.0f, 1e-4f);
}

TEST(KzCEngine, MalformedCurvesAreFlagged) {
    {
        // A steep downward tangent at idle dips the net torque below zero above idle.
        Engine e;
        e.settings->idleRpmCurveBias = -5.0f;
        Engine::EngineSpecs s;
        e.GetEngineSpecifications(s);
        EXPECT_TRUE(s.malformedTorque);
        EXPECT_FALSE(s.malformedRawPower);
        EXPECT_EQ(s.limitRpm, 6500.0f);  // the limit scan is skipped
    }
    {
        // Little torque left at a late peak and heavy friction at the top: the gross curve, which
        // ends at F(maxRpm), rises after the peak.
        Engine e;
        e.settings->peakRpm = 6000.0f;
        e.settings->maxRpm = 6600.0f;
        e.settings->peakRpmTorque = 10.0f;
        e.settings->viscousFriction = 0.02f;
        Engine::EngineSpecs s;
        e.GetEngineSpecifications(s);
        EXPECT_TRUE(s.malformedRawPower);
    }
}

TEST(KzCEngine, ApplyConstraintsClampsLoadedSettingsInOrder) {
    Engine::Settings s;
    s.idleRpm = 2.0f;
    s.peakRpm = 5.0f;
    s.maxRpm = 0.0f;
    s.idleRpmTorque = -1.0f;
    s.peakRpmTorque = -2.0f;
    s.inertia = 0.0f;
    s.frictionTorque = -1.0f;
    s.rotationalFriction = -1.0f;
    s.viscousFriction = -1.0f;
    s.ApplyConstraints();
    EXPECT_EQ(s.idleRpm, 10.0f);
    EXPECT_EQ(s.peakRpm, 20.0f);
    EXPECT_EQ(s.maxRpm, 30.0f);
    EXPECT_EQ(s.idleRpmTorque, 0.0f);
    EXPECT_EQ(s.peakRpmTorque, 0.0f);
    EXPECT_FLOAT_EQ(s.inertia, 0.1f);
    EXPECT_EQ(s.frictionTorque, 0.0f);
    EXPECT_EQ(s.rotationalFriction, 0.0f);
    EXPECT_EQ(s.viscousFriction, 0.0f);
}

TEST(KzCEngine, SettlesAtIdleWithEitherIdleControl) {
    for (Engine::IdleControlType idle : {Engine::IdleControlType::Active, Engine::IdleControlType::Passive}) {
        FreeRevRig rig;
        rig.engine.settings->idleControl = idle;
        // From rest (below idle the idle hold spins it up) ...
        rig.Run(30.0f);
        EXPECT_NEAR(rig.rpm(), 1000.0f, 5.0f) << static_cast<int>(idle);
        EXPECT_TRUE(rig.engine.sensorWorking());
        EXPECT_FALSE(rig.engine.sensorStalled());
        // ... and back down after a burst of throttle.
        rig.Run(1.0f, [&] { rig.engine.throttleInput = 1.0f; });
        EXPECT_GT(rig.rpm(), 3000.0f);
        rig.Run(40.0f, [&] { rig.engine.throttleInput = 0.0f; });
        EXPECT_NEAR(rig.rpm(), 1000.0f, 5.0f) << static_cast<int>(idle);
    }
}

TEST(KzCEngine, LimiterCutsTheThrottleForTheCutoffTime) {
    FreeRevRig rig;
    rig.engine.settings->rpmLimiter = true;
    float maxRpm = 0.0f;
    int limiterSteps = 0, longestRun = 0, run = 0;
    rig.Run(4.0f, [&] {
        rig.engine.throttleInput = 1.0f;
        maxRpm = std::fmax(maxRpm, rig.rpm());
    });
    rig.Run(2.0f, [&] {
        rig.engine.throttleInput = 1.0f;
        if (rig.engine.sensorRpmLimiter()) {
            ++limiterSteps;
            longestRun = std::max(longestRun, ++run);
        } else {
            run = 0;
        }
    });
    EXPECT_GT(limiterSteps, 0);
    EXPECT_GE(longestRun, 4);  // 0.075 s of 0.02 s steps: the flag stays up for four steps
    EXPECT_GT(rig.rpm(), 5000.0f);
    EXPECT_LT(maxRpm, 6300.0f);
}

TEST(KzCEngine, LimiterStepLogic) {
    // Once per physics step: fire above the limit, hold the throttle at 0 for the cutoff time.
    KzCEngine e;
    e.settings->rpmLimiter = true;
    e.L = 6100.0f * KzComponent::RpmToW * e.settings->inertia;
    e.throttleInput = 2.0f;
    e.PreStep({1.0f, 0.02f});
    EXPECT_TRUE(e.sensorRpmLimiter());
    EXPECT_EQ(e.throttle(), 0.0f);
    e.L = 5000.0f * KzComponent::RpmToW * e.settings->inertia;
    e.PreStep({1.06f, 0.02f});
    EXPECT_TRUE(e.sensorRpmLimiter());
    e.PreStep({1.08f, 0.02f});  // 0.08 s ≥ 0.075 s: off again, this step's throttle still 0
    EXPECT_FALSE(e.sensorRpmLimiter());
    EXPECT_EQ(e.throttle(), 0.0f);
    e.PreStep({1.10f, 0.02f});
    EXPECT_EQ(e.throttle(), 1.0f);  // clamped to 0..1
}

TEST(KzCEngine, IgnitionOffStopsTheEngineAndReadsNeitherStalledNorWorking) {
    FreeRevRig rig;
    rig.Run(5.0f);
    ASSERT_NEAR(rig.rpm(), 1000.0f, 5.0f);
    rig.Run(10.0f, [&] {
        rig.engine.ignitionInput = -1;
        rig.engine.throttleInput = 1.0f;
    });
    // At rest the friction term, which offsets last step's reaction, leaves at most one step's
    // friction impulse (20 N·m · 0.02 s on 0.5 kg·m², about 8 rpm) of movement.
    EXPECT_LT(std::fabs(rig.rpm()), 10.0f);
    EXPECT_FALSE(rig.engine.sensorStalled());
    EXPECT_FALSE(rig.engine.sensorWorking());
}

TEST(KzCEngine, StallsAtRestAndStartsWithTheKey) {
    FreeRevRig rig;
    rig.engine.settings->canStall = true;
    rig.Run(2.0f);
    EXPECT_NEAR(rig.rpm(), 0.0f, 1e-3f);
    EXPECT_TRUE(rig.engine.sensorStalled());
    EXPECT_FALSE(rig.engine.sensorWorking());

    // The starter motor turns it past the point where combustion beats friction.
    rig.Run(1.5f, [&] { rig.engine.ignitionInput = 1; });
    EXPECT_GT(rig.rpm(), 300.0f);
    rig.Run(5.0f, [&] { rig.engine.ignitionInput = 0; });
    EXPECT_NEAR(rig.rpm(), 1000.0f, 5.0f);
    EXPECT_TRUE(rig.engine.sensorWorking());
    EXPECT_FALSE(rig.engine.sensorStalled());
}

/// The engine joined straight to a load whose shaft values the test sets.
struct ClutchRig {
    KzCEngine engine;
    ShaftLoad load;
    ClutchRig(Engine::ClutchType type, float engineRpm, float loadRpm, float loadInertia = 2.0f) {
        engine.clutchSettings->type = type;
        KzComponent::Connect(load, 0, engine, 0);
        EXPECT_TRUE(engine.CheckConnections());
        engine.L = engineRpm * KzComponent::RpmToW * engine.settings->inertia;
        load.Report(loadRpm * KzComponent::RpmToW * loadInertia, loadInertia, 5.0f);
    }
    float Evaluate(float clutchPedal, float dt = 0.02f) {
        engine.clutchInput = clutchPedal;
        engine.throttleInput = 0.5f;
        engine.PreStep({0.0f, dt});
        engine.EvaluateTorqueDownstream({0.0f, dt});
        return load.in().outTd;
    }
};

TEST(KzCEngine, ClutchPedalDownTransmitsNothing) {
    for (Engine::ClutchType type :
         {Engine::ClutchType::LockRatio, Engine::ClutchType::ClutchPack, Engine::ClutchType::TorqueConverter}) {
        ClutchRig rig(type, 3000.0f, 500.0f);
        EXPECT_EQ(rig.Evaluate(1.0f), 0.0f) << static_cast<int>(type);
        EXPECT_EQ(rig.engine.sensorClutchLock(), 0.0f);
        EXPECT_NE(rig.Evaluate(0.0f), 0.0f) << static_cast<int>(type);
        EXPECT_EQ(rig.engine.sensorOutputTorque(), rig.load.in().outTd);
    }
}

TEST(KzCEngine, LockTorqueJoinsBothSidesAtTheEndOfTheSubstep) {
    const float dt = 0.01f;
    ClutchRig rig(Engine::ClutchType::LockRatio, 3000.0f, 500.0f);
    const float Tcl = rig.Evaluate(0.0f, dt);
    const KzComponent::Connection& c = rig.load.in();
    const float engineW = (rig.engine.L + dt * rig.engine.T) / rig.engine.settings->inertia;
    const float loadW = (c.L + dt * (Tcl + c.Tr)) / c.I;
    EXPECT_NEAR(engineW, loadW, 1e-3f * std::fabs(loadW));
    EXPECT_NEAR(rig.engine.sensorClutchLock(), 1.0f, 1e-6f);
    // Half the pedal: half of it.
    const float half = rig.Evaluate(0.5f, dt);
    EXPECT_NEAR(half, 0.5f * Tcl, 1e-3f * std::fabs(Tcl));

    // The clutch pack passes the lock torque up to its limit.
    ClutchRig pack(Engine::ClutchType::ClutchPack, 3000.0f, 500.0f);
    EXPECT_NEAR(pack.Evaluate(0.0f, dt), 300.0f, 1e-3f);
    EXPECT_NEAR(pack.Evaluate(0.5f, dt), 150.0f, 1e-3f);
}

TEST(KzCEngine, TorqueConverterLockGrowsWithSpeed) {
    // Bias 0.5: the lock factor is x / lockRpm, x the largest of slip, engine and output speed.
    ClutchRig lockRatio(Engine::ClutchType::LockRatio, 1000.0f, 0.0f);
    const float full = lockRatio.Evaluate(0.0f);
    ClutchRig tc(Engine::ClutchType::TorqueConverter, 1000.0f, 0.0f);
    tc.engine.clutchSettings->lockRatioBias = 0.5f;
    EXPECT_NEAR(tc.Evaluate(0.0f), 0.5f * full, 1e-3f * std::fabs(full));
    EXPECT_NEAR(tc.engine.sensorClutchLock(), 0.5f, 1e-5f);

    // Defaults (bias 0.1): at idle and rest the converter creeps; from 2000 rpm it is locked.
    ClutchRig creep(Engine::ClutchType::TorqueConverter, 1000.0f, 0.0f);
    creep.Evaluate(0.0f);
    EXPECT_NEAR(creep.engine.sensorClutchLock(), std::pow(0.5f, 3.3219f), 1e-3f);
    ClutchRig locked(Engine::ClutchType::TorqueConverter, 2500.0f, 2400.0f);
    locked.Evaluate(0.0f);
    EXPECT_NEAR(locked.engine.sensorClutchLock(), 1.0f, 1e-6f);
}

// A slipping clutch passes its share of the lock torque per physics step: an engine at 3000 rpm
// (ignition off) with the pedal half down spins a free wheel (in the air) up by the same amount in
// one step whether the step is integrated in 1, 2, 4 or 8 sub-steps.
TEST(KzCEngine, SlippingClutchGripsAlikeAtAnySubStepCount) {
    for (Engine::ClutchType type : {Engine::ClutchType::LockRatio, Engine::ClutchType::TorqueConverter}) {
        float first = 0.0f;
        for (int steps : {1, 2, 4, 8}) {
            KzCEngine engine;
            KzWheel wheel;
            KzSolver solver;
            engine.clutchSettings->type = type;
            KzComponent::Connect(wheel, 0, engine, 0);
            ASSERT_TRUE(solver.Initialize({&wheel}, false));
            engine.L = 3000.0f * KzComponent::RpmToW * engine.settings->inertia;
            engine.ignitionInput = -1;
            engine.clutchInput = 0.5f;
            solver.Integrate(0.0f, 0.02f, steps, false);
            if (steps == 1) first = wheel.w;
            ASSERT_GT(first, 1.0f) << static_cast<int>(type);
            EXPECT_NEAR(wheel.w, first, 0.03f * first) << static_cast<int>(type) << ", " << steps << " sub-steps";
            EXPECT_NEAR(engine.sensorClutchLock(), 0.5f, 1e-5f) << "the lock reads as set";
        }
    }
}

}  // namespace
}  // namespace vehicle::testing
