// The autopilot drives a level through the controller's pedals and wheel to the finish, and
// backs up when something it cannot pass holds it.

#include "LevelFixture.h"

#include "game/level/Autopilot.h"

namespace game::testing {
namespace {

using GS = GameManager::GameState;

TEST(Autopilot, DrivesToTheFinishLikeAPlayer) {
    LevelWorld w;
    Layout l;
    l.finishZ = 150.0f;
    l.coinZ = {40.0f, 90.0f};
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    gm->EnableAutopilot(true);
    w.driver().RunUntil([&] { return gm->gameState != GS::playing; }, 60 * 60);
    EXPECT_EQ(gm->gameState, GS::won);
    EXPECT_EQ(GameManager::inLevelCoin, 2);
    EXPECT_LT(PlayerPrefs::GetInt(ProgressKeys::Oil), 100);  // it held the gas pedal: fuel burnt
    EXPECT_EQ(gm->autopilot->backUps(), 0);
    EXPECT_NEAR(gm->autopilot->road().finishDistance, 150.0f, 1.0f);
}

TEST(Autopilot, BacksUpWhenStuckAndHandsBackThePedals) {
    LevelWorld w;
    Layout l;
    l.finishZ = 150.0f;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    // A wall across the whole road: it can only push, stall, back up and try again.
    GameObject* wall = GameObject::Create("Wall");
    wall->transform().SetPosition(Vector3(0, 1.5f, 25));
    wall->AddComponent<engine::BoxCollider>()->size = Vector3(40, 3, 1);
    gm->EnableAutopilot(true);
    w.RealSeconds(20.0);
    EXPECT_GE(gm->autopilot->backUps(), 1);
    EXPECT_EQ(gm->gameState, GS::playing);
    gm->EnableAutopilot(false);
    EXPECT_FALSE(gm->inputScript->gasPressed);
    EXPECT_FALSE(gm->inputScript->brakePressed);
}

}  // namespace
}  // namespace game::testing
