// The notice overlay: one notice at a time, each for its own time, over every scene.
#include "game/ads/TipMessage.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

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
}

}  // namespace
