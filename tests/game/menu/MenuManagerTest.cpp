// The menu controller on a small scene: first run, pages, the level list and the level gate,
// developer keys, the reward requests and the request from the level scene.
#include "MenuFixture.h"

#include "engine/audio/AudioListener.h"
#include "engine/input/InputState.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "game/menu/MenuButtons.h"

namespace game::testing {
namespace {

using engine::Vector3;
using S = MenuManager::MenuStates;
using F = ProgressKeys::CarField;

// Adds nothing to the fixture; the name only groups these tests.
class MenuManagerTest : public MenuFixture {};

TEST_F(MenuManagerTest, AFreshStoreGetsTheFirstRunValuesAndLevel51) {
    // No prepare callback, so the controller meets an empty store and has to run the first-run
    // set-up itself.
    Build();
    EXPECT_EQ(Int("Inited"), 1);
    EXPECT_EQ(Int("Coin"), 100);
    EXPECT_EQ(Int("Car1"), 1);
    EXPECT_EQ(Int("Car2Tire"), 3);
    EXPECT_EQ(Int("Oil"), 100);
    EXPECT_EQ(Int("Level1"), 1);
    EXPECT_EQ(Int("Level51"), 1) << "the start opens the second series";
    // HasKey tells a key that was never written from one stored as 0, which a plain read would not
    // show.
    EXPECT_FALSE(PlayerPrefs::HasKey("Level52"));
    EXPECT_FALSE(PlayerPrefs::HasKey("LevelToOpen"));
    EXPECT_EQ(menu->menuState(), S::MainMenu);
    EXPECT_TRUE(menu->mainMenuPanel->activeSelf());
    EXPECT_FALSE(menu->settingsPanel->activeSelf());
    EXPECT_FALSE(menu->modalWindow->activeSelf());
    EXPECT_EQ(TextAt("MainMenuNew/BGTOP/Top/Coin/CoinInfoBG/CoinInfoText")->text, "100 金币");
    EXPECT_EQ(menu->carNameText->text, "道奇");
    EXPECT_EQ(menu->fuelText->text, "%100");
    EXPECT_EQ(menu->serviceCost->text, "0 金币");
}

TEST_F(MenuManagerTest, AStoreThatHoldsInitedIsNotSetUpAgain) {
    // "Inited" alone decides whether the set-up runs. The 7 coins survive and Car1 is not filled
    // in, while Level51 is still opened because that belongs to the start and not to the first
    // run.
    Build([] {
        Set("Inited", 1);
        Set("Coin", 7);
    });
    EXPECT_EQ(Int("Coin"), 7);
    EXPECT_FALSE(PlayerPrefs::HasKey("Car1")) << "missing keys stay missing";
    EXPECT_EQ(Int("Level51"), 1);
}

TEST_F(MenuManagerTest, PageMovesShowExactlyOnePage) {
    Build();
    // Each row names the page to start from, so the rows do not depend on their order.
    struct Case {
        void (MenuManager::*op)();
        S from, to;
    };
    const Case cases[] = {
        {&MenuManager::PlayButton, S::MainMenu, S::Level_1_10},
        {&MenuManager::Level_1_10_Back, S::Level_1_10, S::MainMenu},
        {&MenuManager::Level_1_10_Forward, S::Level_1_10, S::Level_11_20},
        {&MenuManager::Level_11_20_Back, S::Level_11_20, S::Level_1_10},
        {&MenuManager::Level_11_20_Forward, S::Level_11_20, S::Level_21_30},
        {&MenuManager::Level_21_30_Back, S::Level_21_30, S::Level_11_20},  // one page back, not two
        {&MenuManager::Level_21_30_Forward, S::Level_21_30, S::Level_31_40},
        {&MenuManager::Level_31_40_Back, S::Level_31_40, S::Level_21_30},
        {&MenuManager::Level_31_40_Forward, S::Level_31_40, S::Level_41_50},
        {&MenuManager::Level_41_50_Back, S::Level_41_50, S::Level_31_40},
        {&MenuManager::SettingsButton, S::MainMenu, S::Settings},
        {&MenuManager::ProfileButton, S::MainMenu, S::Profile},
        {&MenuManager::BackToMainMenu, S::Settings, S::MainMenu},
    };
    // Ordered by the numeric values of MenuStates, since the check below compares the index with
    // the state. A new page has to go in at its own value.
    engine::GameObject* pages[8] = {menu->mainMenuPanel.get(), menu->profilePanel.get(), menu->settingsPanel.get(),
                                    menu->level_1_10.get(),    menu->level_11_20.get(),  menu->level_21_30.get(),
                                    menu->level_31_40.get(),   menu->level_41_50.get()};
    for (const Case& c : cases) {
        // Sets the starting page directly, so that only the operation under test is measured.
        menu->SetMenuState(static_cast<int>(c.from));
        (menu->*c.op)();
        EXPECT_EQ(menu->menuState(), c.to);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(pages[i]->activeSelf(), i == static_cast<int>(c.to)) << "page " << i;
        EXPECT_EQ(menu->lastCue(), "click");
    }
    EXPECT_EQ(CountMessage("ClickSettingPanel"), 1);
    // The last row ended on the main menu, so staying there shows that the 9 was ignored.
    menu->SetMenuState(9);
    EXPECT_EQ(menu->menuState(), S::MainMenu) << "a state outside the pages changes nothing";
}

TEST_F(MenuManagerTest, ProfileConnectsOnlyWithTheNetwork) {
    Build();
    menu->ProfileButton();
    EXPECT_EQ(Int("Connected"), 0);
    // The fixture starts offline, so the first press is the refused case. Only the network changes
    // before the second one.
    engine::Network::SetOverride(true);
    menu->ProfileButton();
    EXPECT_EQ(Int("Connected"), 1);
}

TEST_F(MenuManagerTest, PlayButtonOpensLevel1) {
    // With "Inited" stored the first run is skipped and level 1 really is closed; the opening must
    // come from PlayButton.
    Build([] {
        Set("Inited", 1);
        Set("Level1", 0);
    });
    menu->PlayButton();
    EXPECT_EQ(Int("Level1"), 1);
}

// The level panel rests at the last open level in walk order (51…60, then 1…50).
TEST_F(MenuManagerTest, LevelPanelPositionForUnlockSets) {
    // Positions fall by 420 for each step of the walk, starting at 12490 for level 51: x = 12490 -
    // 420 * i. Level 1 has i = 10 and gives 8290, level 7 has i = 16 and gives 5770, level 50 has
    // i = 59 and gives -12290. Gaps do not matter, as the row with just 1 and 50 shows: the last
    // open level counts.
    struct Case {
        std::vector<int> open;
        float x;
        int lastLevel;
    } const cases[] = {
        {{1}, 8290.0f, 1},                                // a first start: level 1 (and 51, always)
        {{1, 2, 3, 4, 5, 6, 7, 51, 52, 53}, 5770.0f, 7},  // p(16)
        {{51}, 12490.0f, 51},                             // only the second series' first level
        {{51, 52, 53, 54, 55, 56, 57, 58, 59, 60}, 8710.0f, 60},
        {{1, 50}, -12290.0f, 50},
    };
    for (const Case& c : cases) {
        Fresh();
        Build([&] {
            // Keeps the first run from opening level 1 on its own, which would spoil the row that
            // opens 51 alone.
            Set("Inited", 1);
            for (int n : c.open) Set("Level" + std::to_string(n), 1);
        });
        EXPECT_FLOAT_EQ(menu->LevelPanel->localPosition().x, c.x);
        EXPECT_FLOAT_EQ(menu->LevelPanelVector.x, c.x);
        EXPECT_EQ(menu->lastLevel, c.lastLevel);
        // The background of the last open level is marked red; from level 51 on it sits in the
        // second series' array.
        const engine::Ref<engine::GameObject>& bg =
            c.lastLevel > 50 ? menu->bGT[c.lastLevel - 51] : menu->bG[c.lastLevel - 1];
        EXPECT_EQ(bg->GetComponent<engine::Image>()->color, engine::Color(1, 0, 0, 1));
    }
}

TEST_F(MenuManagerTest, LocksMarkersAndColoursOfTheLevelButtons) {
    // Levels 2 and 3 stay closed between two open ones, so each button has to follow its own key
    // and not the highest open level.
    Build([] {
        Set("Inited", 1);
        Set("Level1", 1);
        Set("Level4", 1);
    });
    EXPECT_FALSE(menu->LevelLock[0]->activeSelf());
    EXPECT_TRUE(menu->t[0]->activeSelf());
    // The arrays count from 0: index 4 is level 5, the first closed one after level 4.
    EXPECT_TRUE(menu->LevelLock[4]->activeSelf());
    EXPECT_FALSE(menu->t[4]->activeSelf());
    EXPECT_FALSE(menu->tLock[0]->activeSelf()) << "level 51 always shows as open";
    EXPECT_TRUE(menu->tLock[1]->activeSelf());
    EXPECT_EQ(menu->level[3]->color, engine::Color(1, 1, 1, 1));
    EXPECT_EQ(menu->level[4]->color, menu->grayColor);
    EXPECT_EQ(menu->levelText[4]->color, menu->grayColor);
    EXPECT_EQ(menu->levelText[3]->fontSize, 54);
    // The page buttons' padlocks: on a level not yet open, from level 4 on.
    auto padlock = [&](int n) { return menu->level[n - 1]->transform().Find("Lock")->gameObject().activeSelf(); };
    EXPECT_FALSE(padlock(4));
    EXPECT_TRUE(padlock(5));
    EXPECT_TRUE(padlock(50));
}

TEST_F(MenuManagerTest, StarsShowTheirPicturesAndOddValuesLeaveThem) {
    // Registers a picture and returns the same pointer, so the checks compare identity and need no
    // pixels.
    auto sprite = [](const char* path) {
        auto s = std::make_shared<engine::Sprite>(std::make_shared<engine::Texture>(2, 2, engine::Color::white()));
        engine::Resources::Register<engine::Sprite>(path, s);
        return s;
    };
    // Registered before Build, because the stars are given their pictures while the menu starts.
    auto none = sprite("Hud/nostar"), one = sprite("Hud/1star"), two = sprite("Hud/2star"), three = sprite("Hud/3star");
    Build([] {
        Set("Inited", 1);
        Set("Star1", 3);
        Set("Star2", 1);
        // Level 3 gets a value outside the range and keeps its empty picture. Level 4 has no key
        // at all, counts as 0 stars and gets the picture for none.
        Set("Star3", 7);
        Set("Star55", 2);
    });
    EXPECT_EQ(menu->levelStar[0]->sprite, three);
    EXPECT_EQ(menu->levelStar[1]->sprite, one);
    EXPECT_EQ(menu->levelStar[2]->sprite, nullptr) << "a value outside 0..3 leaves the picture";
    EXPECT_EQ(menu->levelStar[3]->sprite, none);
    // Stars of both series share one array, so level 55 is index 54.
    EXPECT_EQ(menu->levelStar[54]->sprite, two);
    engine::Resources::ResetForTests();
}

// The level press: the network-or-200-coins rule, the unlock, the fuel and condition gate.
TEST_F(MenuManagerTest, LevelGate) {
    // Fuel and condition must both be above 5. Offline with fewer than 200 coins this gate is
    // skipped, so 150 coins and an empty tank still load; at exactly 200 it applies again. A
    // closed level stops the press in either case, without a window.
    struct Case {
        const char* what;
        bool online;
        int coins, oil, condition, level;
        bool loads;
        const char* window;  // the modal kind opened, "" for none
    } const cases[] = {
        {"fuel 6 and condition 6 open the level", true, 100, 6, 6, 1, true, ""},
        {"fuel 5 opens the fuel window", true, 100, 5, 100, 1, false, "oil"},
        {"condition 5 opens the repair window", true, 100, 6, 5, 1, false, "repair"},
        {"offline with 150 coins and no fuel still loads", false, 150, 0, 100, 1, true, ""},
        {"offline with 200 coins the gate applies", false, 200, 0, 100, 1, false, "oil"},
        {"a locked level does not load", true, 100, 100, 100, 2, false, ""},
        {"a locked level offline with few coins does not load", false, 100, 100, 100, 2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.online);
        Build([&] {
            // The store is written by hand, so fuel, condition and coins are exactly those of the
            // row; level 2 is closed because nothing opens it.
            Set("Inited", 1);
            Set("Level1", 1);
            Set("ChosenCar", 1);
            Set("Coin", c.coins);
            Set("Oil", c.oil);
            Set("Car1Duration", c.condition);
        });
        // Removes what Build itself reported, so the front of the log is the first message of the
        // press.
        engine::JavaBridge::ClearSent();
        menu->SelectLevel(c.level);
        EXPECT_EQ(Messages().front(), "ClickStartGame") << "reported first, also for a locked level";
        EXPECT_EQ(ModalShown(), *c.window != '\0');
        if (*c.window) {
            EXPECT_EQ(MenuManager::upgradeType, c.window);
            EXPECT_EQ(menu->lastCue(), "negative");
            // A refused press must leave no level behind for the level scene to pick up.
            EXPECT_FALSE(PlayerPrefs::HasKey("LevelToOpen"));
        }
        if (c.loads) {
            EXPECT_EQ(Int("LevelToOpen"), c.level);
        }
        // The load comes some time after the press, so frames are run. For a row that must not
        // load, the full 92 frames pass before the answer is false.
        EXPECT_EQ(RunUntilGame(1.5f), c.loads);
    }
}

TEST_F(MenuManagerTest, OpenGameShowsALoadingPictureAndReportsTheTip) {
    Build();
    // Called directly, past the checks of SelectLevel, to look at the loading step alone.
    menu->OpenGame();
    int shown = 0;
    for (int i = 0; i < 3; ++i) {
        // Which of the three pictures appears is left open; the sum proves that it is exactly one,
        // and its partner with the same index must be off.
        shown += loading[i]->activeSelf();
        if (loading[i]->activeSelf()) {
            EXPECT_FALSE(loadingTR[i]->activeSelf());
        }
    }
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(CountMessage("ClickTipPanel"), 1);
    EXPECT_TRUE(RunUntilGame(0.1f));
}

TEST_F(MenuManagerTest, TheLevelSceneAsksForTheFuelWindow) {
    // Set after the constructor cleared them and before Build, as if a level scene had just ended
    // and handed over its request.
    MenuManager::openModalFromGame = true;
    MenuManager::upgradeType = "oil";
    Build([] {
        // Little fuel, 50 coins and no network: neither coins nor a video can help, so the window
        // gives advice with a close button and no action.
        Set("Inited", 1);
        Set("Oil", 4);
        Set("Coin", 50);
    });
    EXPECT_EQ(menu->menuState(), S::MainMenu);
    EXPECT_TRUE(ModalShown());
    // The request is used up once it is served; otherwise the window would open again with the
    // next menu.
    EXPECT_FALSE(MenuManager::openModalFromGame);
    EXPECT_EQ(Description(), "建议连接网络.") << "offline and too few coins";
    EXPECT_FALSE(ActionShown());
    EXPECT_TRUE(menu->modal_close->gameObject().activeSelf());
    EXPECT_EQ(CountMessage("ClickModalWindowoil"), 1);
}

TEST_F(MenuManagerTest, RewardRequestsRunOnePerFrameFuelFirst) {
    Build();
    // Both requests are raised at once. A single frame serves the fuel and must leave the repair
    // waiting.
    MenuManager::oilDone = MenuManager::repairDone = true;
    driver.RunFrame();
    EXPECT_EQ(Description(), "油加。游戏开始了.");
    EXPECT_TRUE(MenuManager::repairDone);
    EXPECT_EQ(menu->progressText->text, "%0");
    EXPECT_TRUE(RunUntilGame(0.1f)) << "the level scene loads in the background";
}

TEST_F(MenuManagerTest, DeveloperKeysActOnlyWithDev) {
    Build();
    // The script captures this list by reference, so assigning to it changes the keys from the
    // next frame on.
    std::vector<engine::KeyCode> held;
    driver.SetInputScript([&](std::int64_t, engine::InputState& in) {
        // Releases the three keys before pressing the held ones, so a key dropped from the list
        // does not stay down.
        for (auto k : {engine::KeyCode::X, engine::KeyCode::L, engine::KeyCode::U}) in.SetKey(k, false);
        for (auto k : held) in.SetKey(k, true);
    });
    held = {engine::KeyCode::X};
    driver.RunFrames(3);
    EXPECT_EQ(Int("Coin"), 100) << "X without --dev is nothing";
    // X stays in the list; the developer switch is the only thing that changes before the next
    // frames.
    engine::CommandLine::SetDev(true);
    driver.RunFrames(3);
    EXPECT_EQ(Int("Coin"), 9999);
    EXPECT_EQ(menu->coinText->text, "9999 金币") << "the display follows on the same frame";
    held = {engine::KeyCode::L};
    driver.RunFrame();
    // L closes the levels, and what remains as the last open one is 51. U opens them up to 60, yet
    // lastLevel becomes 50, because the walk order puts 1 to 50 after the second series.
    EXPECT_EQ(menu->lastLevel, 51);
    EXPECT_EQ(Int("Level1"), 0);
    held = {engine::KeyCode::U};
    driver.RunFrame();
    EXPECT_EQ(Int("Level60"), 1);
    EXPECT_EQ(menu->lastLevel, 50);
}

TEST_F(MenuManagerTest, TheSavedVolumeStepAppliesAtStart) {
    // The volume is global. Starting from full shows that the stored step changed it, and setting
    // it back at the end protects other tests.
    engine::AudioListener::volume = 1.0f;
    Build([] {
        Set("Inited", 1);
        Set("Audio", 2);
    });
    EXPECT_FLOAT_EQ(engine::AudioListener::volume, 0.4f);
    engine::AudioListener::volume = 1.0f;
}

TEST_F(MenuManagerTest, ButtonComponentsCallTheirOperation) {
    // The menu is built first, so the button components added afterwards find a running controller
    // when they start.
    Build();
    engine::GameObject* b = engine::GameObject::Create("PlayBtn");
    b->AddComponent<engine::Button>();
    b->AddComponent<Play>();
    engine::GameObject* l = engine::GameObject::Create("Level1");
    l->AddComponent<engine::Button>();
    l->AddComponent<LevelSelectButton>()->levelID = 1;
    engine::GameObject* o = engine::GameObject::Create("Back");
    o->AddComponent<engine::Button>();
    // The operation is chosen by its name as text, so it has to match the one the component knows.
    o->AddComponent<MenuOperationButton>()->operation = "Level_1_10_Back";
    // This frame lets the new components start and attach themselves to their buttons; before it,
    // onClick would reach nothing.
    driver.RunFrame();
    b->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(menu->menuState(), S::Level_1_10);
    o->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(menu->menuState(), S::MainMenu);
    // Level 1 is open and the tank full after the first run, so the press stores the level at once
    // and no frame has to follow.
    l->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(Int("LevelToOpen"), 1);
}

}  // namespace
}  // namespace game::testing
