// The notice overlay: one notice at a time, each for its own time, over every scene, in a box
// that fits the screen.
#include "game/ads/TipMessage.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

TEST(TipMessage, ShowsOneNoticeAtATimeForItsOwnTime) {
    engine::Engine engine;
    engine::InstallUi(engine);
    engine::HeadlessDriver driver(engine, 0.1);
    engine::SceneManager::RegisterScene("TipA", [] {});
    engine::SceneManager::RegisterScene("TipB", [] {});
    engine::SceneManager::LoadScene("TipA");
    driver.RunFrame();

    game::TipMessage* tip = game::TipMessage::Intance();
    EXPECT_EQ(game::TipMessage::Intance(), tip);
    ASSERT_NE(engine::GameObject::Find("TipCanvas"), nullptr);
    const engine::Text* text = tip->tipText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->gameObject().name(), "tip");
    EXPECT_FALSE(tip->isShowing());

    tip->Tip("请先购买该车辆!", 2.0f);
    EXPECT_TRUE(tip->isShowing());
    ASSERT_NE(engine::GameObject::Find("TipCanvas/TipBox"), nullptr) << "the notice's box shows with it";
    driver.RunSeconds(1.0);
    tip->Tip("second", 5.0f);  // ignored while the first shows
    EXPECT_EQ(text->text, "请先购买该车辆!");
    engine::SceneManager::LoadScene("TipB");  // the overlay stays over the next scene
    driver.RunSeconds(1.2);
    EXPECT_FALSE(tip->isShowing());

    tip->Tip("third", 3.0f);
    EXPECT_EQ(text->text, "third");
    driver.RunSeconds(2.8);
    EXPECT_TRUE(tip->isShowing()) << "a new notice shows for its own time";
    driver.RunSeconds(0.4);
    EXPECT_FALSE(tip->isShowing());
    EXPECT_EQ(engine::GameObject::Find("TipCanvas/tip"), nullptr);  // hidden, not found when inactive
    EXPECT_EQ(engine::GameObject::Find("TipCanvas/TipBox"), nullptr);
}

// The notice sits in a padded box that fits its text and stays inside the screen with a margin,
// on a wide, a small, a tall and an ultra-wide screen; a long notice wraps instead of running off.
TEST(TipMessage, NoticeBoxStaysInsideTheScreen) {
    const std::string saveNotice =
        "Progress cannot be saved: database or disk is full, no space left on device (see the log)";
    struct Case {
        engine::Vector2 canvas;
        std::string text;
        int lines;  // 0: two lines or more
    };
    const Case cases[] = {
        {{1920, 1080}, "请先购买该车辆!", 1}, {{1280, 720}, "请先购买该车辆!", 1}, {{720, 1280}, "请先购买该车辆!", 1},
        {{1920, 1080}, saveNotice, 0},        {{1280, 720}, saveNotice, 0},        {{720, 1280}, saveNotice, 0},
        {{2560, 1080}, saveNotice, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.x << "x" << c.canvas.y << " " << c.text);
        const game::TipMessage::Layout l = game::TipMessage::Fit(c.text, c.canvas);
        const float margin = std::min(c.canvas.x, c.canvas.y) * 0.02f;
        EXPECT_LE(std::abs(l.boxCentre.x) + l.boxSize.x / 2, c.canvas.x / 2 - margin);
        EXPECT_LE(std::abs(l.boxCentre.y) + l.boxSize.y / 2, c.canvas.y / 2 - margin);
        EXPECT_GT(l.boxCentre.y, 0.0f) << "above the middle of the screen";
        // Padding round the text on every side.
        EXPECT_LT(l.textSize.x, c.canvas.x);
        EXPECT_GE(l.boxSize.y, static_cast<float>(l.fontSize * l.lines) * 1.2f);
        EXPECT_GE(l.fontSize, l.minFontSize);
        EXPECT_GE(l.fontSize, 16) << "readable";
        if (c.lines == 1) {
            EXPECT_EQ(l.lines, 1);
            EXPECT_EQ(l.fontSize, l.maxFontSize);
            EXPECT_LT(l.boxSize.x, c.canvas.x * 0.6f) << "a short notice gets a short box";
        } else {
            EXPECT_GE(l.lines, 2);
        }
    }
}

}  // namespace
