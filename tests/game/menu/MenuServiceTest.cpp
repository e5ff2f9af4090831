// Fuel and repair in the garage and through the modal window (paid, impossible, by video), and
// the settings page: volume steps and bars, control layouts, language, bindings.
#include "MenuFixture.h"

#include "engine/audio/AudioListener.h"
#include "engine/input/InputState.h"
#include "game/progress/ControlBindings.h"

namespace game::testing {
namespace {

class MenuServiceTest : public MenuFixture {};

TEST_F(MenuServiceTest, GarageRefill) {
    // The price is one coin for each missing unit of a tank of 100: at 30 the fill costs 70, so 70
    // coins just pay for it and 69 leave everything as it was. A full tank is refused with the
    // same cue but without the notice.
    struct Case {
        int oil, coins;
        int oilAfter, coinsAfter;
        const char* cue;
        bool notice;  // the "oilcoin" notice
    } const cases[] = {
        {30, 70, 100, 0, "positive", false},
        {30, 69, 30, 69, "negative", true},
        {100, 500, 100, 500, "negative", false},  // a full tank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("oil " + std::to_string(c.oil) + ", coins " + std::to_string(c.coins));
        Fresh();
        Build([&] {
            // The case's values are written after the first-run setup, so the setup cannot
            // overwrite them.
            SavedProgress::RunFirstRunSetup();
            Set("Oil", c.oil);
            Set("Coin", c.coins);
        });
        EXPECT_EQ(menu->fuelCost->text, std::to_string(100 - c.oil) + " 金币");
        menu->OilRefill();
        EXPECT_EQ(Int("Oil"), c.oilAfter);
        EXPECT_EQ(Int("Coin"), c.coinsAfter);
        EXPECT_EQ(menu->lastCue(), c.cue);
        EXPECT_EQ(ModalShown(), c.notice);
        if (c.notice) {
            EXPECT_EQ(Description(), "您没有足够的硬币来补充油!");
        }
        EXPECT_EQ(menu->fuelText->text, "%" + std::to_string(c.oilAfter));
        EXPECT_FALSE(RunUntilGame(0.1f)) << "the garage does not start a level";
    }
}

// Car 4 stands at 40, so the repair costs 100 - 40 = 60 coins: 59 are refused, and 60 are spent to
// the last coin.
TEST_F(MenuServiceTest, GarageRepairActsOnTheShownCar) {
    Build([] {
        SavedProgress::RunFirstRunSetup();
        Set("Car4Duration", 40);
        Set("CarToShow", 4);
        Set("Coin", 59);
    });
    EXPECT_EQ(menu->serviceText->text, "%40");
    menu->DamageRepair();
    EXPECT_EQ(Description(), "你没有足够的硬币去修车!");
    EXPECT_EQ(Int("Car4Duration"), 40);
    // Written straight to the saved values with no refresh of the menu, so DamageRepair has to
    // read the balance at the moment of the press.
    Set("Coin", 60);
    menu->DamageRepair();
    EXPECT_EQ(Int("Car4Duration"), 100) << "a car not owned is repaired too";
    EXPECT_EQ(Int("Coin"), 0);
    EXPECT_EQ(menu->serviceCost->text, "0 金币");
    menu->DamageRepair();
    EXPECT_EQ(menu->lastCue(), "negative") << "an intact car";
}

// The windows a refused level press or the level scene opens.
TEST_F(MenuServiceTest, FuelAndRepairWindows) {
    // Oil at 10 costs 90 coins and the car at 20 costs 80, so 100 coins cover either and 50 cover
    // neither. Too few coins lead to the video offer when online, and to a network hint without an
    // action button when offline.
    struct Case {
        const char* kind;
        bool online;
        int coins;
        const char* description;
        const char* action;  // label of the action button, null when hidden
    } const cases[] = {
        {"oil", true, 100, "你没有足够的机油玩! 点击按钮为 90 金币加油!", "90"},
        {"oil", true, 50, "你没有足够的油或硬币来补充！观看视频并赚取金币", "激励视频"},
        {"oil", false, 50, "建议连接网络.", nullptr},
        {"repair", true, 100, "你的车需要修理才能玩! 点击按钮 80 金币!", "80"},
        {"repair", true, 50, "你的车撞了，你没有足够的硬币来修理它!", "激励视频"},
        {"repair", false, 50, "建议连接网络!", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.description);
        Fresh(c.online);
        // Both are static members that outlive a menu, so each case sets them again, before Build
        // brings up the menu that acts on them.
        MenuManager::openModalFromGame = true;
        MenuManager::upgradeType = c.kind;
        Build([&] {
            SavedProgress::RunFirstRunSetup();
            Set("Oil", 10);
            Set("Car1Duration", 20);
            Set("Coin", c.coins);
            Set("LevelToOpen", 7);
        });
        EXPECT_TRUE(ModalShown());
        EXPECT_EQ(Description(), c.description);
        EXPECT_EQ(ActionShown(), c.action != nullptr);
        if (c.action) {
            EXPECT_EQ(ActionLabel(), c.action);
        }
        if (std::string(c.kind) == "oil" && c.coins == 100) {
            EXPECT_EQ(Title(), "您的汽车机油是空的!");
        }
    }
}

TEST_F(MenuServiceTest, PayingFromTheWindowStartsTheStoredLevel) {
    engine::Network::SetOverride(true);
    MenuManager::openModalFromGame = true;
    MenuManager::upgradeType = "oil";
    Build([] {
        SavedProgress::RunFirstRunSetup();
        Set("Oil", 10);
        Set("Coin", 100);
        Set("LevelToOpen", 7);
    });
    // The press takes 100 - 10 = 90 coins for the oil and leaves 10. The progress text is then
    // shown and the close button hidden while the level opens.
    PressAction();
    EXPECT_EQ(Int("Oil"), 100);
    EXPECT_EQ(Int("Coin"), 10);
    EXPECT_EQ(Description(), "加过油了!关卡开启");
    EXPECT_EQ(menu->progressText->text, "%0");
    EXPECT_TRUE(menu->progressText->gameObject().activeSelf());
    EXPECT_FALSE(menu->modal_close->gameObject().activeSelf());
    EXPECT_TRUE(RunUntilGame(0.1f));
    EXPECT_EQ(Int("LevelToOpen"), 7) << "the level last started";
}

TEST_F(MenuServiceTest, RepairWindowPaidAndByVideo) {
    engine::Network::SetOverride(true);
    MenuManager::openModalFromGame = true;
    MenuManager::upgradeType = "repair";
    Build([] {
        SavedProgress::RunFirstRunSetup();
        Set("Car1Duration", 20);
        // 30 coins are below the price of 80, so the window's button offers the video instead of
        // the payment.
        Set("Coin", 30);
    });
    EXPECT_EQ(ActionLabel(), "激励视频");
    PressAction();
    WatchTheVideo();
    EXPECT_EQ(Int("Coin"), 530);
    EXPECT_FALSE(ModalShown());
    EXPECT_EQ(Int("Car1Duration"), 20) << "the video pays coins, not the repair";
    EXPECT_EQ(CountMessage("RewardGetCoins"), 1);
    // The garage's repair button now pays as the window would and starts the level.
    menu->DamageRepair();
    // The video raised 30 coins to 530, and the repair takes 80 of them. Unlike in
    // GarageRepairActsOnTheShownCar, the same call also opens the level, although the window is
    // already closed.
    EXPECT_EQ(Int("Car1Duration"), 100);
    EXPECT_EQ(Int("Coin"), 450);
    EXPECT_EQ(Description(), "你的车修好了。游戏正在开启！");
    EXPECT_TRUE(RunUntilGame(0.1f));
}

TEST_F(MenuServiceTest, AClosedVideoOfferNeverPaysWithCoinsThePlayerHasNot) {
    engine::Network::SetOverride(true);
    MenuManager::openModalFromGame = true;
    MenuManager::upgradeType = "oil";
    Build([] {
        SavedProgress::RunFirstRunSetup();
        Set("Oil", 10);
        Set("Coin", 50);
    });
    // The fill costs 90 against 50 coins. The refusal must hold after the window was closed too:
    // no coins taken, no oil added and no level started.
    menu->CloseModal();
    menu->OilRefill();  // the garage button while the window's offer stands
    EXPECT_EQ(Int("Coin"), 50);
    EXPECT_EQ(Int("Oil"), 10);
    EXPECT_EQ(Description(), "您没有足够的硬币来补充油!");
    EXPECT_FALSE(RunUntilGame(0.1f));
}

TEST_F(MenuServiceTest, AnUnfinishedVideoChangesNothing) {
    engine::Network::SetOverride(true);
    engine::DesktopAdService::SetRewardDecision(engine::RewardDecision::Skip);
    Build();
    // Two videos are asked for and skipped before a reward arrives, so a callback left over from
    // each press would show up below as 1100 coins instead of 600.
    menu->WatchVideoButton();
    WatchTheVideo();
    menu->WatchVideoButton();
    WatchTheVideo();
    EXPECT_EQ(Int("Coin"), 100) << "skipped videos pay nothing";
    // A reward report from the service runs the one callback registered.
    EXPECT_TRUE(engine::JavaBridge::SendToObject("Util", "GetAndroidMsg", "RewardGetCoins"));
    EXPECT_EQ(Int("Coin"), 600);
    EXPECT_EQ(menu->coinText->text, "600 金币");
}

TEST_F(MenuServiceTest, VolumeStepsAndBars) {
    // Five steps share the range evenly, volume = step / 5: step 2 is 0.4 and step 5 is 1.0. Going
    // below 0 or above 5 keeps the step and plays the negative cue.
    struct Case {
        int step;
        bool up;
        int after;
        float volume;  // negative: unchanged
        const char* cue;
    } const cases[] = {
        {5, true, 5, -1, "negative"}, {0, false, 0, -1, "negative"}, {3, false, 2, 0.4f, "click"},
        {4, true, 5, 1.0f, "click"},  {1, false, 0, 0.0f, "click"},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Set("Audio", c.step);
        // 0.77 is no step's volume, so a refused press that wrote the volume all the same would be
        // noticed.
        engine::AudioListener::volume = 0.77f;
        if (c.up)
            menu->AudioUp();
        else
            menu->AudioDown();
        EXPECT_EQ(Int("Audio"), c.after);
        EXPECT_FLOAT_EQ(engine::AudioListener::volume, c.volume < 0 ? 0.77f : c.volume);
        EXPECT_EQ(menu->lastCue(), c.cue);
        // The bars count from 0, so step 2 colours bars 0 and 1 as upgraded, and step 0 none.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(menu->audioBar[i]->color, i < c.after ? menu->upgradedColor : menu->notUpgradedColor);
    }
    // The volume is shared by the whole process, so it is put back for the tests that follow.
    engine::AudioListener::volume = 1.0f;
}

TEST_F(MenuServiceTest, ControlLayoutsWrapAround) {
    Build();
    // Layouts run from 1 to 4 and wrap at both ends; a stored 0 is outside that round and stays 0
    // in either direction.
    struct Case {
        int from;
        bool right;
        int to;
    } const cases[] = {{4, true, 1}, {1, false, 4}, {2, true, 3}, {0, true, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        Set("Control", c.from);
        menu->UpdateControlSection();
        if (c.right)
            menu->ControlRight();
        else
            menu->ControlLeft();
        EXPECT_EQ(Int("Control"), c.to);
        EXPECT_EQ(menu->lastCue(), "click");
        // Layout n is shown by control[n - 1] alone; 0 has no such object, so nothing is compared
        // for it.
        if (c.to >= 1) {
            for (int i = 0; i < 4; ++i) EXPECT_EQ(menu->control[i]->activeSelf(), i == c.to - 1);
        }
    }
}

TEST_F(MenuServiceTest, LanguageButtonKeepsTheTexts) {
    engine::GameObject* label = engine::GameObject::Create("Label");
    label->AddComponent<engine::Text>()->text = "x";
    auto* lang = label->AddComponent<Language>();
    lang->en = "开始";
    Build();
    // The label's "x" gives way to the en text; ChangeLanguage then leaves the language at "en"
    // and the label as it is.
    menu->CallUpdateLanguages();
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "开始");
    menu->ChangeLanguage();
    EXPECT_EQ(MenuManager::language, "en");
    EXPECT_EQ(label->GetComponent<engine::Text>()->text, "开始");
}

TEST_F(MenuServiceTest, BindingsAreReboundByTheNextKeyAndReset) {
    Build();
    std::vector<engine::KeyCode> down;
    // Releases the keys, then presses those in down and empties the list, so a key is held for
    // exactly one frame. The script refers to the local down, which the test refills before a
    // frame.
    driver.SetInputScript([&](std::int64_t, engine::InputState& in) {
        for (int k = 1; k < static_cast<int>(engine::KeyCode::Count); ++k)
            in.SetKey(static_cast<engine::KeyCode>(k), false);
        for (auto k : down) in.SetKey(k, true);
        down.clear();
    });
    menu->BeginRebindKey(BindAction::Gas);
    driver.RunFrame();
    EXPECT_TRUE(menu->rebinding().has_value()) << "waits for a key";
    down = {engine::KeyCode::G};
    driver.RunFrame();
    EXPECT_EQ(ControlBindings::Key(BindAction::Gas), engine::KeyCode::G);
    EXPECT_EQ(Int("BindKeyGas"), static_cast<int>(engine::KeyCode::G));
    // Binding a key another action holds swaps the two.
    menu->BeginRebindKey(BindAction::Brake);
    // Gas holds G from the step above, so Brake takes G and Gas gets Brake's old DownArrow; no key
    // ends up driving both.
    down = {engine::KeyCode::G};
    driver.RunFrame();
    EXPECT_EQ(ControlBindings::Key(BindAction::Brake), engine::KeyCode::G);
    EXPECT_EQ(ControlBindings::Key(BindAction::Gas), engine::KeyCode::DownArrow);
    // Escape cancels.
    menu->BeginRebindKey(BindAction::Reset);
    down = {engine::KeyCode::Escape};
    driver.RunFrame();
    EXPECT_FALSE(menu->rebinding().has_value());
    EXPECT_EQ(ControlBindings::Key(BindAction::Reset), engine::KeyCode::Return);
    // Pad: only buttons, only for the actions that have one.
    menu->BeginRebindPad(BindAction::Gas);
    EXPECT_FALSE(menu->rebinding().has_value()) << "the stick drives the gas";
    menu->BeginRebindPad(BindAction::Handbrake);
    down = {engine::KeyCode::JoystickButton5};
    driver.RunFrame();
    EXPECT_EQ(ControlBindings::Pad(BindAction::Handbrake), engine::KeyCode::JoystickButton5);
    // The reset removes saved entries instead of storing the defaults, as HasKey shows for Brake,
    // and reading then falls back on the defaults.
    menu->ResetBindings();
    EXPECT_EQ(ControlBindings::Key(BindAction::Gas), engine::KeyCode::UpArrow);
    EXPECT_EQ(ControlBindings::Pad(BindAction::Handbrake), engine::KeyCode::JoystickButton0);
    EXPECT_FALSE(PlayerPrefs::HasKey("BindKeyBrake"));
}

// Needs no menu, as ControlBindings reads the saved values itself. A pad button in a keyboard
// entry, a number out of range and a keyboard key in a pad entry each give that action's default,
// so a damaged save still leaves these actions a control.
TEST_F(MenuServiceTest, BadSavedBindingsReadAsDefaults) {
    Set("BindKeyGas", static_cast<int>(engine::KeyCode::JoystickButton2));
    Set("BindKeyBrake", 99999);
    Set("BindPadClutch", static_cast<int>(engine::KeyCode::A));
    EXPECT_EQ(ControlBindings::Key(BindAction::Gas), engine::KeyCode::UpArrow);
    EXPECT_EQ(ControlBindings::Key(BindAction::Brake), engine::KeyCode::DownArrow);
    EXPECT_EQ(ControlBindings::Pad(BindAction::Clutch), engine::KeyCode::JoystickButton1);
    // Writing has limits as well: a mouse button is refused as a key, with false as the result.
    EXPECT_FALSE(ControlBindings::SetKey(BindAction::Gas, engine::KeyCode::Mouse0));
}

}  // namespace
}  // namespace game::testing
