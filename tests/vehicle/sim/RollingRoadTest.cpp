// The rolling road with a simple drive on each driven wheel: acceleration, coasting, braking to a
// standstill, holding on a hill, and long random driving without NaN.

#include "PowertrainTestBlocks.h"
#include "RollingRoad.h"

#include "vehicle/sim/KzBrakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace vehicle::testing {
namespace {

/// A 1200 kg car, rear-wheel drive, brakes front and rear.
struct Car {
    std::array<KzWheel, 4> wheel;       // FL, FR, RL, RR
    std::array<TorqueSource, 2> drive;  // what an engine through a gearbox would deliver
    KzBrakes brakes;

    Car() {
        KzComponent::Connect(wheel[2], 0, drive[0], 0);
        KzComponent::Connect(wheel[3], 0, drive[1], 0);
        brakes.AddWheel(&wheel[0], KzBrakes::BrakeCircuit::Front);
        brakes.AddWheel(&wheel[1], KzBrakes::BrakeCircuit::Front);
        brakes.AddWheel(&wheel[2], KzBrakes::BrakeCircuit::Rear);
        brakes.AddWheel(&wheel[3], KzBrakes::BrakeCircuit::Rear);
    }
    std::vector<KzWheel*> Wheels() { return {&wheel[0], &wheel[1], &wheel[2], &wheel[3]}; }
    void Controls(float torque, float brake, float handbrake = 0.0f) {
        drive[0].torque = drive[1].torque = torque;
        brakes.brakeInput = brake;
        brakes.handbrakeInput = handbrake;
        brakes.DoUpdate();
    }
};

struct Integrator {
    const char* name;
    int32_t steps;
    bool rk4;
};
const Integrator kIntegrators[] = {{"Euler", 1, false}, {"Euler x4", 4, false}, {"RK4", 1, true}};

TEST(RollingRoad, DriveTorqueAcceleratesTheCarWithTheWheelsRolling) {
    for (const Integrator& in : kIntegrators) {
        Car car;
        RollingRoad road(1200.0f, car.Wheels(), {.steps = in.steps, .useRK4 = in.rk4});
        ASSERT_TRUE(road.drivetrainOk());
        road.Simulate(5.0f, [&](RollingRoad&) { car.Controls(400.0f, 0.0f); });
        // 800 N·m at 0.3 m is about 2667 N: about 2.2 m/s² less drag and tire losses.
        EXPECT_GT(road.speed(), 8.0f) << in.name;
        EXPECT_LT(road.speed(), 11.5f) << in.name;
        EXPECT_NEAR(road.lateralSpeed(), 0.0f, 1e-4f) << in.name;
        for (const KzWheel& w : car.wheel)
            EXPECT_NEAR(w.w * w.radius, road.speed(), 0.5f) << in.name;  // within the adherent slip
        EXPECT_TRUE(road.AllFinite());
    }
}

TEST(RollingRoad, IntegratorsAgreeUnderSteadyDrive) {
    // With sub-steps a wheel starts most evaluations at exact rolling; rounding there must not
    // flip it into braking the car. Under a constant drive the car never slows in a step, and
    // Euler, Euler with four sub-steps and RK4 reach the same speed.
    float reference = 0.0f;
    for (const Integrator& in : kIntegrators) {
        Car car;
        RollingRoad road(1200.0f, car.Wheels(), {.steps = in.steps, .useRK4 = in.rk4});
        float last = 0.0f;
        float worstDrop = 0.0f;
        for (int i = 0; i < 500; ++i) {
            road.Step([&](RollingRoad&) { car.Controls(600.0f, 0.0f); });
            worstDrop = std::max(worstDrop, last - road.speed());
            last = road.speed();
        }
        EXPECT_LE(worstDrop, 0.0f) << in.name;
        if (reference == 0.0f) reference = road.speed();
        EXPECT_NEAR(road.speed(), reference, reference * 0.01f) << in.name;
    }
}

TEST(RollingRoad, LiftedWheelCarriesNothing) {
    // One driven wheel in the air: it spins up freely and only the other one pushes the car.
    Car both, lifted;
    RollingRoad a(1200.0f, both.Wheels());
    RollingRoad b(1200.0f, lifted.Wheels());
    b.SetGrounded(3, false);
    a.Simulate(2.0f, [&](RollingRoad&) { both.Controls(300.0f, 0.0f); });
    b.Simulate(2.0f, [&](RollingRoad&) { lifted.Controls(300.0f, 0.0f); });
    EXPECT_NEAR(b.speed(), a.speed() * 0.5f, a.speed() * 0.1f);
    EXPECT_GT(lifted.wheel[3].w * lifted.wheel[3].radius, 10.0f * b.speed());
    EXPECT_EQ(lifted.wheel[3].load, 0.0f);
    EXPECT_NEAR(lifted.wheel[2].load, 1200.0f * 9.81f / 3.0f, 1.0f);  // weight spread over the rest
}

TEST(RollingRoad, SpunUpWheelsTransferSpeedToTheCar) {
    // Launched at 15 m/s with the wheels standing still: the tires bring them up to road speed and
    // slow the car a little, never the other way round.
    Car car;
    RollingRoad road(1200.0f, car.Wheels());
    road.SetVelocity(15.0f);
    road.Simulate(2.0f);
    EXPECT_LT(road.speed(), 15.0f);
    EXPECT_GT(road.speed(), 13.0f);
    for (const KzWheel& w : car.wheel) EXPECT_NEAR(w.w * w.radius, road.speed(), 0.05f);
}

TEST(RollingRoad, BrakesStopTheWheelsAndTheCar) {
    for (const Integrator& in : kIntegrators) {
        Car car;
        RollingRoad road(1200.0f, car.Wheels(), {.steps = in.steps, .useRK4 = in.rk4});
        road.SetVelocity(20.0f);
        for (KzWheel& w : car.wheel) {
            w.L = 20.0f / w.radius * w.I;
            w.RecalculateVars();
        }
        road.Simulate(6.0f, [&](RollingRoad&) { car.Controls(0.0f, 1.0f); });
        EXPECT_NEAR(road.speed(), 0.0f, 0.05f) << in.name;
        for (const KzWheel& w : car.wheel) EXPECT_NEAR(w.w, 0.0f, 0.1f) << in.name;
        // Stopping distance of 20 m/s at about 0.9 g is roughly 23 m; locked wheels slide further.
        EXPECT_GT(road.distance(), 15.0f) << in.name;
        EXPECT_LT(road.distance(), 40.0f) << in.name;
        // Held, it stays put.
        const float before = road.distance();
        road.Simulate(2.0f, [&](RollingRoad&) { car.Controls(0.0f, 1.0f); });
        EXPECT_NEAR(road.distance(), before, 0.05f) << in.name;
    }
}

TEST(RollingRoad, BrakesHoldTheCarOnAHill) {
    // On about 15 % the foot brake (all four wheels) holds the car still.
    Car car;
    RollingRoad road(1200.0f, car.Wheels(), {.grade = 0.15f});
    road.Simulate(3.0f, [&](RollingRoad&) { car.Controls(0.0f, 1.0f); });
    EXPECT_NEAR(road.speed(), 0.0f, 0.005f);
    EXPECT_NEAR(road.distance(), 0.0f, 0.02f);

    // The handbrake holds only the rear wheels; each wheel is asked for its own share of the
    // holding force, so the car creeps back at a few centimetres per second and no faster.
    road.Simulate(3.0f, [&](RollingRoad&) { car.Controls(0.0f, 0.0f, 1.0f); });
    EXPECT_LT(road.speed(), 0.0f);
    EXPECT_GT(road.speed(), -0.1f);

    // Released, it rolls back down.
    road.Simulate(3.0f, [&](RollingRoad&) { car.Controls(0.0f, 0.0f, 0.0f); });
    EXPECT_LT(road.speed(), -2.0f);
}

TEST(RollingRoad, LongRandomDrivingStaysFinite) {
    for (const Integrator& in : kIntegrators) {
        std::mt19937 rng(99);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        Car car;
        RollingRoad road(1200.0f, car.Wheels(), {.steps = in.steps, .useRK4 = in.rk4});
        float torque = 0.0f, brake = 0.0f, handbrake = 0.0f;
        for (int i = 0; i < 15000; ++i) {  // five minutes of driving
            if (i % 25 == 0) {
                torque = (u(rng) - 0.2f) * 2500.0f;
                brake = u(rng) < 0.3f ? u(rng) : 0.0f;
                handbrake = u(rng) < 0.1f ? 1.0f : 0.0f;
                road.settings().grade = (u(rng) - 0.5f) * 0.6f;
                if (u(rng) < 0.05f) road.SetVelocity(road.speed(), (u(rng) - 0.5f) * 10.0f);  // a knock sideways
            }
            road.Step([&](RollingRoad&) { car.Controls(torque, brake, handbrake); });
            ASSERT_TRUE(road.AllFinite()) << in.name << " step " << i;
        }
    }
}

}  // namespace
}  // namespace vehicle::testing
