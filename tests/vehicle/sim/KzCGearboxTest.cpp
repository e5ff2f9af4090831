// The gearbox: gear clamps, the manual box's shift interval and auto-shift, the automatic
// selector, its gear choice and blends, the park lock and the ratio coupling.

#include "PowertrainTestBlocks.h"

#include "vehicle/sim/KzCGearbox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vehicle::testing {
namespace {

using Gear = KzCGearbox::AutomaticGear;
constexpr int32_t Pos(Gear g) { return static_cast<int32_t>(g); }

/// A gearbox between a torque source and a load whose shaft values the test sets.
struct BoxRig {
    TorqueSource source;
    KzCGearbox box;
    ShaftLoad load;
    float time = 0.0f;

    explicit BoxRig(KzCGearbox::Type type = KzCGearbox::Type::Manual, bool autoShift = false) {
        box.settings->type = type;
        box.settings->autoShift = autoShift;
        KzComponent::Connect(box, 0, source, 0);
        KzComponent::Connect(load, 0, box, 0);
        EXPECT_TRUE(box.CheckConnections());
        SetOutputRpm(0.0f);
    }
    void SetInputRpm(float rpm) { box.L = rpm * KzComponent::RpmToW * box.I; }
    void SetOutputRpm(float rpm, float inertia = 10.0f) { load.Report(rpm * KzComponent::RpmToW * inertia, inertia); }
    /// One physics step's input processing at the current time, then the clock moves on.
    void Step(float dt = 0.02f) {
        box.PreStep({time, dt});
        time += dt;
    }
    void StepFor(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) Step();
    }
};

TEST(KzCGearbox, GearNumbersRatiosAndClamps) {
    KzCGearbox box;
    EXPECT_EQ(box.GetGearRatio(0), 0.0f);
    EXPECT_FLOAT_EQ(box.GetGearRatio(1), 3.84f);
    EXPECT_FLOAT_EQ(box.GetGearRatio(5), 0.84f);
    EXPECT_FLOAT_EQ(box.GetGearRatio(-1), -3.44f);
    EXPECT_EQ(box.GetGearRatio(6), 0.0f);
    EXPECT_EQ(box.GetGearRatio(-2), 0.0f);

    struct Case {
        int32_t in, clamp, forward, reverse;
    };
    for (const Case& c :
         {Case{0, 0, 1, -1}, Case{3, 3, 3, -1}, Case{9, 5, 5, -1}, Case{-1, -1, 1, -1}, Case{-4, -1, 1, -1}}) {
        EXPECT_EQ(box.ClampGear(c.in), c.clamp) << c.in;
        EXPECT_EQ(box.ClampForwardGear(c.in), c.forward) << c.in;
        EXPECT_EQ(box.ClampReverseGear(c.in), c.reverse) << c.in;
    }
}

