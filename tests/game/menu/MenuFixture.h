/*
 * Builds a miniature menu scene in code and drives it frame by frame, so that tests can press the
 * menu's operations and read the result from the store, the texts and the message log. The
 * constructor puts the process-wide state (store, bridge, network, static requests) into a known
 * condition, Build creates the objects, wires the two components to each other and runs one frame,
 * and the destructor resets what would reach the next test. A test writes its store values in the
 * prepare callback when the set-up must see them, or after Build when a press should. Tests with a
 * table of cases call Fresh before each Build.
 */
#pragma once
// A small menu scene for the menu's tests: every object the controller looks up by name, tag and
// path, the level markers it is given as fields, a MenuControl, and a Game scene to load. Run
// headless on a fresh memory-only store; the bridge stand-in is reset and offline unless a test
// says otherwise.

#include "engine/core/CommandLine.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/net/Network.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/platform/JavaBridge.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Text.h"
#include "game/ads/TipMessage.h"
#include "game/menu/Language.h"
#include "game/menu/MenuBridge.h"
#include "game/menu/MenuControl.h"
#include "game/menu/MenuManager.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SavedProgress.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace game::testing {

using engine::GameObject;
using engine::PlayerPrefs;

// Takes a path relative to root and returns the object at its end. Existing parts are reused, so
// repeated calls with one path give the same object and later code can fetch what earlier code
// made.
inline GameObject* Node(const std::string& path, GameObject* root) {
    // Creates (or finds) every object along "A/B/C" under root.
    GameObject* at = root;
    size_t start = 0;
    // For "A/B/C", start moves 0, 2, 4 and the parts are A, B and C. The break after the last part
    // ends the loop: start is at most one past a slash, so it never exceeds the size.
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        engine::Transform* t = at->transform().Find(part);
        // A part not found below the current object is created as its child, and the walk goes on
        // from there.
        at = t ? &t->gameObject() : GameObject::Create(part, &at->transform());
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}
// Returns the component already on the object if there is one, so adding the same path twice never
// stacks two components of a type.
template <typename T>
T* Add(const std::string& path, GameObject* root) {
    GameObject* go = Node(path, root);
    if (T* t = go->GetComponent<T>()) return t;
    return go->AddComponent<T>();
}

// Holds one engine per test, while the store, the bridge, the scene table and MenuManager's static
// fields are shared by the whole process and are reset by hand.
class MenuFixture : public ::testing::Test {
protected:
    MenuFixture() {
        engine::InstallUi(engine);
        PlayerPrefs::Install(nullptr);
        ResetBridge(false);
        // These statics outlive a scene, since the level scene uses them to ask the menu for a
        // window. A value left by an earlier test would open that window in the next Build.
        MenuManager::openModalFromGame = false;
        MenuManager::upgradeType.clear();
        MenuManager::oilDone = MenuManager::repairDone = false;
        gameLoads = 0;
        engine::SceneManager::RegisterScene("Game", [] { ++gameLoads; });
    }
    ~MenuFixture() override {
        engine::CommandLine::SetDev(false);
        engine::JavaBridge::Reset();
        engine::DesktopAdService::Reset();
        // An empty optional takes the override away instead of forcing the network on or off.
        engine::Network::SetOverride(std::nullopt);
        PlayerPrefs::Install(nullptr);
    }

