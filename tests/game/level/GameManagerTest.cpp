// The level controller: set-up, the states and buttons, the continue check, next level at the
// ends of the series, stranding, fuel burning, developer keys, cameras and the level title.

#include "LevelFixture.h"

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

#include <cmath>

namespace game::testing {
namespace {

using GS = GameManager::GameState;
using engine::Time;
using CarField = ProgressKeys::CarField;

int Oil() { return PlayerPrefs::GetInt(ProgressKeys::Oil); }

TEST(GameManager, SetUpBuildsLevelCarAndStartsPlaying) {
    LevelWorld w;
    w.SetLevel(3, Layout{});
    PlayerPrefs::SetInt(ProgressKeys::Control, 2);
    GameManager* gm = w.Play(3);
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->level, nullptr);
    ASSERT_NE(gm->car, nullptr);
    EXPECT_EQ(gm->gameState, GS::playing);
    EXPECT_EQ(gm->chosenCar, 1);
    EXPECT_EQ(gm->chosenControl, 2);
    EXPECT_EQ(gm->inputScript, gm->car->GetComponent<CarInput>());
    EXPECT_NE(gm->carController, nullptr);
    EXPECT_NE(gm->wheel_rr, nullptr);
    EXPECT_EQ(gm->reverses.size(), 2u);
    EXPECT_EQ(gm->brakes.size(), 4u);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    // Only layout 2 shows, with its wheel as the steering wheel; the HUD shows, the panels not.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gm->control[static_cast<size_t>(i)]->activeSelf(), i == 1) << i;
    EXPECT_EQ(gm->steeringWheel, gm->wheel2);
    EXPECT_TRUE(gm->hudMenu->activeSelf());
    EXPECT_FALSE(gm->winMenu->activeSelf());
    EXPECT_FALSE(gm->pauseMenu->activeSelf());
    EXPECT_FALSE(gm->adImage->activeSelf());
    // The camera follows the car; the on-car rigs are hidden.
    EXPECT_EQ(gm->camera1->GetComponent<CamSmoothFollow>()->target, &gm->car->transform());
    EXPECT_FALSE(gm->camera2->activeSelf());
    EXPECT_FALSE(gm->camera3->activeSelf());
    // First start of a level: the default wheel settings are written.
    EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::CustomControls), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(ProgressKeys::Sensitivity), 300.0f);
    EXPECT_FLOAT_EQ(gm->maxAngle, 300.0f);
}

TEST(GameManager, LevelTitleShowsBigThenSmall) {
    LevelWorld w;
    w.SetLevel(12, Layout{});
    w.SetLevel(53, Layout{});
    GameManager* gm = w.Play(12);
    EXPECT_EQ(gm->levelInfo1Big->text, "任务 12");
    EXPECT_FALSE(gm->levelInfo2Small->gameObject().activeSelf());
    w.Seconds(1.2);
    EXPECT_TRUE(gm->levelInfo2Small->gameObject().activeSelf());
    EXPECT_LT(gm->levelInfo1Big->color.a, 1.0f);
    w.Seconds(1.0);
    EXPECT_FALSE(gm->levelInfo1Big->gameObject().activeSelf());

    gm = w.Play(53);
    EXPECT_EQ(gm->levelInfo2Small->text, "教程 3");
    // Levels 51 to 60 stand at their own placement.
    EXPECT_NEAR(gm->level->transform().position().x, 3000.0f, 1e-3f);
}

TEST(GameManager, PauseAndResume) {
    LevelWorld w;
    w.SetLevel(1, Layout{});
    GameManager* gm = w.Play(1);
    gm->PauseButton();
    EXPECT_EQ(gm->gameState, GS::paused);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.01f);
    EXPECT_TRUE(gm->pauseMenu->activeSelf());
    EXPECT_FALSE(gm->hudMenu->activeSelf());
    EXPECT_FALSE(gm->currentControl->activeSelf());
    // A layout changed while paused takes effect on resume.
    PlayerPrefs::SetInt(ProgressKeys::Control, 3);
    gm->ResumeButton();
    EXPECT_EQ(gm->gameState, GS::playing);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(gm->chosenControl, 3);
    EXPECT_TRUE(gm->control[2]->activeSelf());
    EXPECT_FALSE(gm->wheel1->enabled);
}

