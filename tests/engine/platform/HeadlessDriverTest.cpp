// The headless driver: virtual clock, run limits, quitting, scripted input.
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

class QuitsAfter : public Component {
public:
    explicit QuitsAfter(int frames) : frames_(frames) {}
    void Update() override {
        if (++seen_ == frames_) Application::Quit(3);
    }

private:
    int frames_, seen_ = 0;
};

/// Reads the input each frame the way a game component does.
class Driver : public Component {
public:
    void Update() override {
        if (Input::GetKeyDown(KeyCode::UpArrow)) downs.push_back(Time::frameCount());
        if (Input::GetKey(KeyCode::UpArrow)) ++held;
    }
    std::vector<std::int64_t> downs;
    int held = 0;
};

}  // namespace

TEST(HeadlessDriver, RunSecondsCountsGameTimeAtAnyFrameLength) {
    struct Row {
        double frameTime;
        double seconds;
        std::int64_t frames;
    } rows[] = {
        {1.0 / 60.0, 10.0, 600},
        {0.02, 1.0, 50},
        {0.5, 1.0, 3} /* capped at 1/3 s */,
        {0.001, 0.25, 250},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frameTime);
        Engine engine;
        HeadlessDriver driver(engine, r.frameTime);
        EXPECT_EQ(driver.RunSeconds(r.seconds), r.frames);
        EXPECT_EQ(engine.frames(), r.frames);
    }
}

// --seconds S becomes a frame count before the run, so the count is exact however long the run
// (the game clock summing 1/60 s eighteen million times drifts by far more than a frame's tolerance).
TEST(HeadlessDriver, FramesForSecondsIsExact) {
    struct Row {
        double seconds, frameTime;
        std::int64_t frames;
    } rows[] = {
        {300000.0, 1.0 / 60.0, 18'000'000},  // 1/60 is not exact in binary: still no frame too many
        {10.0, 1.0 / 60.0, 600},
        {1e7, 1.0 / 60.0, 600'000'000},
        {0.35, 0.05, 7},                 // 0.35 / 0.05 = 6.999999999999999
        {1.0, 0.5, 3},                   // a frame counts as at most 1/3 s of game time
        {0.0, 1.0 / 60.0, 0},            // set up only
        {1e-300, 1.0 / 60.0, 0},         // far below a billionth of a frame
        {0.001, 1.0 / 60.0, 1},          // part of a frame is a frame
        {10.0 + 1e-6, 1.0 / 60.0, 601},  // more than rounding: one more frame
        {1e7, 0.0001, -1},               // 1e11 frames: more than allowed
        {std::nan(""), 1.0 / 60.0, -1},
        {HUGE_VAL, 1.0 / 60.0, -1},
        {-1.0, 1.0 / 60.0, -1},
        {1.0, 0.0, -1},
        {1.0, std::nan(""), -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(HeadlessDriver::FramesForSeconds(r.seconds, r.frameTime), r.frames)
            << r.seconds << " s at " << r.frameTime << " s";
}

TEST(HeadlessDriver, ZeroTimeScaleRunIsStoppedWithAnError) {
    LogCapture log;
    Engine engine;
    HeadlessDriver driver(engine);
    Time::SetTimeScale(0.0f);
    EXPECT_EQ(driver.RunSeconds(1.0, 100), 100);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not reached after 100 frames"));
}

TEST(HeadlessDriver, RunUntilQuitStopsAfterTheQuittingFrame) {
    Engine engine;
    HeadlessDriver driver(engine);
    GameObject::Create("q")->AddComponent<QuitsAfter>(5);
    EXPECT_TRUE(driver.RunUntilQuit(100));
    EXPECT_EQ(engine.frames(), 5);
    EXPECT_EQ(Application::exitCode(), 3);
    EXPECT_EQ(driver.RunSeconds(1.0), 0);  // a quit run runs no more
}

TEST(HeadlessDriver, NewEngineClearsAQuitAndBadFrameTimesAreRefused) {
    {
        Engine engine;
        Application::Quit();
    }
    LogCapture log;
    Engine engine;
    EXPECT_FALSE(Application::isQuitting());
    HeadlessDriver driver(engine, -1.0);
    EXPECT_DOUBLE_EQ(driver.frameTime(), 1.0 / 60.0);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 1u);
    EXPECT_FALSE(driver.RunUntilQuit(10));
    EXPECT_EQ(engine.frames(), 10);
}

TEST(HeadlessDriver, ScriptedInputReachesComponentsInTheSameFrame) {
    Engine engine;
    HeadlessDriver driver(engine);
    auto* d = GameObject::Create("driver")->AddComponent<Driver>();
    driver.SetInputScript([](std::int64_t frame, InputState& in) {
        in.SetKey(KeyCode::UpArrow, (frame >= 3 && frame < 6) || frame == 8);
    });
    driver.RunFrames(10);
    EXPECT_EQ(d->downs, (std::vector<std::int64_t>{3, 8}));
    EXPECT_EQ(d->held, 4);
}
