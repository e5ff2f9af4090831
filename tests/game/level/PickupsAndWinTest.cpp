// What happens to the car on its way (coins, accidents, kill zones, the finish) and the win
// sequence that turns accidents and coins into stars, score and the coin reward.

#include "LevelFixture.h"

#include "engine/physics/Collision.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace game::testing {
namespace {

using GS = GameManager::GameState;
using CarField = ProgressKeys::CarField;
using engine::Time;

int Condition() { return SavedProgress::GetCarInt(1, CarField::Duration); }
std::string TextOf(engine::GameObject* go) { return go->GetComponent<engine::Text>()->text; }

// The car drives into the things on its strip with the gas held.
GameManager* Drive(LevelWorld& w, const Layout& layout, double seconds) {
    w.SetLevel(1, layout);
    GameManager* gm = w.Play(1);
    gm->GasDown();
    w.RealSeconds(seconds);
    return gm;
}

TEST(Pickups, CoinsCountOnceAndTheCounterFollows) {
    LevelWorld w;
    Layout l;
    l.coinZ = {8.0f, 14.0f};
    l.finishZ = -1;
    GameManager* gm = Drive(w, l, 8.0);
    EXPECT_EQ(GameManager::inLevelCoin, 2);
    EXPECT_EQ(gm->coinText->text, "2");
    EXPECT_EQ(GameManager::hitCount, 0);
}

// A body of two colliders (chassis and cabin) meets each obstacle, coin or kill zone with both:
// it is still one contact.
TEST(Pickups, AccidentCostsConditionOncePerContact) {
    LevelWorld w;
    Layout l;
    l.accidentZ = {10.0f};
    l.finishZ = -1;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    gm->GasDown();
    w.driver().RunUntil([] { return GameManager::hitCount > 0; }, 600);
    // Take the obstacle away, so the car does not roll back into it for a second collision.
    engine::Destroy(GameObject::Find("Level/Obstacle"));
    w.RealSeconds(2.0);
    EXPECT_EQ(GameManager::hitCount, 1);
    EXPECT_EQ(Condition(), 97);
    EXPECT_FLOAT_EQ(gm->inGameDamageBar->localScale().x, 0.97f);
}

TEST(Pickups, EventsOfOneObjectInOneContactCountOnce) {
    LevelWorld w;
    Layout l;
    l.finishZ = -1;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    auto* logic = gm->car->GetComponent<GameLogic>();
    GameObject* rock = GameObject::Create("Rock");
    rock->SetTag("Accident");
    auto* rockCollider = rock->AddComponent<engine::BoxCollider>();
    engine::Collision hit;
    hit.gameObject = rock;
    hit.collider = rockCollider;
    logic->OnCollisionEnter(hit);  // chassis
    logic->OnCollisionEnter(hit);  // cabin, same step
    EXPECT_EQ(GameManager::hitCount, 1);
    w.Seconds(1.0);
    logic->OnCollisionEnter(hit);  // a new collision, however slow
    EXPECT_EQ(GameManager::hitCount, 2);
    EXPECT_EQ(Condition(), 94);
}

TEST(Pickups, ConditionBelowZeroLastsOnlyTheFrame) {
    LevelWorld w;
    Layout l;
    l.finishZ = -1;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    SavedProgress::SetCarInt(1, CarField::Duration, 2);
    gm->car->GetComponent<GameLogic>()->UpdateDamage();
    EXPECT_EQ(Condition(), -1);
    EXPECT_FLOAT_EQ(gm->inGameDamageBar->localScale().x, 0.0f);
    w.Frames(1);
    EXPECT_EQ(Condition(), 0);
}

TEST(Pickups, KillZoneCostsFiveAndLoses) {
    LevelWorld w;
    Layout l;
    l.killZ = 10.0f;
    l.finishZ = -1;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    gm->GasDown();
    w.driver().RunUntil([&] { return gm->gameState == GS::lost; }, 2000);
    EXPECT_EQ(gm->gameState, GS::lost);
    EXPECT_EQ(Condition(), 95);
    EXPECT_EQ(LevelWorld::Pending(), "Game");  // enough fuel and condition: straight back in
}

TEST(Pickups, CoinCounterChangesAfterAFifthOfARealSecond) {
    LevelWorld w;
    Layout l;
    l.finishZ = -1;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    auto* logic = gm->car->GetComponent<GameLogic>();
    GameObject* coin = GameObject::Create("Coin");
    coin->SetTag("Coin");
    auto* trigger = coin->AddComponent<engine::BoxCollider>();
    gm->PauseButton();  // the world at 1/100 speed
    logic->OnTriggerEnter(*trigger);
    EXPECT_EQ(GameManager::inLevelCoin, 1);
    EXPECT_EQ(coin->tag(), "Untagged");
    EXPECT_FALSE(trigger->enabled);  // its work is done: the car drives on through it unnoticed
    w.RealSeconds(0.15);
    EXPECT_EQ(gm->coinText->text, "0");
    w.RealSeconds(0.1);
    EXPECT_EQ(gm->coinText->text, "1");
    logic->OnTriggerEnter(*trigger);  // taken already
    EXPECT_EQ(GameManager::inLevelCoin, 1);
}

TEST(Win, TwoFinishTriggersGiveOneWin) {
    LevelWorld w;
    Layout l;
    l.finishZ = 12.0f;
    l.secondFinish = true;
    l.coinZ = {6.0f};
    GameManager* gm = Drive(w, l, 6.0);
    EXPECT_EQ(gm->gameState, GS::won);
    EXPECT_TRUE(gm->winMenu->activeSelf());
    w.RealSeconds(3.0);
    EXPECT_TRUE(gm->rightMenus_w->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.001f);
    // 100 first-run coins + 1 picked up + 100 for three stars, paid once.
    EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Coin), 201);
    EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Level(2)), 1);
    EXPECT_EQ(TextOf(&gm->totalCoinText->gameObject()), "TOTAL COIN :201");
    // The win pressed the brake and let go of the gas: the car stops and burns no more fuel.
    EXPECT_TRUE(gm->inputScript->brakePressed);
    EXPECT_FALSE(gm->dripOil);
}

