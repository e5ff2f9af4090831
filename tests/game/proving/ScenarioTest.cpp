// The proving-ground scenarios, run in process through the headless driver: the car's physics
// must make sense, and the drivetrain's results must settle as its sub-steps are refined.

#include "ProvingFixture.h"

#include "engine/core/Debug.h"
#include "vehicle/sim/KzTireFriction.h"

#include <cmath>

namespace game {
namespace {

using testing::ProvingWorld;

constexpr double kG = 9.81;

TEST(ProvingScenario, RestStandsStillAndCarriesItsWeight) {
    ProvingWorld world;
    ScenarioRunner* run = world.RunScenario("rest");
    ASSERT_NE(run, nullptr);
    EXPECT_LT(run->Number("drift"), 0.01);
    EXPECT_NEAR(run->Number("weight"), 1200.0 * kG, 1.0);
    EXPECT_NEAR(run->Number("loadSum"), run->Number("weight"), 0.02 * run->Number("weight"));
    EXPECT_NEAR(run->Number("simSeconds"), 11.0, 0.1);
}

TEST(ProvingScenario, AccelerationIsPlausibleAndClimbsThroughTheGears) {
    ProvingWorld world;
    ScenarioRunner* run = world.RunScenario("accel");
    ASSERT_NE(run, nullptr);
    // A 1200 kg car of about 87 kW: 0-100 km/h in 7-18 s, up-shifts through the five gears,
    // and a top speed its power can hold against the air drag.
    EXPECT_GT(run->Number("zeroTo100"), 7.0);
    EXPECT_LT(run->Number("zeroTo100"), 18.0);
    EXPECT_GE(run->Number("shifts"), 3.0);
    EXPECT_EQ(run->Number("topGear"), 5.0);
    EXPECT_GT(run->Number("topSpeed"), 150.0);
    EXPECT_LT(run->Number("topSpeed"), 260.0);
}

TEST(ProvingScenario, StopDistanceMatchesTheTyreGrip) {
    ProvingWorld world;
    ScenarioRunner* run = world.RunScenario("brake");
    ASSERT_NE(run, nullptr);
    const double v = run->Number("brakeSpeed");
    const double d = run->Number("stopDistance");
    ASSERT_GT(v, 27.7);
    ASSERT_GT(d, 0.0);
    // v² / (2 µ g): the grip the stop used lies between the tyre's full-slide and peak
    // coefficients (0.8 and 1.1 with the default curve).
    const vehicle::KzTireFriction tire;
    const double mu = v * v / (2.0 * kG * d);
    EXPECT_GT(mu, 0.9 * tire.settings.limit.y);
    EXPECT_LT(mu, 1.05 * tire.settings.peak.y);
}

TEST(ProvingScenario, HandbrakeHoldsOnThirtyPercent) {
    ProvingWorld world;
    ScenarioRunner* run = world.RunScenario("slope");
    ASSERT_NE(run, nullptr);
    EXPECT_LT(run->Number("slide"), 0.02);
}

TEST(ProvingScenario, SteadyCircleStaysBelowTheGripLimit) {
    ProvingWorld world;
    ScenarioRunner* run = world.RunScenario("circle");
    ASSERT_NE(run, nullptr);
    const vehicle::KzTireFriction tire;
    EXPECT_EQ(run->Number("steady"), 1.0);
    EXPECT_GT(run->Number("lateralAccel"), 2.0);  // really cornering
    EXPECT_LT(run->Number("lateralAccel"), tire.settings.peak.y * kG);
}

TEST(ProvingScenario, RampJumpLandsWithoutNanOrTunnelling) {
    ProvingWorld world;
    ScenarioRunner* run = world.RunScenario("ramp");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->Number("nan"), 0.0);
    EXPECT_EQ(run->Number("landed"), 1.0);
    EXPECT_GT(run->Number("airTime"), 0.5);
    EXPECT_GT(run->Number("jumpDistance"), 10.0);
}

TEST(ProvingScenario, EveryRunReportsTimesAndAStateHash) {
    ProvingWorld world;
    ScenarioRunner* run = world.RunScenario("rest");
    ASSERT_NE(run, nullptr);
    const auto entries = engine::RunReport::entries();
    for (const char* key : {"simSeconds", "wallSeconds", "stateHash", "drift", "loadSum", "weight"})
        EXPECT_EQ(entries.count(key), 1u) << key;
    const auto* hash = std::get_if<std::string>(&entries.at("stateHash"));
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->size(), 16u);
    EXPECT_TRUE(engine::Application::isQuitting());
    EXPECT_EQ(engine::Application::exitCode(), 0);
}

