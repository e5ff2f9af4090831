// The autopilot drives a level through the controller's pedals and wheel to the finish, steers
// round obstacles where the road leaves room (and out of a sliding block's travel), pushes through
// (and says where) where it does not,
// and backs up when something it cannot pass holds it.

#include "LevelFixture.h"

#include "game/level/Autopilot.h"
#include "game/props/Props.h"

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

// A crate tagged as an obstacle, loose (it can be pushed), standing on the strip.
GameObject* Crate(float x, float z) {
    GameObject* crate = GameObject::Create("Crate");
    crate->transform().SetPosition(Vector3(x, 0.5f, z));
    crate->SetTag("Accident");
    crate->AddComponent<engine::BoxCollider>()->size = Vector3(1, 1, 1);
    crate->AddComponent<engine::Rigidbody>()->mass = 30.0f;
    return crate;
}

TEST(Autopilot, PassesCratesWhereTheRoadLeavesRoom) {
    LevelWorld w;
    Layout l;
    l.finishZ = 160.0f;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    // One crate right of the middle, then a pair left of it: a line weaves between them.
    Crate(0.8f, 45.0f);
    Crate(-0.9f, 90.0f);
    Crate(-1.9f, 91.2f);
    gm->EnableAutopilot(true);
    w.driver().RunUntil([&] { return gm->gameState != GS::playing; }, 90 * 60);
    EXPECT_EQ(gm->gameState, GS::won);
    EXPECT_EQ(GameManager::hitCount, 0);
    EXPECT_TRUE(gm->autopilot->blockedAt().empty());
}

TEST(Autopilot, KeepsOutOfASlidingBlocksWholeTravel) {
    LevelWorld w;
    Layout l;
    l.finishZ = 120.0f;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    // A kinematic block sweeping quickly to and fro over the right of the road and across the
    // middle: the autopilot keeps out of its whole travel, whenever it gets there.
    GameObject* slider = GameObject::Create("Slider");
    slider->transform().SetPosition(Vector3(2.2f, 0.0f, 50.0f));
    slider->SetTag("Accident");
    auto* box = slider->AddComponent<engine::BoxCollider>();
    box->size = Vector3(2.4f, 1.2f, 1.2f);
    box->center = Vector3(0, 0.6f, 0);
    auto* rb = slider->AddComponent<engine::Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    auto* mover = slider->AddComponent<MovableObject>();
    mover->direction = Vector3(1, 0, 0);
    mover->autoMode = MovableObject::AutoMovement::Sine;
    mover->autoAmplitude = 1.3f;
    mover->autoFrequency = 0.5f;
    mover->min = -1.3f;
    mover->max = 1.3f;
    gm->EnableAutopilot(true);
    w.driver().RunUntil([&] { return gm->gameState != GS::playing; }, 90 * 60);
    EXPECT_EQ(gm->gameState, GS::won);
    EXPECT_EQ(GameManager::hitCount, 0);
    EXPECT_TRUE(gm->autopilot->blockedAt().empty());
}

TEST(Autopilot, PushesThroughWhereNoLineIsClearAndSaysWhere) {
    LevelWorld w;
    Layout l;
    l.finishZ = 120.0f;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    // A row of crates across the whole road: no careful line gets past without touching one.
    for (float x = -2.4f; x <= 2.45f; x += 1.2f) Crate(x, 50.0f);
    gm->EnableAutopilot(true);
    w.driver().RunUntil([&] { return gm->gameState != GS::playing; }, 120 * 60);
    EXPECT_EQ(gm->gameState, GS::won);
    EXPECT_GE(GameManager::hitCount, 1);
    // The row first; the crates it pushes ahead may close the way once more further on.
    ASSERT_GE(gm->autopilot->blockedAt().size(), 1u);
    EXPECT_NEAR(gm->autopilot->blockedAt().front(), 45.0f, 10.0f);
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
