// The scripted input source on the headless driver's clock.
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/HeadlessDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

/// Records, per frame, what the game would read.
class Reader : public Component {
public:
    void Update() override {
        gas.push_back(Input::GetKey(KeyCode::UpArrow));
        if (Input::GetKeyDown(KeyCode::Space)) spaceDowns.push_back(Time::frameCount());
        steer.push_back(Input::GetAxis("Horizontal"));
        tilt.push_back(Input::acceleration().x);
        for (const PointerEvent& e : Input::pointerEvents()) pointer.push_back(e);
    }
    std::vector<bool> gas;
    std::vector<std::int64_t> spaceDowns;
    std::vector<float> steer, tilt;
    std::vector<PointerEvent> pointer;
};

}  // namespace

TEST(ScriptedInput, KeysPadTiltAndTouchesFollowTheClock) {
    Engine engine;
    HeadlessDriver driver(engine, 0.1);  // frames at t = 0.1, 0.2, …
    auto* r = GameObject::Create("reader")->AddComponent<Reader>();
    ScriptedInput script;
    script.Hold(KeyCode::UpArrow, 0.25, 0.45)
        .Tap(KeyCode::Space, 0.3)
        .Pad(PadAxis::LeftX, 1.0f, 0.5, 0.7)
        .Tilt({0.3f, 0, -0.95f}, 0.75)
        .Drag(2, {0, 0}, {100, 0}, 0.2, 0.4);
    driver.SetInputScript(script);
    driver.RunFrames(9);
    // Start runs in frame 1 before the first Update, so all nine frames are seen.
    ASSERT_EQ(r->gas.size(), 9u);
    EXPECT_EQ(r->gas, (std::vector<bool>{false, false, true, true, false, false, false, false, false}));
    EXPECT_EQ(r->spaceDowns, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(r->steer[4], 1.0f);          // t = 0.5: the stick
    EXPECT_EQ(r->steer[7], 0.0f);          // released at 0.7
    EXPECT_NEAR(r->tilt[7], 0.3f, 1e-6f);  // the sensor from 0.75
    EXPECT_EQ(r->tilt[6], 0.0f);
    ASSERT_EQ(r->pointer.size(), 3u);
    EXPECT_EQ(r->pointer[0].phase, PointerPhase::Down);
    EXPECT_EQ(r->pointer[1].phase, PointerPhase::Move);
    EXPECT_NEAR(r->pointer[1].position.x, 50.0f, 1e-3f);
    EXPECT_EQ(r->pointer[2].phase, PointerPhase::Up);
    EXPECT_EQ(r->pointer[2].position, Vector2(100, 0));
    EXPECT_EQ(r->pointer[2].id, 2);
}