TEST(Win, PanelBuildsUpPhaseByPhase) {
    LevelWorld w;
    w.SetLevel(1, Layout{});
    GameManager* gm = w.Play(1);
    gm->WinGame();
    EXPECT_TRUE(gm->winMenu->activeSelf());
    EXPECT_FALSE(gm->success_w->activeSelf());
    EXPECT_FALSE(gm->hudMenu->activeSelf());
    // Each phase comes 0.3 s after the one before (within a frame).
    w.Seconds(0.34);
    EXPECT_TRUE(gm->success_w->activeSelf());
    EXPECT_FALSE(gm->star_w->activeSelf());
    w.Seconds(0.32);
    EXPECT_TRUE(gm->star_w->activeSelf());
    EXPECT_FALSE(gm->coin_w->activeSelf());
    w.Seconds(0.32);
    EXPECT_TRUE(gm->coinText_w->activeSelf());
    EXPECT_FALSE(gm->score_w->activeSelf());
    w.Seconds(0.32);
    EXPECT_TRUE(gm->scoreText_w->activeSelf());
    EXPECT_FALSE(gm->rightMenus_w->activeSelf());
    w.RealSeconds(1.0);
    EXPECT_FALSE(gm->sendToProfile_w->activeSelf());  // offline
    EXPECT_TRUE(gm->rightMenus_w->activeSelf());
}

// Stars, bonus, reward and score by accidents, with 7 coins, in the main and second series.
TEST(Win, StarsScoreAndRewardByAccidents) {
    struct Case {
        int level, hits, stars, bonus, score;
    } cases[] = {
        {5, 0, 3, 100, 4700}, {5, 1, 2, 50, 3700}, {5, 2, 1, 25, 2700}, {5, 3, 0, 0, 2200},    {5, 4, 0, 0, 1700},
        {5, 5, 0, 0, 1200},   {5, 6, 0, 0, 0},     {5, 9, 0, 0, 0},     {50, 0, 3, 100, 4700},  // the bonus goes up to
                                                                                                // level 50
        {55, 0, 3, 0, 4700},                                                                    // and not beyond
    };
    static const char* kPictures[] = {"Hud/nostar", "Hud/1star", "Hud/2star", "Hud/3star"};
    for (const Case& c : cases) {
        LevelWorld w;
        w.SetLevel(c.level, Layout{});
        GameManager* gm = w.Play(c.level);
        GameManager::inLevelCoin = 7;
        GameManager::hitCount = c.hits;
        const int before = PlayerPrefs::GetInt(ProgressKeys::Coin);
        gm->WinGame();
        w.RealSeconds(3.0);
        EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Star(c.level)), c.stars) << c.level << "/" << c.hits;
        EXPECT_EQ(gm->starCoin, c.bonus) << c.level << "/" << c.hits;
        EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Coin), before + 7 + c.bonus) << c.level << "/" << c.hits;
        EXPECT_EQ(TextOf(gm->coinText_w), std::to_string(7 + c.bonus));
        EXPECT_EQ(TextOf(gm->scoreText_w), std::to_string(c.score)) << c.level << "/" << c.hits;
        auto picture = engine::Resources::TryLoad<engine::Sprite>(kPictures[c.stars]);
        EXPECT_EQ(gm->star_w->GetComponent<engine::Image>()->sprite, picture);
        EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Level(c.level + 1)), 1);
    }
}

TEST(Win, AWorseWinKeepsTheBetterStars) {
    LevelWorld w;
    w.SetLevel(9, Layout{});
    PlayerPrefs::SetInt(ProgressKeys::Star(9), 3);
    GameManager* gm = w.Play(9);
    GameManager::hitCount = 2;
    gm->WinGame();
    w.RealSeconds(3.0);
    EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Star(9)), 3);
    EXPECT_EQ(gm->starCoin, 25);  // the reward is this win's
    // A better win raises them.
    PlayerPrefs::SetInt(ProgressKeys::Star(9), 1);
    gm = w.Play(9);
    gm->WinGame();
    w.RealSeconds(3.0);
    EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Star(9)), 3);
}

TEST(Win, StrandingNeverLosesBehindTheWinPanel) {
    LevelWorld w;
    Layout l;
    l.pads = {false, true, false, true};
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    LevelWorld::Pin(*gm);
    w.Seconds(1.0);
    gm->stuckTime = 3.9f;
    gm->WinGame();
    w.RealSeconds(1.0);
    EXPECT_EQ(gm->gameState, GS::won);
    EXPECT_TRUE(gm->lostGameCheck);
}

}  // namespace
}  // namespace game::testing