TEST(ProvingScenario, UnknownScenarioIsAClearErrorAndQuitsWithFailure) {
    ProvingWorld world;
    engine::LogCapture log;
    engine::CommandLine::SetScenario("loop-the-loop");
    engine::SceneManager::LoadScene(ProvingGround::SceneName);
    world.driver().RunFrames(2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Unknown scenario \"loop-the-loop\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "rest, accel, brake, slope, circle, ramp"));
    EXPECT_TRUE(engine::Application::isQuitting());
    EXPECT_NE(engine::Application::exitCode(), 0);
}

TEST(ProvingScenario, SceneRunsTheScenarioGivenOnTheCommandLine) {
    ProvingWorld world;
    engine::CommandLine::SetScenario("slope");
    engine::SceneManager::LoadScene(ProvingGround::SceneName);
    ASSERT_TRUE(world.driver().RunUntilQuit(2000));
    const auto entries = engine::RunReport::entries();
    ASSERT_EQ(entries.count("slide"), 1u);
    EXPECT_LT(std::get<double>(entries.at("slide")), 0.02);
}

TEST(ProvingScenario, DrivetrainResultsSettleAsSubStepsAreRefined) {
    // Full-throttle acceleration with 1, 2 and 4 Euler sub-steps of the drivetrain: the figures
    // agree closely, and refining from 2 to 4 changes the top speed no more than from 1 to 2. The
    // 0-100 time hangs on when the shifts fall, which moves by whole physics steps: it only has
    // to stay within a few steps.
    double zeroTo100[3], topSpeed[3];
    const int steps[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        ProvingWorld world;
        ScenarioRunner* run = world.RunScenario("accel", steps[i]);
        ASSERT_NE(run, nullptr);
        zeroTo100[i] = run->Number("zeroTo100");
        topSpeed[i] = run->Number("topSpeed");
    }
    for (int i = 1; i < 3; ++i) {
        EXPECT_NEAR(zeroTo100[i], zeroTo100[0], 5 * 0.02 + 1e-6);  // five physics steps
        EXPECT_NEAR(topSpeed[i], topSpeed[0], 0.001 * topSpeed[0]);
    }
    EXPECT_LE(std::fabs(topSpeed[2] - topSpeed[1]), std::fabs(topSpeed[1] - topSpeed[0]) + 0.05);
}

TEST(ProvingScenario, StopDistanceSettlesAsSubStepsAreRefined) {
    // Full braking from 100 km/h, where the front-to-rear coupling decides whether the wheels
    // lock: with 1, 2 and 4 sub-steps the stop stays within a few per cent, and refining from 2
    // to 4 changes it no more than from 1 to 2.
    double distance[3];
    const int steps[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        ProvingWorld world;
        ScenarioRunner* run = world.RunScenario("brake", steps[i]);
        ASSERT_NE(run, nullptr);
        distance[i] = run->Number("stopDistance");
    }
    EXPECT_NEAR(distance[1], distance[0], 0.04 * distance[0]);
    EXPECT_NEAR(distance[2], distance[0], 0.04 * distance[0]);
    EXPECT_LE(std::fabs(distance[2] - distance[1]), std::fabs(distance[1] - distance[0]) + 0.1);
}

}  // namespace
}  // namespace game