TEST(KzCGearbox, ManualShiftPassesThroughTheShiftTimeOfNeutral) {
    BoxRig rig;
    rig.box.manualGearInput = 2;
    rig.Step();  // a new box engages at once, even at time 0
    ASSERT_TRUE(rig.box.engaged());
    ASSERT_EQ(rig.box.GetEngagedGear(), 2);
    EXPECT_FLOAT_EQ(rig.box.ratio(), 2.35f);

    rig.box.manualGearInput = 3;
    const float shiftStart = rig.time;
    float engagedAt = -1.0f;
    for (int i = 0; i < 30 && engagedAt < 0.0f; ++i) {
        const float now = rig.time;
        rig.Step();
        if (rig.box.engaged()) {
            engagedAt = now;
        } else {
            // Disengaged: the old gear number is kept, the box reports it is switching.
            EXPECT_EQ(rig.box.manualGear(), 2);
            EXPECT_TRUE(rig.box.IsSwitchingGears());
            EXPECT_EQ(rig.box.GetEngagedGear(), 0);
        }
    }
    EXPECT_NEAR(engagedAt - shiftStart, 0.26f, 1e-4f);  // first step with 0.25 s behind it
    EXPECT_EQ(rig.box.GetEngagedGear(), 3);
    EXPECT_FALSE(rig.box.IsSwitchingGears());

    // Another gear asked for and taken back within the shift time: the box re-engages the old one
    // once the shift time has passed, as it would the new one.
    rig.box.manualGearInput = -1;
    rig.Step();
    rig.box.manualGearInput = 3;
    rig.StepFor(0.2f);
    EXPECT_TRUE(rig.box.IsSwitchingGears());
    rig.StepFor(0.06f);
    EXPECT_EQ(rig.box.GetEngagedGear(), 3);
    EXPECT_FALSE(rig.box.IsSwitchingGears());

    // To neutral at once; relative requests are consumed; requests are clamped.
    rig.box.manualGearInput = 0;
    rig.Step();
    EXPECT_EQ(rig.box.manualGear(), 0);
    EXPECT_FALSE(rig.box.IsSwitchingGears());
    rig.box.manualGearInput = 4;
    rig.box.gearShiftInput = 3;
    rig.Step();
    EXPECT_EQ(rig.box.gearShiftInput, 0);
    EXPECT_EQ(rig.box.manualGearInput, 5);
}

TEST(KzCGearbox, ZeroRatioGearActsAsNeutral) {
    // A zero ratio cannot be reflected to the input (it would divide by zero): the gear engages
    // but the box behaves as in neutral, and every value stays finite.
    BoxRig rig;
    rig.box.settings->forwardGearRatios = {3.0f, 0.0f};
    rig.box.manualGearInput = 2;
    rig.StepFor(0.3f);
    ASSERT_EQ(rig.box.GetEngagedGear(), 2);
    rig.load.Report(20.0f, 8.0f, 4.0f);
    rig.source.torque = 100.0f;
    const KzSolverTime t{rig.time, 0.02f};
    rig.box.ComputeStateUpstream(t);
    rig.source.EvaluateTorqueDownstream(t);
    rig.box.EvaluateTorqueDownstream(t);
    const KzComponent::Connection& in = *rig.box.inputs()[0];
    EXPECT_EQ(in.I, rig.box.I);
    EXPECT_EQ(rig.load.in().outTd, 0.0f);
    EXPECT_EQ(rig.box.T, 100.0f);
}

TEST(KzCGearbox, ManualGearCoupledThroughTheRatio) {
    BoxRig rig;
    rig.box.manualGearInput = -1;
    rig.StepFor(0.3f);
    ASSERT_EQ(rig.box.GetEngagedGear(), -1);
    rig.load.Report(20.0f, 8.0f, 4.0f);
    rig.box.ComputeStateUpstream({rig.time, 0.02f});
    const KzComponent::Connection& in = *rig.box.inputs()[0];
    const float x = 1.0f / -3.44f;
    EXPECT_FLOAT_EQ(in.L, x * 20.0f);  // the reverse ratio turns the input the other way
    EXPECT_FLOAT_EQ(in.I, x * x * 8.0f);
    EXPECT_FLOAT_EQ(in.Tr, x * 4.0f);
    rig.source.torque = 100.0f;
    rig.source.EvaluateTorqueDownstream({rig.time, 0.02f});
    rig.box.EvaluateTorqueDownstream({rig.time, 0.02f});
    EXPECT_FLOAT_EQ(rig.load.in().outTd, -344.0f);
    // Input-shaft tracking: the box's own shaft follows the speed imposed from below.
    EXPECT_FLOAT_EQ(rig.box.T, (rig.box.I * in.L / in.I - rig.box.L) / 0.02f);

    // In neutral the output gets nothing and the clutch torque turns the input shaft.
    rig.box.manualGearInput = 0;
    rig.Step();
    rig.box.ComputeStateUpstream({rig.time, 0.02f});
    EXPECT_EQ(in.I, rig.box.I);
    EXPECT_EQ(in.Tr, 0.0f);
    rig.box.EvaluateTorqueDownstream({rig.time, 0.02f});
    EXPECT_EQ(rig.load.in().outTd, 0.0f);
    EXPECT_EQ(rig.box.T, 100.0f);
}