TEST(GameManager, EscapeAndFocusLossPause) {
    LevelWorld w;
    w.SetLevel(1, Layout{});
    GameManager* gm = w.Play(1);
    w.driver().SetInputScript([](std::int64_t frame, engine::InputState& in) {
        in.SetKey(engine::KeyCode::Escape, frame == 5 || frame == 10);
    });
    w.Frames(6);
    EXPECT_EQ(gm->gameState, GS::paused);
    w.Frames(6);
    EXPECT_EQ(gm->gameState, GS::playing);
    engine::Application::SetFocused(false);
    w.Frames(1);
    engine::Application::SetFocused(true);
    EXPECT_EQ(gm->gameState, GS::paused);
}

// The continue check after a loss: fuel first, then the chosen car's condition.
TEST(GameManager, ContinueCheckAfterALoss) {
    struct Case {
        int oil, condition, chosenCar;
        const char* scene;    // "" = no scene change
        const char* request;  // upgradeType asked of the menu
        bool loadingScreen;
    } cases[] = {
        {10, 10, 1, "Game", "", false},       // enough of both: the level restarts at once
        {9, 100, 1, "Menu", "oil", true},     // too little fuel: refill, with the overlay
        {10, 9, 1, "Menu", "repair", false},  // worn car: repair, without the overlay
        {100, 100, 7, "", "", false},         // an invalid car: no scene change at all
        {0, 0, 2, "Menu", "oil", true},       // fuel is checked before condition
    };
    for (const Case& c : cases) {
        LevelWorld w;
        w.SetLevel(1, Layout{});
        GameManager* gm = w.Play(1);
        PlayerPrefs::SetInt(ProgressKeys::Oil, c.oil);
        PlayerPrefs::SetInt(ProgressKeys::ChosenCar, c.chosenCar);
        if (ProgressKeys::IsCar(c.chosenCar)) SavedProgress::SetCarInt(c.chosenCar, CarField::Duration, c.condition);
        gm->LostGame();
        EXPECT_EQ(LevelWorld::Pending(), c.scene) << c.oil << "/" << c.condition;
        EXPECT_EQ(SceneHandoff::upgradeType, c.request) << c.oil << "/" << c.condition;
        EXPECT_EQ(SceneHandoff::openModalFromGame, std::string(c.request) != "");
        EXPECT_EQ(gm->LoadingScreen->activeSelf(), c.loadingScreen);
        EXPECT_EQ(gm->gameState, GS::lost);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.01f);
        EXPECT_FALSE(gm->winMenu->activeSelf());
        EXPECT_FALSE(gm->loseMenu->activeSelf());
    }
}

TEST(GameManager, NextLevelAtTheEndsOfTheSeries) {
    struct Case {
        int level;
        int next;  // LevelToOpen afterwards
        const char* scene;
    } cases[] = {
        {7, 8, "Game"},
        {50, 50, "Menu"},  // the main series ends: back to the menu, level unchanged
        {60, 1, "Game"},   // after the second series comes level 1 again
    };
    for (const Case& c : cases) {
        LevelWorld w;
        w.SetLevel(c.level, Layout{});
        GameManager* gm = w.Play(c.level);
        PlayerPrefs::DeleteKey(ProgressKeys::Level(1));
        gm->NextLevelButton();
        EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::LevelToOpen), c.next) << c.level;
        EXPECT_EQ(LevelWorld::Pending(), c.scene) << c.level;
        EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Level(1)), c.level == 60 ? 1 : 0) << c.level;
    }
    // With too little fuel the next level is remembered and the menu opens the refill window.
    LevelWorld w;
    w.SetLevel(4, Layout{});
    GameManager* gm = w.Play(4);
    PlayerPrefs::SetInt(ProgressKeys::Oil, 5);
    gm->NextLevelButton();
    EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::LevelToOpen), 5);
    EXPECT_EQ(LevelWorld::Pending(), "Menu");
    EXPECT_EQ(SceneHandoff::upgradeType, "oil");
    EXPECT_FALSE(gm->LoadingScreen->activeSelf());
}

