// The whole standard drivetrain on the rolling road: pulling away and climbing through the gears,
// settling at idle, braking to a stop, and long random driving without NaN.

#include "PowertrainCar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace vehicle::testing {
namespace {

struct Integrator {
    const char* name;
    int32_t steps;
    bool rk4;
};
const Integrator kIntegrators[] = {{"Euler", 1, false}, {"Euler x4", 4, false}, {"RK4", 1, true}};

// The step length keeps its default of 0.02 s, and the step counts below rely on it: 1000 steps
// are 20 s.
RollingRoad::Settings RoadFor(const Integrator& in) { return {.steps = in.steps, .useRK4 = in.rk4}; }

TEST(PowertrainRoad, FullThrottleFromRestClimbsThroughTheGears) {
    for (const Integrator& in : kIntegrators) {
        // Declared before the road and so destroyed after it: the road is given pointers to these
        // wheels, and the callback from Driver() points back at the car.
        PowertrainCar car;
        RollingRoad road(1200.0f, car.Wheels(), RoadFor(in));
        ASSERT_TRUE(road.drivetrainOk()) << road.solver().resultMessage();
        car.throttle = 1.0f;
        std::vector<int32_t> gears;
        float maxRpm = 0.0f;
        float lastSpeed = 0.0f;
        float worstDrop = 0.0f;
        for (int i = 0; i < 1000; ++i) {  // 20 s
            road.Step(car.Driver());
            const int32_t g = car.gearbox.GetEngagedGear();
            // Neutral between two gears is skipped and a gear is noted only when it changes: 1, 0,
            // 2, 2, 0, 3 becomes 1, 2, 3. Hunting such as 2, 3, 2 would still show.
            if (g != 0 && (gears.empty() || gears.back() != g)) gears.push_back(g);
            maxRpm = std::fmax(maxRpm, car.engine.sensorRpm());
            // The largest loss of speed from one step to the next; it stays 0 if the car never
            // slows.
            worstDrop = std::fmax(worstDrop, lastSpeed - road.speed());
            lastSpeed = road.speed();
        }
        // Exact match: each gear once, in order, with none skipped or taken again.
        EXPECT_EQ(gears, (std::vector<int32_t>{1, 2, 3, 4, 5})) << in.name;
        // The car gains speed in every step; only the neutral of a gear change costs a little
        // to air drag (about 0.005 m/s per step near 100 km/h), never an engine-braking jolt.
        EXPECT_LT(worstDrop, 0.02f) << in.name;
        EXPECT_GT(road.speed(), 28.0f) << in.name;  // past 100 km/h
        EXPECT_LT(maxRpm, 6000.0f) << in.name;      // it shifts up near 3500 rpm
        // The driven wheels roll with the car, within the tires' slip.
        for (const KzWheel& w : car.wheel) EXPECT_NEAR(w.w * w.radius, road.speed(), 1.0f) << in.name;
        EXPECT_TRUE(road.AllFinite());
    }
}

TEST(PowertrainRoad, ReleasedAndStoppedTheEngineSettlesAtIdle) {
    for (const Integrator& in : kIntegrators) {
        PowertrainCar car;
        RollingRoad road(1200.0f, car.Wheels(), RoadFor(in));
        car.throttle = 1.0f;
        road.Simulate(6.0f, car.Driver());
        // Without real speed the stop below would prove nothing.
        ASSERT_GT(road.speed(), 10.0f);

        // Off the throttle on the brakes: the car stops, the box drops to neutral below 800 rpm.
        car.throttle = 0.0f;
        car.brake = 1.0f;
        road.Simulate(8.0f, car.Driver());
        EXPECT_NEAR(road.speed(), 0.0f, 0.05f) << in.name;
        // The box has to find neutral by itself, as the test never touches the clutch or the gear
        // inputs.
        EXPECT_EQ(car.gearbox.GetEngagedGear(), 0) << in.name;

        // With the brakes released, torque leaking through neutral would set the car rolling, so
        // the last check is not met by the brakes holding it.
        car.brake = 0.0f;
        road.Simulate(5.0f, car.Driver());
        EXPECT_NEAR(car.engine.sensorRpm(), 1000.0f, 10.0f) << in.name;
        EXPECT_TRUE(car.engine.sensorWorking());
        EXPECT_NEAR(road.speed(), 0.0f, 0.05f) << in.name;  // in neutral nothing creeps
    }
}

TEST(PowertrainRoad, BrakesStopTheWheelsWithTheEngineRunning) {
    for (const Integrator& in : kIntegrators) {
        PowertrainCar car;
        RollingRoad road(1200.0f, car.Wheels(), RoadFor(in));
        car.throttle = 1.0f;
        road.Simulate(10.0f, car.Driver());
        ASSERT_GT(road.speed(), 20.0f);
        car.throttle = 0.0f;
        car.brake = 1.0f;
        road.Simulate(6.0f, car.Driver());
        EXPECT_NEAR(road.speed(), 0.0f, 0.05f) << in.name;
        // Checked apart from the road speed, since a wheel could still be turning under a standing
        // car.
        for (const KzWheel& w : car.wheel) EXPECT_NEAR(w.w, 0.0f, 0.1f) << in.name;
        EXPECT_GT(car.engine.sensorRpm(), 900.0f) << in.name;  // the engine does not stall
        // Measured from the start of the run, so it includes the ten seconds of acceleration.
        EXPECT_LT(road.distance(), 400.0f);
    }
}

TEST(PowertrainRoad, AutomaticBoxPullsAwayInDrive) {
    PowertrainCar car;
    car.gearbox.settings->type = KzCGearbox::Type::Automatic;
    // The selector input is a plain integer, hence the cast. UpdateComponents does not write it,
    // so it is set on the gearbox directly.
    car.gearbox.automaticGearInput = static_cast<int32_t>(KzCGearbox::AutomaticGear::D);
    RollingRoad road(1200.0f, car.Wheels());
    car.throttle = 1.0f;
    road.Simulate(20.0f, car.Driver());
    EXPECT_GT(road.speed(), 20.0f);
    EXPECT_GE(car.gearbox.GetEngagedGear(), 3);
    EXPECT_TRUE(road.AllFinite());
}

TEST(PowertrainRoad, TransmissionOverrideFreesOrLocksTheCoupledAxle) {
    // The default layout drives axle 1 directly and axle 0 through the splitter (stiffness 0.5).
    for (KzTransmission::Override o :
         {KzTransmission::Override::ForceUnlocked, KzTransmission::Override::ForceLocked}) {
        PowertrainCar car;
        car.transmission.transmissionOverride(o);
        RollingRoad road(1200.0f, car.Wheels());
        car.throttle = 1.0f;
        // Peaks of the magnitude over the run, because the torque at a single moment may fall into
        // the neutral of a gear change.
        float frontDrive = 0.0f, rearDrive = 0.0f;
        for (int i = 0; i < 150; ++i) {
            road.Step(car.Driver());
            // Wheel 0 stands for axle 0 and wheel 2 for axle 1, both on the left.
            frontDrive = std::fmax(frontDrive, std::fabs(car.wheel[0].driveTorque()));
            rearDrive = std::fmax(rearDrive, std::fabs(car.wheel[2].driveTorque()));
        }
        EXPECT_GT(road.speed(), 5.0f);
        // The direct axle must pull under either override; otherwise a front torque of zero could
        // simply mean that no drive arrived at all.
        EXPECT_GT(rearDrive, 100.0f);
        if (o == KzTransmission::Override::ForceUnlocked)
            EXPECT_EQ(frontDrive, 0.0f);  // stiffness 0, no preload: the front axle only rolls
        else
            EXPECT_GT(frontDrive, 50.0f);
    }
}

TEST(PowertrainRoad, LongRandomInputsStayFinite) {
    for (const Integrator& in : kIntegrators) {
        // Seeded anew for each integrator, and no draw depends on the car's state, so all three
        // get the same inputs.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        PowertrainCar car;
        // Stalling and the limiter are switched on so that their branches are part of the run as
        // well.
        car.engine.settings->canStall = true;
        car.engine.settings->rpmLimiter = true;
        RollingRoad road(1200.0f, car.Wheels(), RoadFor(in));
        for (int i = 0; i < 15000; ++i) {  // five minutes
            // New inputs every 20 steps, or 0.4 s, held in between. The pedals, clutch and key
            // fall back to 0 when their draw fails, whereas the box type, the selector and the
            // overrides keep their last value.
            if (i % 20 == 0) {
                // Two draws: the first decides whether the pedal is pressed (60 % of the time),
                // the second how far.
                car.throttle = u(rng) < 0.6f ? u(rng) : 0.0f;
                car.brake = u(rng) < 0.25f ? u(rng) : 0.0f;
                car.handbrake = u(rng) < 0.05f ? 1.0f : 0.0f;
                car.clutch = u(rng) < 0.1f ? u(rng) : 0.0f;
                car.key = u(rng) < 0.03f ? (u(rng) < 0.5f ? -1 : 1) : 0;
                if (u(rng) < 0.05f) car.gearbox.gearShiftInput = u(rng) < 0.5f ? -1 : 1;
                if (u(rng) < 0.02f)
                    car.gearbox.settings->type = u(rng) < 0.5f ? KzCGearbox::Type::Manual : KzCGearbox::Type::Automatic;
                // The cast truncates, so the selector gets 0 to 5: a draw of 0.5 gives 3. The
                // overrides below use the same method for 0 to 2.
                if (u(rng) < 0.05f) car.gearbox.automaticGearInput = static_cast<int32_t>(u(rng) * 6.0f);
                if (u(rng) < 0.03f)
                    car.transmission.differentialOverride(static_cast<KzTransmission::Override>(u(rng) * 3.0f));
                if (u(rng) < 0.03f)
                    car.transmission.transmissionOverride(static_cast<KzTransmission::Override>(u(rng) * 3.0f));
                // A grade between -0.25 and 0.25.
                road.settings().grade = (u(rng) - 0.5f) * 0.5f;
                // The factor 3.99 keeps the wheel index at 3 or below even for a draw of 1. The
                // wheel then touches or leaves the ground with equal chance.
                if (u(rng) < 0.05f) road.SetGrounded(static_cast<size_t>(u(rng) * 3.99f), u(rng) < 0.5f);
            }
            road.Step(car.Driver());
            // Stops at the first bad step, since NaN would spread to all later ones and hide where
            // it began.
            ASSERT_TRUE(road.AllFinite()) << in.name << " step " << i;
            ASSERT_TRUE(std::isfinite(car.engine.L) && std::isfinite(car.gearbox.L) &&
                        std::isfinite(car.engine.sensorOutputTorque()))
                << in.name << " step " << i;
        }
    }
}

}  // namespace
}  // namespace vehicle::testing