TEST(KzCGearbox, AutoShiftLeavesNeutralByTheUpShiftRule) {
    struct Case {
        float outRpm;
        int32_t expected;
    };
    // At rest first gear; rolling fast it skips until the predicted input speed is below 3500.
    for (const Case& c : {Case{0.0f, 1}, Case{1000.0f, 2}, Case{2000.0f, 3}}) {
        BoxRig rig(KzCGearbox::Type::Manual, true);
        rig.box.stateVehicleThrottle = 0.5f;
        rig.box.stateVehicleSpeed = 0.0f;
        rig.SetInputRpm(1200.0f);
        rig.SetOutputRpm(c.outRpm);
        rig.Step();
        EXPECT_EQ(rig.box.manualGearInput, c.expected) << c.outRpm;
    }
    // Not without throttle, nor below 1000 rpm, nor rolling backwards.
    for (int variant = 0; variant < 3; ++variant) {
        BoxRig rig(KzCGearbox::Type::Manual, true);
        rig.box.stateVehicleThrottle = variant == 0 ? 0.05f : 0.5f;
        rig.box.stateVehicleSpeed = variant == 2 ? -1.0f : 0.0f;
        rig.SetInputRpm(variant == 1 ? 900.0f : 1200.0f);
        rig.Step();
        EXPECT_EQ(rig.box.manualGearInput, 0) << variant;
    }
}

/// Engages a manual box in `gear`, lets its timers run out, then turns the auto-shift on.
void EngageAutoShift(BoxRig& rig, int32_t gear) {
    rig.box.manualGearInput = gear;
    rig.StepFor(2.0f);
    EXPECT_EQ(rig.box.GetEngagedGear(), gear);
    rig.box.settings->autoShift = true;
    rig.box.stateVehicleBrakes = 0.0f;
    rig.box.stateVehicleThrottle = 1.0f;
}

TEST(KzCGearbox, AutoShiftBelowSecondGearSpeed) {
    {
        // Below 8 m/s first gear never shifts up.
        BoxRig rig;
        EngageAutoShift(rig, 1);
        rig.box.stateVehicleSpeed = 7.0f;
        rig.SetInputRpm(5000.0f);
        rig.SetOutputRpm(1300.0f);
        rig.Step();
        EXPECT_EQ(rig.box.manualGearInput, 1);
        rig.box.stateVehicleSpeed = 9.0f;
        rig.Step();
        EXPECT_EQ(rig.box.manualGearInput, 2);
    }
    {
        // A down-shift below 8 m/s goes straight to first.
        BoxRig rig;
        EngageAutoShift(rig, 4);
        rig.box.stateVehicleSpeed = 6.0f;
        rig.SetInputRpm(1500.0f);
        rig.SetOutputRpm(1360.0f);
        rig.Step();
        EXPECT_EQ(rig.box.manualGearInput, 1);
    }
    {
        // Above it the down-shift skips gears until the predicted input speed is above 1900.
        BoxRig rig;
        EngageAutoShift(rig, 5);
        rig.box.stateVehicleSpeed = 12.0f;
        rig.SetInputRpm(1000.0f);
        rig.SetOutputRpm(1000.0f);  // gear 4: 1100, gear 3: 1530, gear 2: 2350
        rig.Step();
        EXPECT_EQ(rig.box.manualGearInput, 2);
    }
}

