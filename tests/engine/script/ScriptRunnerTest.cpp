// The script runner on a small UI and a key probe: when lines run, what a click reaches, how
// long a hold lasts, what `expect log` sees, and a recording read back frame for frame.
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/script/InputRecording.h"
#include "engine/script/ScriptRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace {

using engine::GameObject;
using engine::Vector2;

// Counts the frames a key was held and the edges it saw; CountUp is a named operation.
class KeyProbe final : public engine::Component {
public:
    // Update runs once a frame, so heldFrames is a length in frames, while downs and ups count
    // edges. A tap adds one to all three.
    int heldFrames = 0, downs = 0, ups = 0, counted = 0;
    void Update() override {
        heldFrames += engine::Input::GetKey(engine::KeyCode::Space) ? 1 : 0;
        downs += engine::Input::GetKeyDown(engine::KeyCode::Space) ? 1 : 0;
        ups += engine::Input::GetKeyUp(engine::KeyCode::Space) ? 1 : 0;
    }
    void CountUp() {
        ++counted;
        // Logged after the increment, so the first call writes "counted 1", the text the log
        // checks look for.
        engine::Debug::Log("counted " + std::to_string(counted));
    }
    // Takes an int, which lets a script pass 3 but not 2.5; a refused argument leaves counted as
    // it was.
    void CountBy(int n) { counted += n; }
    const engine::OperationTable& Operations() const override {
        // Static because the method returns a reference: the table is built on the first call and
        // outlives it, shared by all probes.
        static const auto table =
            engine::OperationTable::Of<KeyProbe>({{"CountUp", &KeyProbe::CountUp}, {"CountBy", &KeyProbe::CountBy}});
        return table;
    }
};

// The listener keeps a reference to clicks, so the counter must live as long as the button; the
// fixture passes its own members.
GameObject* AddButton(const char* name, engine::Transform& canvas, Vector2 pos, int& clicks) {
    GameObject* go = GameObject::Create(name, &canvas);
    auto& r = go->transform().rect();
    // With both anchors and the pivot at the centre, pos is the offset from the canvas centre and
    // sizeDelta the full size. Back covers x from -150 to 150 and Front from -50 to 250, so Back's
    // centre at 0 is inside both.
    r.anchorMin = r.anchorMax = r.pivot = Vector2(0.5f, 0.5f);
    r.anchoredPosition = pos;
    r.sizeDelta = Vector2(300, 200);
    go->AddComponent<engine::Image>();
    go->AddComponent<engine::Button>()->onClick.AddListener([&clicks] { ++clicks; });
    return go;
}

class ScriptRunnerTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // Built from engine, so it has to be declared after it.
    engine::HeadlessDriver driver{engine};
    KeyProbe* probe = nullptr;
    int backClicks = 0, frontClicks = 0;

    void SetUp() override {
        engine::InstallUi(engine);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        AddButton("Back", canvas->transform(), Vector2(0, 0), backClicks);
        // Half over Back: a click at Back's centre lands on Front, which lies on top.
        AddButton("Front", canvas->transform(), Vector2(100, 0), frontClicks);
        probe = GameObject::Create("Probe")->AddComponent<KeyProbe>();
        // Name, tag and component type all differ, so the tests can address the probe as Probe,
        // Prober or KeyProbe.
        probe->gameObject().SetTag("Prober");
    }

    // Parses the text, hands the script to a runner owned by the engine and drives frames until
    // the script quits or maxFrames is reached. The result is read from the returned runner
    // afterwards.
    engine::ScriptRunner& Run(const std::string& text, std::int64_t maxFrames = 1000) {
        std::vector<std::string> errors;
        engine::Script script = engine::Script::Parse("t.rbs", text, errors);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // vector. ASSERT_TRUE would not compile here, since the function returns a value.
        EXPECT_TRUE(errors.empty()) << errors.front();
        auto& runner = engine.EmplaceSystem<engine::ScriptRunner>(engine::ScriptRunner::kOrder, std::move(script));
        driver.RunUntilQuit(maxFrames);
        return runner;
    }
};

TEST_F(ScriptRunnerTest, AClickReachesWhateverLiesOnTopAndIsDoneWhenItRan) {
    // The second line is meant to fail: no object is called Nothing. That ends the run with a
    // known line number and exit code.
    auto& r = Run("click Canvas/Back\nexpect text-contains Nothing x\n");
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 0);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.failure(), "t.rbs:2: expected text containing \"x\" at Nothing, got no object at Nothing");
    EXPECT_EQ(r.failedLine(), 2);
    // The failed line is not counted, only the click that completed.
    EXPECT_EQ(r.linesRun(), 1);
    EXPECT_EQ(engine::Application::exitCode(), 1);
}

TEST_F(ScriptRunnerTest, KeysHoldForTheirTimeAndTapsGiveOneFrameWithBothEdges) {
    // 60 frames a second: a hold of 0.5 s is 30 frames, a tap one frame.
    auto& r = Run("hold Space 0.5\nkey tap Space\nkey down Space\nwait-frames 4\nkey up Space\n");
    EXPECT_TRUE(r.finished());
    // The last term is the frame of key down plus the four waited frames; key up comes in the next
    // frame, which no longer counts as held. Together 36.
    EXPECT_EQ(probe->heldFrames, 30 + 1 + 5);
    EXPECT_EQ(probe->downs, 3);
    EXPECT_EQ(probe->ups, 3);
    EXPECT_EQ(engine::Application::exitCode(), 0);
}