TEST(GameManager, MenuButtonAndInterstitial) {
    LevelWorld w;
    w.SetLevel(1, Layout{});
    GameManager* gm = w.Play(1);
    gm->PauseButton();
    gm->MainMenuButton();
    EXPECT_EQ(LevelWorld::Pending(), "Menu");
    EXPECT_TRUE(gm->LoadingScreen->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

    // The advertising timer stops at 60; the check at 60 acts like the retry button.
    gm = w.Play(1);
    SceneHandoff::adTime = 59.99f;
    w.Seconds(1.0);
    EXPECT_GE(GameManager::adTime, 60.0f);
    EXPECT_LT(GameManager::adTime, 60.1f);
    gm->CheckInterstitial();
    EXPECT_FLOAT_EQ(GameManager::adTime, 0.0f);
    EXPECT_EQ(LevelWorld::Pending(), "Game");
}

// Stranding: both wheels of one axle or one side in the air for 4 s lose the level; a diagonal
// pair never does.
TEST(GameManager, StrandingByWheelsInTheAir) {
    struct Case {
        std::vector<bool> pads;  // ground under FL, FR, RL, RR
        bool lost;
        const char* what;
    } cases[] = {
        {{false, true, false, true}, true, "left side in the air"},
        {{true, true, false, false}, true, "rear axle in the air"},
        {{false, true, true, false}, false, "front-left and rear-right: a diagonal"},
        {{true, false, false, true}, false, "the other diagonal"},
        {{true, true, true, true}, false, "all four on the ground"},
    };
    for (const Case& c : cases) {
        LevelWorld w;
        Layout l;
        l.pads = c.pads;
        l.finishZ = -1;
        w.SetLevel(1, l);
        GameManager* gm = w.Play(1);
        LevelWorld::Pin(*gm);
        const float start = Time::time();
        // Checked after each frame: the loss reloads the scene at the start of the next one.
        w.driver().RunUntil([&] { return gm->gameState == GS::lost; }, 300);
        EXPECT_EQ(gm->gameState == GS::lost, c.lost) << c.what;
        EXPECT_EQ(gm->floatCheck, c.lost) << c.what;
        if (c.lost) {
            EXPECT_NEAR(Time::time() - start, 4.0f, 0.05f) << c.what;
        }
    }
}

TEST(GameManager, StrandingTimerCountsScaledTime) {
    LevelWorld w;
    Layout l;
    l.pads = {false, true, false, true};
    l.finishZ = -1;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    LevelWorld::Pin(*gm);
    w.Seconds(1.0);
    const float before = gm->stuckTime;
    gm->PauseButton();
    w.RealSeconds(4.0);  // 4 s of real time at 1/100 speed
    EXPECT_NEAR(gm->stuckTime - before, 0.04f, 0.01f);
    EXPECT_EQ(gm->gameState, GS::paused);
}

// One unit of fuel burns when the gas goes down, then one per 6 s of held gas; released time
// does not count.
TEST(GameManager, FuelBurnsWithHeldGas) {
    LevelWorld w;
    Layout l;
    l.finishZ = -1;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    LevelWorld::Pin(*gm);
    gm->GasDown();
    w.Frames(1);
    EXPECT_EQ(Oil(), 99);  // at 0 s
    w.Seconds(5.9);
    EXPECT_EQ(Oil(), 99);
    w.Seconds(0.2);
    EXPECT_EQ(Oil(), 98);  // after 6 s
    w.Seconds(6.0);
    EXPECT_EQ(Oil(), 97);  // after 12 s
    EXPECT_FLOAT_EQ(gm->inGameOilBar->localScale().x, 0.97f);
    // Released for a while, then pressed again: the count goes on without burning at once.
    gm->GasUp();
    w.Seconds(10.0);
    gm->GasDown();
    w.Frames(1);
    EXPECT_EQ(Oil(), 97);
    // At 0 the car still drives and the stored fuel never stays below 0.
    PlayerPrefs::SetInt(ProgressKeys::Oil, 0);
    w.Seconds(6.5);
    EXPECT_EQ(Oil(), 0);
    EXPECT_EQ(gm->gameState, GS::playing);
    EXPECT_TRUE(gm->inputScript->gasPressed);
}

TEST(GameManager, DeveloperKeysOnlyWithDev) {
    for (bool dev : {false, true}) {
        LevelWorld w;
        engine::CommandLine::SetDev(dev);
        w.SetLevel(1, Layout{});
        GameManager* gm = w.Play(1);
        w.driver().SetInputScript([](std::int64_t frame, engine::InputState& in) {
            in.SetKey(engine::KeyCode::O, frame == 3);
            in.SetKey(engine::KeyCode::N, frame == 6);
        });
        w.Frames(8);
        EXPECT_EQ(gm->gameState == GS::won, dev);
        EXPECT_EQ(Oil() == 0, dev);
        EXPECT_EQ(PlayerPrefs::GetInt(ProgressKeys::Level(2)) == 1, dev);
        engine::CommandLine::Clear();
    }
}

TEST(GameManager, KeyboardDrivesThroughTheControls) {
    LevelWorld w;
    Layout l;
    l.finishZ = -1;
    w.SetLevel(1, l);
    GameManager* gm = w.Play(1);
    w.driver().SetInputScript([](std::int64_t frame, engine::InputState& in) {
        in.SetKey(engine::KeyCode::W, frame < 200);
        in.SetKey(engine::KeyCode::D, frame >= 100 && frame < 130);
        in.SetKey(engine::KeyCode::C, frame == 150);
    });
    w.Frames(60);
    EXPECT_TRUE(gm->inputScript->gasPressed);
    EXPECT_TRUE(gm->dripOil);
    w.Frames(64);
    EXPECT_NEAR(gm->wheelAngle, gm->maxAngle, 1e-3f);  // full lock after half a second
    EXPECT_NEAR(gm->inputScript->steerInput, 1.0f, 1e-3f);
    w.Frames(30);
    EXPECT_NEAR(gm->wheelAngle, 0.0f, 1e-3f);  // released, the wheel came back
    EXPECT_EQ(gm->chosenCamera, 2);
    w.Frames(50);
    EXPECT_FALSE(gm->inputScript->gasPressed);
    EXPECT_GT(gm->car->transform().position().z, 10.0f);
}

TEST(GameManager, CameraButtonCyclesThreeViews) {
    LevelWorld w;
    w.SetLevel(1, Layout{});
    GameManager* gm = w.Play(1);
    struct View {
        int chosen;
        bool one, two, five;
    } views[] = {{2, false, true, false}, {3, false, false, true}, {1, true, false, false}};
    for (const View& v : views) {
        gm->CameraButton();
        EXPECT_EQ(gm->chosenCamera, v.chosen);
        EXPECT_EQ(gm->camera1->activeSelf(), v.one) << v.chosen;
        EXPECT_EQ(gm->camera2->activeSelf(), v.two) << v.chosen;
        EXPECT_EQ(gm->camera5->activeSelf(), v.five) << v.chosen;
        EXPECT_FALSE(gm->camera3->activeSelf());
        EXPECT_FALSE(gm->camera4->activeSelf());
    }
    gm->chosenCamera = 7;
    gm->CameraButton();
    EXPECT_EQ(gm->chosenCamera, 7);
}

TEST(GameManager, UpgradesBecomeCarSettings) {
    LevelWorld w;
    w.SetLevel(1, Layout{});
    struct Case {
        int level;
        float torque, steer, travel;
    } cases[] = {{0, 2000, 36, 0.22f}, {3, 3000, 45, 0.35f}};
    for (const Case& c : cases) {
        for (CarField f : {CarField::Engine, CarField::Manouvre, CarField::Suspension})
            SavedProgress::SetCarInt(1, f, c.level);
        GameManager* gm = w.Play(1);
        EXPECT_FLOAT_EQ(gm->carController->brakes->maxBrakeTorque, c.torque);
        EXPECT_FLOAT_EQ(gm->carController->steering->maxSteerAngle, c.steer);
        for (auto* wheel : {gm->wheel_fl, gm->wheel_fr, gm->wheel_rl, gm->wheel_rr})
            EXPECT_FLOAT_EQ(wheel->suspensionDistance, c.travel);
    }
    // A stored level out of range leaves the template's setting.
    SavedProgress::SetCarInt(1, CarField::Engine, 4);
    GameManager* gm = w.Play(1);
    EXPECT_FLOAT_EQ(gm->carController->brakes->maxBrakeTorque, vehicle::KzBrakes::Settings{}.maxBrakeTorque);
}

TEST(GameManager, PedalAndButtonPicturesAndLights) {
    LevelWorld w;
    w.SetLevel(1, Layout{});
    GameManager* gm = w.Play(1);
    gm->BrakeDown();
    w.Frames(1);
    EXPECT_TRUE(gm->brakes[0]->enabled);
    EXPECT_FALSE(gm->reverses[0]->enabled);
    gm->BrakeUp();
    gm->Gear();  // standing still: reverse
    w.Frames(1);
    EXPECT_EQ(gm->inputScript->gear, -1);
    EXPECT_TRUE(gm->reverseLit);
    EXPECT_TRUE(gm->reverses[1]->enabled);
    EXPECT_FALSE(gm->brakes[0]->enabled);
    gm->Gear();
    EXPECT_EQ(gm->inputScript->gear, 0);
    EXPECT_FALSE(gm->reverseLit);
    gm->Handbrake();
    EXPECT_EQ(gm->inputScript->handBrake, 1);
    gm->Handbrake();
    EXPECT_EQ(gm->inputScript->handBrake, 0);
}

}  // namespace
}  // namespace game::testing