TEST(KzCGearbox, AutoShiftUpNeedsItsInterval) {
    BoxRig rig;
    EngageAutoShift(rig, 2);
    rig.box.stateVehicleSpeed = 15.0f;
    rig.SetInputRpm(4000.0f);
    rig.SetOutputRpm(1700.0f);
    rig.Step();
    EXPECT_EQ(rig.box.manualGearInput, 3);
    // Engaged in 3 after the shift time, still above 3500: the next up-shift waits 1.25 s from the last.
    const float last = rig.time - 0.02f;
    float shiftedAt = -1.0f;
    for (int i = 0; i < 100 && shiftedAt < 0.0f; ++i) {
        const float now = rig.time;
        rig.Step();
        if (rig.box.manualGearInput == 4) shiftedAt = now;
    }
    EXPECT_GE(shiftedAt - last, 1.25f - 1e-4f);
    EXPECT_LT(shiftedAt - last, 1.25f + 0.03f);
}

TEST(KzCGearbox, AutoShiftToNeutralWhenRollingTheOtherWay) {
    struct Case {
        int32_t gear;
        float speed, brakes;
        int32_t expected;
    };
    for (const Case& c : {Case{1, -1.0f, 0.0f, 0}, Case{1, -0.3f, 0.0f, 1}, Case{1, 0.0f, 0.5f, 0},
                          Case{-1, 1.0f, 0.0f, 0}, Case{-1, -1.0f, 0.0f, -1}}) {
        BoxRig rig;
        EngageAutoShift(rig, c.gear);
        rig.box.stateVehicleSpeed = c.speed;
        rig.box.stateVehicleBrakes = c.brakes;
        rig.box.stateVehicleThrottle = 0.0f;
        rig.SetInputRpm(500.0f);
        rig.Step();
        EXPECT_EQ(rig.box.manualGearInput, c.expected) << c.gear << " " << c.speed << " " << c.brakes;
    }
}

TEST(KzCGearbox, AutomaticSelectorRefusals) {
    struct Case {
        Gear request;
        float speed;
        Gear expected;
    };
    for (const Case& c : {
             Case{Gear::R, 0.6f, Gear::M},
             Case{Gear::R, 0.4f, Gear::R},
             Case{Gear::D, -0.6f, Gear::M},
             Case{Gear::D, -0.4f, Gear::D},
             Case{Gear::L, 8.5f, Gear::M},
             Case{Gear::L, -0.6f, Gear::M},
             Case{Gear::L, 3.0f, Gear::L},
             Case{Gear::N, 30.0f, Gear::N},
             Case{Gear::M, -30.0f, Gear::M},
         }) {
        BoxRig rig(KzCGearbox::Type::Automatic);
        rig.box.stateVehicleSpeed = c.speed;
        rig.box.automaticGearInput = Pos(c.request);
        rig.Step();
        EXPECT_EQ(rig.box.sensorGearMode(), c.expected) << Pos(c.request) << " at " << c.speed;
    }
    // Out-of-range requests: a negative one becomes M, one above 5 becomes L.
    BoxRig rig(KzCGearbox::Type::Automatic);
    rig.box.stateVehicleSpeed = 2.0f;
    rig.box.automaticGearInput = 9;
    rig.Step();
    EXPECT_EQ(rig.box.automaticGearInput, Pos(Gear::L));
    EXPECT_EQ(rig.box.sensorGearMode(), Gear::L);
    rig.box.automaticGearInput = -3;
    rig.Step();
    EXPECT_EQ(rig.box.automaticGearInput, Pos(Gear::M));
    EXPECT_EQ(rig.box.sensorGearMode(), Gear::M);
}

