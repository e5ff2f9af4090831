// One hour of random driving on the proving ground per case: random pedals, steering, handbrake,
// clutch and gear keys, the ignition and reset keys, bumps, blows and flips. Nothing may become
// NaN or infinite, and speeds and spins stay within SoakBounds. The same seed gives the same run.

#include "SoakRun.h"

#include "engine/physics/Rigidbody.h"
#include "vehicle/components/KzVehicleController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace game::soak {
namespace {

struct SoakCase {
    const char* name;
    SoakOptions options;
};

// Each case is its own CTest test, so that CI runs them side by side.
const SoakCase kSoakCases[] = {
    {"ManualGearbox", {.seed = 1, .automaticGearbox = false}},
    {"AutomaticGearbox", {.seed = 2, .automaticGearbox = true}},
};

class Soak : public ::testing::TestWithParam<SoakCase> {};

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

TEST_P(Soak, OneHourOfRandomDrivingStaysFiniteAndBounded) {
    SoakRun run(GetParam().options);
    run.Run(3600.0);
    const SoakStats& s = run.stats();
    std::printf("soak %s: %s\n", GetParam().name, s.Summary().c_str());

    EXPECT_TRUE(run.violations().empty()) << "first violations:" << Join(run.violations());
    EXPECT_GE(s.simSeconds, 3600.0 - 0.02);

    // The run did what it set out to: the car drove, reversed, climbed the gears, left the ground,
    // was rolled onto its roof and put back on its wheels.
    EXPECT_GT(s.distance, 8000.0);
    EXPECT_GT(s.maxSpeed, 20.0f);
    EXPECT_LE(s.minGear, -1);
    EXPECT_GE(s.maxGear, 4);
    EXPECT_GT(s.flips, 40);
    EXPECT_GT(s.roofLandings, 40);
    EXPECT_GT(s.resets, 150);
    EXPECT_GT(s.moves, 20);
    EXPECT_GT(s.airborneSeconds, 60.0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::ValuesIn(kSoakCases),
                         [](const ::testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.name); });

TEST(SoakDeterminism, TheSameSeedDrivesTheSameRunBitForBit) {
    std::string hashes[3];
    const std::uint64_t seeds[3] = {7, 7, 8};
    for (int i = 0; i < 3; ++i) {
        SoakRun run({.seed = seeds[i]});
        run.Run(120.0);
        ASSERT_TRUE(run.violations().empty()) << Join(run.violations());
        hashes[i] = run.StateHash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_NE(hashes[0], hashes[2]);  // the seed does steer the run
}

// The checker itself: a car at rest passes; every kind of broken value is caught.
TEST(SoakCheck, CatchesNonFiniteAndOutOfBoundsValues) {
    SoakRun run({.seed = 3});
    run.Run(2.0);
    ASSERT_TRUE(run.violations().empty()) << Join(run.violations());
    auto* car = engine::FindObjectOfType<vehicle::KzVehicleController>();
    ASSERT_NE(car, nullptr);
    engine::Rigidbody& body = *car->rigidbody;
    EXPECT_TRUE(SoakRun::Check(*car, body, run.bounds()).empty());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Fault {
        const char* what;  // what the checker must name
        void (*apply)(vehicle::KzVehicleBase::WheelState&, float nan, float inf, const SoakBounds&);
    };
    const Fault faults[] = {
        // A wheel spinning NaN.
        {"spin", [](auto& ws, float n, float, const SoakBounds&) { ws.angularVelocity = n; }},
        // A wheel spinning beyond the bound.
        {"spin", [](auto& ws, float, float, const SoakBounds& b) { ws.angularVelocity = -2.0f * b.maxWheelSpin; }},
        // An infinite tyre force.
        {"tyre force", [](auto& ws, float, float i, const SoakBounds&) { ws.tireForce.y = i; }},
        // A tyre force beyond the grip of its load.
        {"grip",
         [](auto& ws, float, float, const SoakBounds& b) { ws.tireForce.x = 1.5f * b.maxFriction * ws.downForce; }},
        // A NaN load.
        {"load", [](auto& ws, float n, float, const SoakBounds&) { ws.downForce = n; }},
        // A NaN contact velocity.
        {"not finite", [](auto& ws, float n, float, const SoakBounds&) { ws.localWheelVelocity.x = n; }},
    };
    for (const Fault& f : faults) {
        auto saved = car->wheelsState()[2];
        f.apply(car->wheelsState()[2], nan, inf, run.bounds());
        const auto found = SoakRun::Check(*car, body, run.bounds());
        car->wheelsState()[2] = saved;
        ASSERT_FALSE(found.empty()) << f.what;
        for (const std::string& message : found) EXPECT_EQ(message.rfind("wheel 2: ", 0), 0u) << message;
        EXPECT_NE(Join(found).find(f.what), std::string::npos) << f.what << Join(found);
    }

    // The body: too fast, spinning too fast, sunk into the ground.
    const SoakBounds& b = run.bounds();
    body.SetVelocity(engine::Vector3(0.0f, 0.0f, b.maxSpeed * 1.5f));
    EXPECT_NE(Join(SoakRun::Check(*car, body, b)).find("speed"), std::string::npos);
    body.SetVelocity(engine::Vector3::zero());
    body.SetPosition(engine::Vector3(0.0f, b.minHeight - 1.0f, 0.0f));
    EXPECT_NE(Join(SoakRun::Check(*car, body, b)).find("height"), std::string::npos);
}

}  // namespace
}  // namespace game::soak
