// Straight-line braking from 100 km/h on the rolling road, with the wheels integrated in 1, 2, 4
// (and more) Euler sub-steps: the stopping distance must settle as the sub-steps shrink, toward
// what the brake torques and the tyre's grip allow.
//
// What the rows show about the wheel block:
//   - a locked wheel slides at the same force whatever the sub-step (its constraints hold it at
//     standstill; the tyre force depends only on the slip);
//   - a braked wheel that slips past the adherent region delivers its brake torque at any count;
//   - a braked wheel that stays inside the adherent region starts every physics step turning
//     faster than the road by the car's speed change of the step before (the contact velocity is
//     handed to the wheel once per step), and the first sub-step spends part of the brake torque
//     on that; the shortfall shrinks as 1/sub-steps, so the distances fall steadily toward the
//     brake torque's own figure (first-order convergence) instead of jumping about.
// The powertrain row keeps the axles uncoupled (torque splitter stiffness 0): a coupling that
// passes a share of the torque which would equalise its two sides within the sub-step grows
// stiffer as the sub-steps shrink, which is that block's doing, not the wheel's.

#include "PowertrainCar.h"
#include "RollingRoad.h"

#include "vehicle/sim/KzWheel.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace vehicle {
namespace {

using testing::PowertrainCar;
using testing::RollingRoad;

constexpr float kMass = 1200.0f;              // kg
constexpr float kStartSpeed = 100.0f / 3.6f;  // m/s
constexpr float kGravity = 9.81f;

struct BrakeCase {
    const char* what;
    float frontTorque, rearTorque;  // N·m per wheel
    float frontShare;               // share of the weight on the front axle
};

/// Stopping distance of a car on four free wheels with these brakes, from 100 km/h, no air drag.
float StopDistance(const BrakeCase& c, int steps) {
    std::array<KzWheel, 4> wheel;
    RollingRoad road(kMass, {&wheel[0], &wheel[1], &wheel[2], &wheel[3]},
                     {.deltaTime = 0.02f, .steps = steps, .useRK4 = false, .drag = 0.0f});
    const float front = c.frontShare * 0.5f, rear = (1.0f - c.frontShare) * 0.5f;
    road.SetLoadShares({front, front, rear, rear});
    road.SetVelocity(kStartSpeed);
    for (KzWheel& w : wheel) {
        w.L = kStartSpeed / w.radius * w.I;  // rolling
        w.RecalculateVars();
    }
    // The last cm/s fade out gradually (the contact's holding force eases the car to rest).
    for (int i = 0; i < 2000 && road.speed() > 0.01f; ++i)
        road.Step([&](RollingRoad&) {
            wheel[0].Tbrake = wheel[1].Tbrake = c.frontTorque;
            wheel[2].Tbrake = wheel[3].Tbrake = c.rearTorque;
        });
    EXPECT_TRUE(road.AllFinite()) << c.what;
    EXPECT_LE(road.speed(), 0.01f) << c.what << ": still moving after 40 s";
    return road.distance();
}

/// v² / (2a) for a deceleration a.
float Distance(float deceleration) { return kStartSpeed * kStartSpeed / (2.0f * deceleration); }

TEST(KzWheelBraking, LockedOrSlidingWheelsStopAlikeAtEverySubStepCount) {
    const KzTireFriction::Settings grip;  // the default curve the wheels carry
    const BrakeCase cases[] = {
        // Brakes far above the grip: all four wheels lock and slide.
        {"all locked", 3000.0f, 3000.0f, 0.5f},
        // Just above what the tyre holds at the adherent limit: the wheels slip past it.
        {"slipping past the adherent region", 900.0f, 900.0f, 0.5f},
        // Light braking: the wheels roll with a small slip and pass the torque on.
        {"light braking", 400.0f, 400.0f, 0.5f},
    };
    for (const BrakeCase& c : cases) {
        const float d1 = StopDistance(c, 1), d2 = StopDistance(c, 2), d4 = StopDistance(c, 4);
        EXPECT_NEAR(d2, d1, 0.005f * d1) << c.what;
        EXPECT_NEAR(d4, d1, 0.005f * d1) << c.what;
        // Never shorter than the tyre's peak grip allows.
        EXPECT_GT(d1, Distance(grip.peak.y * kGravity)) << c.what;
    }
    // Locked wheels slide at the curve's sliding coefficient (a little more grip at the last
    // few m/s, where the slip falls back toward the peak).
    const float locked = StopDistance(cases[0], 1);
    EXPECT_LT(locked, Distance(grip.limit.y * kGravity));
    EXPECT_GT(locked, 0.95f * Distance(grip.limit.y * kGravity));
    // Light braking: the brake torque decelerates the car and the four wheels' inertia.
    const KzWheel wheel;
    const float effectiveMass = kMass + 4.0f * wheel.I / (wheel.radius * wheel.radius);
    const float light = StopDistance(cases[2], 1);
    EXPECT_NEAR(light, Distance(4.0f * 400.0f / wheel.radius / effectiveMass), 0.02f * light);
}

TEST(KzWheelBraking, WheelsHeldInsideTheAdherentRegionConvergeSteadily) {
    const BrakeCase cases[] = {
        // Equal loads, 800 N·m: below the adherent limit (about 840 N·m at this load).
        {"rolling brakes near the adherent limit", 800.0f, 800.0f, 0.5f},
        // The standard brakes (front 1400, rear 600) with 60 % of the weight in front: the front
        // wheels lock, the rear ones roll near their adherent limit.
        {"front locked, rear rolling", 1400.0f, 600.0f, 0.6f},
    };
    for (const BrakeCase& c : cases) {
        const float d[] = {StopDistance(c, 1), StopDistance(c, 2), StopDistance(c, 4), StopDistance(c, 8),
                           StopDistance(c, 16)};
        for (int i = 1; i < 5; ++i) {
            // Shorter with every halving of the sub-step, by less each time (about half).
            EXPECT_LT(d[i], d[i - 1]) << c.what << " at " << (1 << i) << " sub-steps";
            if (i >= 2) {
                EXPECT_LT(d[i - 1] - d[i], 0.7f * (d[i - 2] - d[i - 1])) << c.what << " at " << (1 << i);
            }
        }
    }
    // The first case's limit is the brake torque's own deceleration (on the car and the wheels'
    // inertia): sixteen sub-steps come within 5 % of it.
    const KzWheel wheel;
    const float effectiveMass = kMass + 4.0f * wheel.I / (wheel.radius * wheel.radius);
    const float byTorque = Distance(4.0f * 800.0f / wheel.radius / effectiveMass);
    const float d16 = StopDistance(cases[0], 16);
    EXPECT_GT(d16, byTorque);
    EXPECT_LT(d16, 1.05f * byTorque);
}

// The standard powertrain (engine, gearbox, both axles driven) with the axles uncoupled: braking
// from 100 km/h with the front wheels locking settles as the sub-steps shrink, as the free wheels do.
TEST(KzWheelBraking, UncoupledPowertrainConvergesUnderLockedFrontBraking) {
    auto stop = [](int steps) {
        PowertrainCar car;
        car.transmission.torqueSplitter->stiffness = 0.0f;
        RollingRoad road(kMass, car.Wheels(), {.deltaTime = 0.02f, .steps = steps, .useRK4 = false, .drag = 0.4f});
        road.SetLoadShares({0.3f, 0.3f, 0.2f, 0.2f});
        car.throttle = 1.0f;
        car.gearbox.manualGearInput = 1;
        for (int i = 0; i < 3000 && road.speed() < kStartSpeed; ++i) road.Step(car.Driver());
        EXPECT_GE(road.speed(), kStartSpeed);
        car.throttle = 0.0f;
        car.brake = 1.0f;
        const float start = road.distance();
        for (int i = 0; i < 2000 && road.speed() > 0.05f; ++i) road.Step(car.Driver());
        EXPECT_TRUE(road.AllFinite());
        return road.distance() - start;
    };
    const float d1 = stop(1), d2 = stop(2), d4 = stop(4);
    EXPECT_LT(d2, d1);
    EXPECT_LT(d4, d2);
    EXPECT_LT(d2 - d4, 0.7f * (d1 - d2));
    EXPECT_NEAR(d4, d2, 0.03f * d4);
}

}  // namespace
}  // namespace vehicle