TEST_F(ScriptRunnerTest, LogChecksSeeOnlyLinesSinceThePreviousCheck) {
    // The first call finds the probe by its tag, the second by its object name.
    auto& r = Run("call Prober CountUp\nexpect log \"counted 1\"\ncall Probe CountUp\n"
                  "expect log \"counted 2\"\nexpect log \"counted 2\"\n");
    EXPECT_EQ(probe->counted, 2);
    EXPECT_EQ(r.failedLine(), 5);  // the line was seen by the check before
    EXPECT_NE(r.failure().find("got no log line since the last check"), std::string::npos) << r.failure();
}

TEST_F(ScriptRunnerTest, CallsConvertTheirArgumentOrSayWhatTheOperationTakes) {
    auto& r = Run("call KeyProbe CountBy 3\ncall Probe CountBy 2.5\n");
    EXPECT_EQ(probe->counted, 3);
    // The message repeats the target as the script wrote it, Probe, but names the operation by its
    // component type, KeyProbe.
    EXPECT_EQ(r.failure(),
              "t.rbs:2: expected to call Probe CountBy 2.5, got KeyProbe.CountBy takes a whole number, not '2.5'");
}

TEST_F(ScriptRunnerTest, UntilWaitsForItsConditionOrFailsAfterItsTimeout) {
    auto& r = Run("pointer-down Canvas/Front\nuntil pref never 1 0.5\n");
    EXPECT_EQ(r.failure(), "t.rbs:2: expected pref never 1 within 0.5 s, got pref never absent");
    // The first frame, the press, 0.5 s of frames = 30, and the frame that exceeded it.
    EXPECT_EQ(engine.frames(), 1 + 1 + 30 + 1);
}

TEST_F(ScriptRunnerTest, ARecordingReadsBackTheSameInputFrameByFrame) {
    // The process id keeps test processes running at the same time from writing to one file.
    const auto path =
        std::filesystem::temp_directory_path() / ("rb_recording_" + std::to_string(::getpid()) + ".jsonl");
    std::vector<engine::InputState::Pending> seen;
    {
        engine::RecordingHeader h;
        h.scene = "Test";
        h.seed = 7;
        engine::InputRecorder recorder(path.string(), h, [] { return std::string("00"); });
        std::string error;
        ASSERT_TRUE(recorder.Open(error)) << error;
        engine.AddSystem(recorder, engine::ScriptRunner::kOrder + 1);
        engine::FrameLoop::SetTap(&recorder);
        // Odd input straight from a source: a key pressed and released within one frame, a touch, tilt.
        driver.SetInputScript([&](std::int64_t frame, engine::InputState& in) {
            if (frame == 2) {
                // Pressed and released before the frame is taken: the key ends up not held, yet
                // both its edges must survive the recording.
                in.SetKey(engine::KeyCode::Space, true);
                in.SetKey(engine::KeyCode::Space, false);
                in.AddPointerEvent({0, Vector2(10.5f, 20.25f), engine::PointerPhase::Down});
                in.SetAcceleration(engine::Vector3(0.1f, 0.2f, -0.97f));
            }
            if (frame == 3) in.AddPointerEvent({0, Vector2(11, 21), engine::PointerPhase::Up});
            // Taken after this frame's events were added, so seen[i] is what the recorder should
            // have written for frame i.
            seen.push_back(in.PendingFrame());
        });
        driver.RunFrames(4);
        recorder.Finish(4, "00");
        // The tap points at a local recorder, so it is cleared before the block ends and destroys
        // it.
        engine::FrameLoop::SetTap(nullptr);
    }
    engine::Recording rec;
    std::string error;
    ASSERT_TRUE(engine::Recording::Load(path.string(), rec, error)) << error;
    // Everything needed is in rec by now, so a failing check further down leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(rec.frames.size(), 4u);
    EXPECT_EQ(rec.header.seed, 7u);
    EXPECT_EQ(rec.finalHash, "00");
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& a = rec.frames[i].input;
        const auto& b = seen[i];
        EXPECT_EQ(a.held, b.held) << i;
        EXPECT_EQ(a.down, b.down) << i;
        EXPECT_EQ(a.up, b.up) << i;
        // Must stop the test on a mismatch, because the loop below indexes both lists by the
        // length of the first.
        ASSERT_EQ(a.pointers.size(), b.pointers.size()) << i;
        for (std::size_t k = 0; k < a.pointers.size(); ++k) {
            EXPECT_EQ(a.pointers[k].position.x, b.pointers[k].position.x);
            EXPECT_EQ(a.pointers[k].phase, b.pointers[k].phase);
        }
        // Compares only whether a tilt was present, not its values; the script sets one in frame 2
        // alone.
        EXPECT_EQ(a.acceleration.has_value(), b.acceleration.has_value()) << i;
        // Exact comparison: the time step has to come back from the file without rounding.
        EXPECT_EQ(rec.frames[i].dt, 1.0 / 60.0);
    }
    // The driver numbers frames from 1, so the input given in frame 2 is at index 1.
    EXPECT_TRUE(rec.frames[1].input.down[static_cast<std::size_t>(engine::KeyCode::Space)]);
    EXPECT_TRUE(rec.frames[1].input.up[static_cast<std::size_t>(engine::KeyCode::Space)]);
}

}  // namespace