    /// The publisher's bridge with no history, a short "video", and the network on or off.
    static void ResetBridge(bool online) {
        engine::JavaBridge::Reset();
        engine::DesktopAdService::Reset();
        // At 60 frames a second 0.1 s is about 6 frames, so the 20 frames of WatchTheVideo leave
        // room for the reward to be handled.
        engine::DesktopAdService::SetCountdownSeconds(0.1f);
        engine::Network::SetOverride(online);
        // Store links are not opened during tests; MenuBridge::lastURL still tells which one was
        // asked for.
        MenuBridge::SetLinksEnabled(false);
    }
    /// Every message sent to the publisher's service, oldest first.
    static std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& m : engine::JavaBridge::Sent()) out.push_back(m.argument);
        return out;
    }
    /// Runs frames until a rewarded "video" of the desktop service has ended.
    void WatchTheVideo() { driver.RunFrames(20); }
    // A hidden tip counts as no tip, so text left in the label from earlier is not mistaken for a
    // message on screen.
    static std::string TipShown() {
        const engine::Text* t = TipMessage::Intance()->tipText();
        return t && t->gameObject().activeSelf() ? t->text : std::string();
    }

    /// Removes the scene and starts again from an empty store (a table of cases in one test).
    void Fresh(bool online = false) {
        // The frame after the loop lets the destruction finish before the next Build creates
        // objects with the same names and tags. Until that Build, menu and control still point at
        // the old components and must not be used.
        for (auto* go : engine::GameObject::AllObjects(true)) engine::Destroy(go);
        driver.RunFrame();
        PlayerPrefs::Install(nullptr);
        ResetBridge(online);
        MenuManager::openModalFromGame = false;
        MenuManager::upgradeType.clear();
        gameLoads = 0;
    }

    /// Builds the scene and runs its first frame (set-up and start). `prepare` runs before the
    /// controller's set-up (the store as a previous session left it).
    void Build(const std::function<void()>& prepare = {}) {
        // Runs before any object exists, so set-up and start see the prepared store.
        if (prepare) prepare();
        GameObject* mainRoot = GameObject::Create("MainMenuNew");
        GameObject* top = Node("BGTOP", mainRoot);
        for (const char* p :
             {"CarName/CarNameText", "Top/Coin/CoinInfoBG/CoinInfoText", "Top/Gas/GasInfoBG/GasInfoText",
              "Middle/FillOil/OilCostBG/OilCostText", "Middle/FillOil/OilText",
              "Middle/Repair/RepairCostBG/RepairCostText", "Middle/Repair/RepairIcon/RepairText"})
            Add<engine::Text>(p, top);
        Add<engine::Image>("BGLOWRIGHT/Color/ColorSprite", mainRoot);
        Add<engine::Image>("BGLOWRIGHT/Rim/RimSprite", mainRoot);
        Node("CarModelArea/CarLockSign", mainRoot);
        Add<engine::Text>("CarModelArea/BuyButton/BuyCoinText", mainRoot);
        GameObject* gui = GameObject::Create("NewGUI");
        for (const char* s : {"Brake", "Suspension", "Steer"})
            for (int i = 1; i <= 3; ++i)
                Add<engine::Image>(
                    std::string("Scrolls/ScrollShop/") + s + "/UpgradeSection/Upgrade" + std::to_string(i) + "BG", gui);
        GameObject::Create("Profile")->SetTag("ProfilePanel");
        GameObject* settings = GameObject::Create("Settings");
        settings->SetTag("SettingsPanel");
        for (int i = 1; i <= 4; ++i) Node("SettingsPanel/Control/Control" + std::to_string(i), settings);
        for (int i = 1; i <= 5; ++i)
            Add<engine::Image>("SettingsPanel/Audio/AudioBar/AudioBar" + std::to_string(i), settings);
        GameObject* modal = GameObject::Create("ModalWindow");
        Add<engine::Button>("Panel/Image/UpgradeCost", modal);
        Add<engine::Text>("Panel/Image/UpgradeCost/Text", modal);
        Add<engine::Text>("Panel/Image/Description", modal);
        Add<engine::Text>("Panel/Image/Title", modal);
        Add<engine::Button>("Panel/Image/Close", modal);
        Add<engine::Text>("Panel/Image/Progress", modal);
        // Each string serves as both name and tag of a page. Page p holds levels p*10+1 to
        // p*10+10, so p = 4 gives 41 to 50.
        const char* tags[5] = {"Level_1_10", "Level_11_20", "Level_21_30", "Level_31_40", "Level_41_50"};
        for (int p = 0; p < 5; ++p) {
            GameObject* page = GameObject::Create(tags[p]);
            page->SetTag(tags[p]);
            for (int n = p * 10 + 1; n <= p * 10 + 10; ++n) {
                Add<engine::Image>("Panel/Level" + std::to_string(n), page);
                Add<engine::Text>("Panel/Level" + std::to_string(n) + "/Text", page);
                Add<engine::Image>("Panel/Level" + std::to_string(n) + "/Lock", page);
            }
        }
        GameObject* scroll = GameObject::Create("LevelScroll");
        scroll->SetTag("LevelScroll");
        for (int n = 1; n <= 60; ++n) {
            // Levels 51 to 60 form a second series whose buttons count from 1 again: n = 50 gives
            // LEVELBG50, n = 51 gives LEVELBGT1. The star's path keeps the running number, as in
            // LEVELBGT1/LEVEL51/StarL51.
            const std::string bg = n <= 50 ? "LEVELBG" + std::to_string(n) : "LEVELBGT" + std::to_string(n - 50);
            Add<engine::Image>("Levels/" + bg, scroll);
            Add<engine::Image>("Levels/" + bg + "/LEVEL" + std::to_string(n) + "/StarL" + std::to_string(n), scroll);
            Node("Levels/" + bg + "/Lock", scroll);
            Node("Levels/" + bg + "/Open", scroll);
        }
        GameObject::Create("CarPos");
        GameObject::Create("Scene");
        for (int i = 0; i < 3; ++i) {
            loading[i] = GameObject::Create("Loading" + std::to_string(i));
            // Hidden from the start, so a picture that is active later was shown by OpenGame. The
            // loadingTR objects stay active, which lets a test see one being switched off.
            loading[i]->SetActive(false);
            loadingTR[i] = GameObject::Create("LoadingTR" + std::to_string(i));
        }

        GameObject* flow = GameObject::Create("MenuControl");
        // The object is inactive while its component is added, which holds back the set-up until
        // the fields below are filled. The MenuManager object is treated the same way.
        flow->SetActive(false);
        control = flow->AddComponent<MenuControl>();
        for (const char* n : {"Shop", "Vehicle", "LevelChoice", "Background", "Next", "PlayLast", "Title", "OurGames"})
            Node(n, flow);
        control->scrollShop = Node("Shop", flow);
        control->scrollVehicle = Node("Vehicle", flow);
        control->scrollLevel = Node("LevelChoice", flow);
        control->BackGroundScroll = Node("Background", flow);
        control->nextButtonObj = Node("Next", flow);
        control->playButtonObj = Node("PlayLast", flow);
        // The Text goes on first because the control receives only the object and has to find the
        // label on it.
        Add<engine::Text>("Title", flow);
        control->textObject = Node("Title", flow);
        control->navBack = Add<engine::Text>("NavBack", flow);
        control->navNext = Add<engine::Text>("NavNext", flow);
        control->earnCoinText = Add<engine::Text>("EarnCoin", flow);
        control->coin = Add<engine::Text>("Coin", flow);
        control->OurGames = Node("OurGames", flow);
        // The same object that lies under MainMenuNew, so the flow and the garage look at one lock
        // sign.
        control->carLockSign = Node("CarModelArea/CarLockSign", mainRoot);

        GameObject* mm = GameObject::Create("MenuManager");
        mm->SetTag("MenuManager");
        mm->SetActive(false);
        menu = mm->AddComponent<MenuManager>();
        for (int n = 1; n <= 60; ++n) {
            // Must follow the same naming rule as the loop that made the buttons; otherwise Node
            // would quietly create new, empty objects and the fields would point at those.
            const std::string bg = n <= 50 ? "LEVELBG" + std::to_string(n) : "LEVELBGT" + std::to_string(n - 50);
            GameObject* b = Node("Levels/" + bg, scroll);
            if (n <= 50) {
                menu->LevelLock[n - 1] = Node("Lock", b);
                menu->t[n - 1] = Node("Open", b);
                menu->bG[n - 1] = b;
            } else {
                // The second series has arrays of its own: level 51 is index 0 and level 60 is
                // index 9.
                menu->tLock[n - 51] = Node("Lock", b);
                menu->tT[n - 51] = Node("Open", b);
                menu->bGT[n - 51] = b;
            }
        }
        menu->LevelPanel = &Node("Levels", scroll)->transform();
        for (int i = 0; i < 3; ++i) {
            menu->LoadingScreen[i] = loading[i];
            menu->LoadingScreenTR[i] = loadingTR[i];
        }
        menu->menuControlObject = flow;
        control->menuManagerObject = mm;
        // Both references are set before either object wakes. The manager is activated first, so
        // it is already active when the control comes up.
        mm->SetActive(true);
        flow->SetActive(true);
        driver.RunFrame();
    }

    // A path that is not found records a failure and gives null, without ending the test.
    engine::Text* TextAt(const char* path) {
        engine::GameObject* go = engine::GameObject::Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<engine::Text>() : nullptr;
    }
    std::string Description() { return menu->modal_description->text; }
    std::string Title() { return menu->modalTitle->text; }
    std::string ActionLabel() { return menu->modal_upgradeCost->text; }
    bool ModalShown() { return menu->modalWindow->activeSelf(); }
    bool ActionShown() { return menu->modal_Button->gameObject().activeSelf(); }
    // Fires the event itself, not a click on the screen, so it works on a hidden button too; check
    // ActionShown separately.
    void PressAction() { menu->modal_Button->onClick.Invoke(); }
    static int Int(const std::string& key) { return PlayerPrefs::GetInt(key); }
    static void Set(const std::string& key, int v) { PlayerPrefs::SetInt(key, v); }
    /// Runs frames of game time; true once "Game" was loaded (the menu is gone then).
    bool RunUntilGame(float seconds) {
        // Stops at the first load. 1.5 s gives at most 92 frames and 0.1 s at most 8; the two
        // extra cover rounding and the frame in which the load happens.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f) + 2 && gameLoads == 0; ++i) driver.RunFrame();
        return gameLoads > 0;
    }
    // Static so that the scene callback, which captures nothing, can reach it. The constructor and
    // Fresh set it back to 0.
    static inline int gameLoads = 0;
    GameObject* loading[3] = {};
    GameObject* loadingTR[3] = {};
    int CountMessage(const std::string& m) {
        int n = 0;
        // Adds 1 for each exact match; a message that merely contains the text is not counted.
        for (const auto& s : Messages()) n += s == m;
        return n;
    }

    engine::Engine engine;
    // Declared after the engine it refers to, so it is destroyed before it.
    engine::HeadlessDriver driver{engine};
    // Not owned: the scene's objects hold both components. Null until Build, and no longer valid
    // once "Game" has loaded.
    MenuManager* menu = nullptr;
    MenuControl* control = nullptr;
};

}  // namespace game::testing
