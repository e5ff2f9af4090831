// Time, fixed steps, invokes by name and coroutines, at time scales 1 and 0.01.
#include "CoreFixture.h"

#include "engine/core/Coroutine.h"
#include "engine/core/SceneManager.h"

#include <cmath>

using namespace engine;

namespace {

/// Counts its fixed steps and the operations run by name, with the time they ran at.
class Clock : public Component {
public:
    void FixedUpdate() override {
        ++fixedSteps;
        fixedDelta = Time::deltaTime();
        fixedInStep = Time::inFixedTimeStep();
    }
    void Update() override { frameDelta = Time::deltaTime(); }
    void Ping() {
        pings.push_back(Time::timeAsDouble());
        realPings.push_back(Time::realtimeSinceStartupAsDouble());
    }
    void Pong() { ++pongs; }
    void Cancel() { CancelInvoke("Pong"); }
    const OperationTable& Operations() const override {
        static const auto table = OperationTable::Of<Clock>({
            {"Ping", &Clock::Ping},
            {"Pong", &Clock::Pong},
            {"Cancel", &Clock::Cancel},
        });
        return table;
    }

    Coroutine WaitReal(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        realDone = Time::realtimeSinceStartupAsDouble();
        gameAtRealDone = Time::timeAsDouble();
    }
    Coroutine WaitScaled(float seconds) {
        co_await WaitForSeconds{seconds};
        scaledDone = Time::timeAsDouble();
    }
    Coroutine Steps(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFrame{};
        }
    }

    int fixedSteps = 0, pongs = 0;
    float fixedDelta = 0, frameDelta = 0;
    bool fixedInStep = false;
    std::vector<double> pings, realPings;
    double realDone = -1, gameAtRealDone = -1, scaledDone = -1;
};

struct Timing : coretest::World {
    Clock* clock = GameObject::Create("clock")->AddComponent<Clock>();
};

}  // namespace

TEST_F(Timing, DeltaTimeReadsTheFixedStepInsideFixedUpdate) {
    driver.RunFrames(3);
    EXPECT_FLOAT_EQ(clock->fixedDelta, 0.02f);
    EXPECT_TRUE(clock->fixedInStep);
    EXPECT_FLOAT_EQ(clock->frameDelta, 1.0f / 60.0f);
    EXPECT_FALSE(Time::inFixedTimeStep());
}

// A fresh world per time scale: fixed steps and a repeating invoke both follow game time.
TEST(TimeScale, FixedStepsAndInvokesAreAHundredTimesRarerAtScale001) {
    struct Row {
        float scale;
        double realSeconds;
        int steps;  // fixed steps of 0.02 s over the run
        int pings;  // an invoke repeating every 0.5 s of game time, first after 0.5 s
    } rows[] = {
        {1.0f, 2.0, 100, 4},     // 2 s of game time
        {0.01f, 2.0, 1, 0},      // the same real time is only 0.02 s of game time
        {0.01f, 200.0, 100, 4},  // 200 real seconds at 0.01 = 2 s of game time again
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "scale " << r.scale << ", " << r.realSeconds << " s real");
        Engine engine;
        HeadlessDriver driver(engine);
        auto* clock = GameObject::Create("clock")->AddComponent<Clock>();
        Time::SetTimeScale(r.scale);
        clock->InvokeRepeating("Ping", 0.5f, 0.5f);
        driver.RunFrames(static_cast<std::int64_t>(std::llround(r.realSeconds * 60.0)) + 1);
        EXPECT_NEAR(clock->fixedSteps, r.steps, 1);
        EXPECT_EQ(static_cast<int>(clock->pings.size()), r.pings);
        for (std::size_t i = 0; i < clock->pings.size(); ++i) {
            // Each ran in the first frame at or after its due game time, and the real time it
            // took to get there grows with 1 / scale.
            double due = 0.5 * static_cast<double>(i + 1);
            EXPECT_GE(clock->pings[i] + 1e-6, due);
            EXPECT_LT(clock->pings[i], due + r.scale / 60.0 + 1e-6);
            EXPECT_NEAR(clock->realPings[i], due / r.scale, 1.0 / 60.0 + 1e-6);
        }
    }
}

TEST_F(Timing, InvokesRunInScaledTimeWhileRealTimeCoroutinesDoNot) {
    Time::SetTimeScale(0.01f);
    clock->Invoke("Pong", 1.0f);                   // 1 s of game time = 100 s real
    clock->StartCoroutine(clock->WaitReal(1.0f));  // 1 s real
    clock->StartCoroutine(clock->WaitScaled(0.01f));
    driver.RunFrames(59);
    EXPECT_LT(clock->realDone, 0);
    EXPECT_LT(clock->scaledDone, 0);
    driver.RunFrame();  // frame 60: 1 s real, 0.01 s of game time
    EXPECT_NEAR(clock->realDone, 1.0, 1e-9);
    EXPECT_NEAR(clock->gameAtRealDone, 0.01, 1e-6);
    EXPECT_NEAR(clock->scaledDone, 0.01, 1e-6);  // 0.01 s of game time took the same second
    EXPECT_EQ(clock->pongs, 0);
    driver.RunFrames(98 * 60);
    EXPECT_EQ(clock->pongs, 0);
    driver.RunFrames(2 * 60 + 1);
    EXPECT_EQ(clock->pongs, 1);
    EXPECT_FALSE(clock->IsInvoking("Pong"));
}

TEST_F(Timing, CancelInvokeStopsPendingRunsAndUnknownNamesAreLogged) {
    clock->Invoke("Pong", 0.1f);
    clock->InvokeRepeating("Pong", 0.2f, 0.1f);
    EXPECT_TRUE(clock->IsInvoking("Pong"));
    clock->Invoke("Cancel", 0.25f);  // an invoke that cancels the others
    driver.RunSeconds(1.0);
    EXPECT_EQ(clock->pongs, 2);  // 0.1 and 0.2, then cancelled at 0.25
    EXPECT_FALSE(clock->IsInvoking());

    clock->Invoke("NoSuchOperation", 0.1f);
    EXPECT_EQ(log.Count(LogLevel::Error, "Trying to Invoke method: clock.NoSuchOperation couldn't be called."), 1u);
    EXPECT_FALSE(clock->IsInvoking());
}

TEST_F(Timing, InvokesDieWithTheirObject) {
    clock->Invoke("Pong", 0.1f);
    Destroy(&clock->gameObject());
    driver.RunSeconds(0.5);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 0u);  // nothing ran on the dead object
}

TEST_F(Timing, ZeroDelayInvokeRunsInThisFramesInvokePhase) {
    clock->Invoke("Pong", 0.0f);
    EXPECT_EQ(clock->pongs, 0);
    driver.RunFrame();
    EXPECT_EQ(clock->pongs, 1);
}

TEST_F(Timing, TimeScaleAndFixedStepRefuseBadValues) {
    Time::SetTimeScale(-1.0f);
    Time::SetTimeScale(std::nanf(""));
    Time::SetFixedDeltaTime(0.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 3u);
}

TEST_F(Timing, TimeSinceLevelLoadRestartsWithEachScene) {
    SceneManager::RegisterScene("TimingScene", [] {});
    driver.RunSeconds(1.0);
    SceneManager::LoadScene("TimingScene");
    driver.RunFrame();
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.0f, 1e-6f);
    driver.RunSeconds(0.5);
    EXPECT_NEAR(Time::timeSinceLevelLoad(), 0.5f, 1.0f / 60.0f);
    EXPECT_NEAR(Time::time(), 1.0 + 1.0 / 60.0 + 0.5, 1.0 / 30.0);
}
