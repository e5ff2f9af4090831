// The Showcase canvas headless: the button adds a coin to the label, the slider sets the master
// volume, the wheel turns only while dragged and stays held after a press without a drag.
#include "game/showcase/ShowcaseCanvas.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace game {
namespace {

using engine::PointerEvent;
using engine::PointerPhase;
using engine::Vector2;

class ShowcaseCanvasTest : public ::testing::Test {
protected:
    ShowcaseCanvasTest() {
        engine::CommandLine::SetDev(true);
        driver.SetInputScript([this](std::int64_t, engine::InputState& in) {
            in.SetScreenSize(1920, 1080);  // canvas scale 1: screen pixels are reference pixels
            for (const PointerEvent& e : pending) in.AddPointerEvent(e);
            pending.clear();
        });
        root = BuildShowcaseCanvas();
        driver.RunFrames(2);
    }
    ~ShowcaseCanvasTest() override {
        engine::CommandLine::SetDev(false);
        engine::AudioListener::volume = 1.0f;
    }
    engine::Transform& Find(const char* path) {
        engine::Transform* t = root->transform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return *t;
    }
    Vector2 ScreenOf(const char* path) {
        const engine::Vector3 p = Find(path).position();
        return {p.x, p.y};
    }
    void Pointer(PointerPhase phase, Vector2 p) {
        pending.push_back({-1, p, phase});
        driver.RunFrame();
    }
    float WheelAngle() { return Find("Wheel").localEulerAngles().z; }

    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
    std::vector<PointerEvent> pending;
    engine::GameObject* root = nullptr;
};

TEST_F(ShowcaseCanvasTest, TheButtonAddsACoinToTheLabel) {
    auto* coins = Find("Panel/Coins").gameObject().GetComponent<engine::Text>();
    EXPECT_EQ(coins->text, "金币 0");
    engine::LogCapture log;
    // The button's pivot is its bottom-left corner; press inside it.
    const Vector2 button = ScreenOf("AddCoin") + Vector2(100, 50);
    for (int i = 0; i < 2; ++i) {
        Pointer(PointerPhase::Down, button);
        Pointer(PointerPhase::Up, button);
    }
    EXPECT_EQ(coins->text, "金币 2");
    EXPECT_EQ(log.Count("Showcase: coins 2"), 1u);
}

TEST_F(ShowcaseCanvasTest, TheSliderSetsTheMasterVolume) {
    auto* slider = Find("Volume").gameObject().GetComponent<engine::Slider>();
    EXPECT_EQ(slider->value(), 1.0f);
    // The handle runs 22 px in from each end of the 640 px track.
    const Vector2 centre = ScreenOf("Volume") + Vector2(0, 22);
    Pointer(PointerPhase::Down, centre);
    Pointer(PointerPhase::Up, centre);
    EXPECT_NEAR(slider->value(), 0.5f, 0.01f);
    EXPECT_NEAR(engine::AudioListener::volume, 0.5f, 0.01f);
    EXPECT_EQ(Find("Volume/Label").gameObject().GetComponent<engine::Text>()->text, "Volume 50%");
}

TEST_F(ShowcaseCanvasTest, TheWheelTurnsOnlyWhileDraggedAndAPressAloneKeepsItHeld) {
    const Vector2 c = ScreenOf("Wheel");
    auto* group = Find("Wheel").gameObject().GetComponent<engine::CanvasGroup>();
    EXPECT_LT(group->alpha, 1.0f);

    Pointer(PointerPhase::Down, c + Vector2(0, 150));
    Pointer(PointerPhase::Up, c + Vector2(0, 150));
    driver.RunFrame();
    EXPECT_EQ(group->alpha, 1.0f) << "a press without a drag leaves the wheel held";
    EXPECT_NEAR(WheelAngle(), 0.0f, 1e-3f);

    // A quarter turn clockwise around the centre, in small steps.
    Pointer(PointerPhase::Down, c + Vector2(0, 150));
    for (int deg = 80; deg >= 0; deg -= 10) {
        const float r = static_cast<float>(deg) * engine::Mathf::Deg2Rad;
        Pointer(PointerPhase::Move, c + Vector2(150 * std::cos(r), 150 * std::sin(r)));
    }
    // A clockwise turn shows as a negative rotation about z.
    EXPECT_NEAR(WheelAngle(), 270.0f, 0.5f);
    Pointer(PointerPhase::Up, c + Vector2(150, 0));
    driver.RunFrame();
    EXPECT_LT(group->alpha, 1.0f) << "the end of the drag lets go";
    EXPECT_NEAR(WheelAngle(), 270.0f, 0.5f) << "the wheel stays where it was turned";
}

}  // namespace
}  // namespace game