TEST(KzCGearbox, AutomaticDriveBlendsIntoFirstAndChoosesGears) {
    BoxRig rig(KzCGearbox::Type::Automatic);
    rig.box.stateVehicleSpeed = 0.0f;
    rig.box.automaticGearInput = Pos(Gear::D);
    const float blendStart = rig.time;
    rig.Step();
    EXPECT_EQ(rig.box.sensorGearMode(), Gear::D);
    EXPECT_TRUE(rig.box.transition());  // a new box decides at once, even at time 0
    EXPECT_TRUE(rig.box.IsSwitchingGears());

    // Halfway through the blend from neutral to first: half the torque, half the reflected inertia.
    rig.load.Report(0.0f, 10.0f);
    rig.source.torque = 100.0f;
    const KzSolverTime mid{blendStart + 0.25f, 0.02f};
    rig.box.ComputeStateUpstream(mid);
    const KzComponent::Connection& in = *rig.box.inputs()[0];
    EXPECT_NEAR(in.I, 0.5f * (rig.box.I + 10.0f / (3.84f * 3.84f)), 1e-5f);
    rig.source.EvaluateTorqueDownstream(mid);
    rig.box.EvaluateTorqueDownstream(mid);
    EXPECT_NEAR(rig.load.in().outTd, 0.5f * 384.0f, 1e-3f);

    rig.StepFor(0.52f);
    EXPECT_FALSE(rig.box.transition());
    EXPECT_EQ(rig.box.GetEngagedGear(), 1);
    EXPECT_FLOAT_EQ(rig.box.automaticRatio(), 3.84f);

    // Fast, revving and on the throttle: the first gear whose predicted speed is below 3500.
    rig.box.stateVehicleSpeed = 20.0f;
    rig.box.stateVehicleThrottle = 1.0f;
    rig.SetInputRpm(5000.0f);
    rig.SetOutputRpm(1300.0f);  // gear 2: 3055
    rig.StepFor(1.12f);         // the pause after the blend
    EXPECT_TRUE(rig.box.transition());
    rig.StepFor(0.6f);
    EXPECT_EQ(rig.box.GetEngagedGear(), 2);
    // Off the throttle it holds the gear even above 3500.
    rig.box.stateVehicleThrottle = 0.0f;
    rig.StepFor(2.0f);
    EXPECT_EQ(rig.box.GetEngagedGear(), 2);
}

// The pause after a blend holds back shifts within a direction, not a change of direction; a
// blend that the selector takes back runs back from where it is.
TEST(KzCGearbox, AutomaticDirectionChangesAreNotHeldBack) {
    BoxRig rig(KzCGearbox::Type::Automatic);
    rig.box.stateVehicleSpeed = 0.0f;
    rig.box.automaticGearInput = Pos(Gear::D);
    rig.StepFor(0.6f);
    ASSERT_EQ(rig.box.GetEngagedGear(), 1);
    ASSERT_FALSE(rig.box.transition());

    // R within the pause: the blend to reverse starts at once.
    rig.box.automaticGearInput = Pos(Gear::R);
    rig.Step();
    ASSERT_TRUE(rig.box.transition());
    rig.StepFor(0.2f);  // 0.22 s into the 0.5 s blend from 1 to −1

    // D again: the blend turns round with the values it had, and is back in first within the
    // 0.22 s it had run.
    const KzSolverTime now{rig.time, 0.02f};
    rig.box.ComputeStateUpstream(now);
    const float inertiaBefore = rig.box.inputs()[0]->I;
    rig.box.automaticGearInput = Pos(Gear::D);
    rig.box.PreStep(now);
    rig.box.ComputeStateUpstream(now);
    EXPECT_NEAR(rig.box.inputs()[0]->I, inertiaBefore, 1e-5f);
    rig.time += 0.02f;
    rig.StepFor(0.22f);
    EXPECT_FALSE(rig.box.transition());
    EXPECT_EQ(rig.box.GetEngagedGear(), 1);

    // Within a direction the pause holds: fast and revving, the up-shift waits 1.5 s from the blend.
    rig.box.stateVehicleSpeed = 20.0f;
    rig.box.stateVehicleThrottle = 1.0f;
    rig.SetInputRpm(5000.0f);
    rig.SetOutputRpm(1300.0f);
    rig.StepFor(1.0f);
    EXPECT_FALSE(rig.box.transition());
    rig.StepFor(0.3f);
    EXPECT_TRUE(rig.box.transition());
}

TEST(KzCGearbox, AutomaticReverseAndManualPositions) {
    BoxRig rig(KzCGearbox::Type::Automatic);
    rig.box.stateVehicleSpeed = 0.0f;
    rig.box.automaticGearInput = Pos(Gear::R);
    rig.StepFor(2.1f);
    EXPECT_EQ(rig.box.GetEngagedGear(), -1);
    rig.box.automaticGearInput = Pos(Gear::M);
    rig.box.gearShiftInput = 3;
    rig.StepFor(1.6f);
    EXPECT_EQ(rig.box.gearShiftInput, 0);
    EXPECT_EQ(rig.box.GetEngagedGear(), 2);  // −1 + 3
}

TEST(KzCGearbox, ParkRequiresStopAndBrakes) {
    for (KzCGearbox::Type type : {KzCGearbox::Type::Automatic, KzCGearbox::Type::Manual}) {
        BoxRig rig(type);
        rig.box.settings->parkRequiresStopAndBrakes = true;
        rig.box.settings->allowParkInManual = true;
        rig.box.stateVehicleBrakes = 1.0f;

        // Moving: refused, and the selected position is written back.
        rig.box.stateVehicleSpeed = 0.05f;
        rig.box.automaticGearInput = Pos(Gear::P);
        rig.Step();
        EXPECT_EQ(rig.box.sensorGearMode(), Gear::M);
        EXPECT_EQ(rig.box.automaticGearInput, Pos(Gear::M));
        // Stopped but the brake only lightly pressed: refused.
        rig.box.stateVehicleSpeed = 0.0f;
        rig.box.stateVehicleBrakes = 0.5f;
        rig.box.automaticGearInput = Pos(Gear::P);
        rig.Step();
        EXPECT_EQ(rig.box.sensorGearMode(), Gear::M);
        // Stopped with the brake hard down: park.
        rig.box.stateVehicleBrakes = 0.7f;
        rig.box.automaticGearInput = Pos(Gear::P);
        rig.Step();
        EXPECT_EQ(rig.box.sensorGearMode(), Gear::P);

        // Leaving needs the brake too; a refusal keeps P in the input.
        rig.box.stateVehicleBrakes = 0.2f;
        rig.box.automaticGearInput = Pos(Gear::N);
        rig.Step();
        EXPECT_EQ(rig.box.sensorGearMode(), Gear::P) << static_cast<int>(type);
        EXPECT_EQ(rig.box.automaticGearInput, Pos(Gear::P));
        rig.box.stateVehicleBrakes = 0.9f;
        rig.box.automaticGearInput = Pos(type == KzCGearbox::Type::Automatic ? Gear::N : Gear::M);
        rig.Step();
        EXPECT_NE(rig.box.sensorGearMode(), Gear::P) << static_cast<int>(type);
    }
    // A manual box without allowParkInManual stays in M.
    BoxRig manual;
    manual.box.automaticGearInput = Pos(Gear::P);
    manual.Step();
    EXPECT_EQ(manual.box.sensorGearMode(), Gear::M);
    EXPECT_EQ(manual.box.automaticGearInput, Pos(Gear::M));
}

TEST(KzCGearbox, ParkLockStopsTheOutputShaft) {
    BoxRig rig(KzCGearbox::Type::Automatic);
    rig.box.automaticGearInput = Pos(Gear::P);
    rig.Step();
    ASSERT_EQ(rig.box.sensorGearMode(), Gear::P);
    rig.load.Report(30.0f, 10.0f, 40.0f);
    rig.source.torque = 50.0f;
    const KzSolverTime t{rig.time, 0.01f};
    rig.box.ComputeStateUpstream(t);
    EXPECT_EQ(rig.box.inputs()[0]->I, rig.box.I);  // the clutch sees the free input shaft
    rig.source.EvaluateTorqueDownstream(t);
    rig.box.EvaluateTorqueDownstream(t);
    EXPECT_FLOAT_EQ(rig.load.in().outTd, -30.0f / 0.01f - 40.0f * 0.95f);
    EXPECT_EQ(rig.box.T, 50.0f);
}

}  // namespace
}  // namespace vehicle::testing
