// MenuManager: set-up and start, the page state machine, the per-frame update and the sound cues.
#include "game/menu/MenuManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menu/Language.h"
#include "game/menu/MenuBridge.h"
#include "game/menu/MenuControl.h"
#include "game/menu/MenuUi.h"
#include "game/props/Props.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SavedProgress.h"

namespace game {

using engine::GameObject;
using engine::KeyCode;
using engine::PlayerPrefs;
using namespace menu_ui;

// Pairs operation names with methods, so they can be started by name. The names are plain strings
// that must match their users exactly: SelectLevel starts "OpenGame" through Invoke, and Back and
// AtPlainPage ask IsInvoking for the same name. The table is built on the first call and kept for
// later ones.
const engine::OperationTable& MenuManager::Operations() const {
    static const auto table = engine::OperationTable::Of<MenuManager>({
        {"PlayButton", &MenuManager::PlayButton},
        {"ProfileButton", &MenuManager::ProfileButton},
        {"SettingsButton", &MenuManager::SettingsButton},
        {"BackToMainMenu", &MenuManager::BackToMainMenu},
        {"ExitGameButton", &MenuManager::ExitGameButton},
        {"Level_1_10_Back", &MenuManager::Level_1_10_Back},
        {"Level_1_10_Forward", &MenuManager::Level_1_10_Forward},
        {"Level_11_20_Back", &MenuManager::Level_11_20_Back},
        {"Level_11_20_Forward", &MenuManager::Level_11_20_Forward},
        {"Level_21_30_Back", &MenuManager::Level_21_30_Back},
        {"Level_21_30_Forward", &MenuManager::Level_21_30_Forward},
        {"Level_31_40_Back", &MenuManager::Level_31_40_Back},
        {"Level_31_40_Forward", &MenuManager::Level_31_40_Forward},
        {"Level_41_50_Back", &MenuManager::Level_41_50_Back},
        {"Achievements", &MenuManager::Achievements},
        {"Leaderboards", &MenuManager::Leaderboards},
        {"OpenGame", &MenuManager::OpenGame},
        {"SelectLevel", &MenuManager::SelectLevel},
        {"AsyncLevelLoading", &MenuManager::AsyncLevelLoading},
        {"LeftCar", &MenuManager::LeftCar},
        {"RightCar", &MenuManager::RightCar},
        {"ChangeColorLeft", &MenuManager::ChangeColorLeft},
        {"ChangeColorRight", &MenuManager::ChangeColorRight},
        {"ChangeTireLeft", &MenuManager::ChangeTireLeft},
        {"ChangeTireRight", &MenuManager::ChangeTireRight},
        {"BuyCar", &MenuManager::BuyCar},
        {"EngineUpgrade", &MenuManager::EngineUpgrade},
        {"ManouvreUpgrade", &MenuManager::ManouvreUpgrade},
        {"SuspensionUpgrade", &MenuManager::SuspensionUpgrade},
        {"EngineUpgPhase1", &MenuManager::EngineUpgPhase1},
        {"ManouvreUpgPhase1", &MenuManager::ManouvreUpgPhase1},
        {"SuspensionUpgPhase1", &MenuManager::SuspensionUpgPhase1},
        {"OilRefill", &MenuManager::OilRefill},
        {"DamageRepair", &MenuManager::DamageRepair},
        {"CloseModal", &MenuManager::CloseModal},
        {"WatchVideoButton", &MenuManager::WatchVideoButton},
        {"AfterVideoOil", &MenuManager::AfterVideoOil},
        {"AfterVideoRepair", &MenuManager::AfterVideoRepair},
        {"AudioUp", &MenuManager::AudioUp},
        {"AudioDown", &MenuManager::AudioDown},
        {"ControlLeft", &MenuManager::ControlLeft},
        {"ControlRight", &MenuManager::ControlRight},
        {"ChangeLanguage", &MenuManager::ChangeLanguage},
        {"ResetBindings", &MenuManager::ResetBindings},
    });
    return table;
}

// Prepares everything that Start and Update rely on. The order matters: first-run values are saved
// before anything reads them, LookUp finds the stand and labels before the showroom uses them, and
// the colours are set before UpdateLevels tints the level buttons.
void MenuManager::Awake() {
    // 1. Language: collect the scene's localised labels and apply the code.
    language = "en";
    // Emptied first so that a repeated run does not list a label twice.
    langList.clear();
    for (Language* l : engine::FindObjectsOfType<Language>()) langList.emplace_back(l);
    CallUpdateLanguages();
    // 2. First run.
    SavedProgress::RunFirstRunSetup();
    // 3. The objects the menu drives.
    LookUp();
    // 4. Colours.
    upgradedColor = engine::Color(1, 1, 1, 1);
    notUpgradedColor = engine::Color(0, 0, 0, 1);
    grayColor = engine::Color(0.1f, 0.1f, 0.1f, 1);
    // 5. Sound cues, played on the one audio source of this object.
    click = engine::Resources::Load<engine::AudioClip>("Audio/click");
    negative = engine::Resources::Load<engine::AudioClip>("Audio/negative");
    positive = engine::Resources::Load<engine::AudioClip>("Audio/positive");
    m_audio = GetComponent<engine::AudioSource>();
    // An object without an audio source gets one here, so the cues do not depend on the scene
    // providing it.
    if (!m_audio) m_audio = gameObject().AddComponent<engine::AudioSource>();
    // The source is for cues only and must stay silent until PlayCue starts it.
    m_audio->playOnAwake = false;
    // 6. The showroom.
    InitAllCars();
    // These calls need the models and wheels that InitAllCars has just stored; before it they
    // would find empty entries and change nothing.
    VisibleCarToShow();
    UpdateCarTexture();
    UpdateCarTire();
    CheckLockSign();
    // 7. Level numbers.
    for (auto& label : levelText)
        if (label) label->fontSize = 54;
    // 8. Displays.
    UpdateLevels();
    UpdateControlSection();
    UpdateAudioSection();
    UpdateCarName();
    UpdateBindings();
}

// Fills the references to scene objects by name, tag or child path. A renamed object leaves its
// reference empty rather than stopping the start, so the paths here must follow the scene. Parents
// are looked up before their children.
void MenuManager::LookUp() {
    GameObject* mainRoot = GameObject::Find("MainMenuNew");
    mainMenuPanel = Child(mainRoot, "BGTOP");
    bglowright = Child(mainRoot, "BGLOWRIGHT");
    modification = GameObject::Find("NewGUI/Scrolls/ScrollShop");
    carNameText = ChildComponent<engine::Text>(mainMenuPanel.get(), "CarName/CarNameText");

    profilePanel = GameObject::FindWithTag("ProfilePanel");
    settingsPanel = GameObject::FindWithTag("SettingsPanel");

    modalWindow = GameObject::Find("ModalWindow");
    GameObject* modalImage = Child(modalWindow.get(), "Panel/Image");
    modal_Button = ChildComponent<engine::Button>(modalImage, "UpgradeCost");
    modal_description = ChildComponent<engine::Text>(modalImage, "Description");
    modal_close = ChildComponent<engine::Button>(modalImage, "Close");
    progressText = ChildComponent<engine::Text>(modalImage, "Progress");
    // The scene may leave these two to the look-up: the title and the action button's label.
    if (!modalTitle) modalTitle = ChildComponent<engine::Text>(modalImage, "Title");
    // Needs modal_Button, so it has to come after that look-up. A label already set in the scene
    // is kept.
    if (!modal_upgradeCost && modal_Button)
        modal_upgradeCost = modal_Button->GetComponentInChildren<engine::Text>(true);
    SetText(progressText, "");
    Show(progressText, false);
    // The window starts hidden; Start opens it again if a request came from the game.
    Show(modalWindow, false);

    GameObject* settingsRoot = Child(settingsPanel.get(), "SettingsPanel");
    for (int i = 0; i < 4; ++i) control[i] = Child(settingsRoot, "Control/Control" + std::to_string(i + 1));
    for (int i = 0; i < 5; ++i)
        audioBar[i] = ChildComponent<engine::Image>(settingsRoot, "Audio/AudioBar/AudioBar" + std::to_string(i + 1));
    for (BindAction a : ControlBindings::Actions()) {
        // The action's enum value is the index into both text arrays, while its name picks the
        // row, as in "Bindings/" + name + "/Key/Text". Texts already assigned are left alone.
        const int i = static_cast<int>(a);
        const std::string row = std::string("Bindings/") + ControlBindings::Name(a);
        if (!bindKeyText[i]) bindKeyText[i] = ChildComponent<engine::Text>(settingsRoot, row + "/Key/Text");
        if (!bindPadText[i]) bindPadText[i] = ChildComponent<engine::Text>(settingsRoot, row + "/Pad/Text");
    }

    const char* pageTags[5] = {"Level_1_10", "Level_11_20", "Level_21_30", "Level_31_40", "Level_41_50"};
    engine::Ref<GameObject>* pages[5] = {&level_1_10, &level_11_20, &level_21_30, &level_31_40, &level_41_50};
    for (int p = 0; p < 5; ++p) {
        *pages[p] = GameObject::FindWithTag(pageTags[p]);
        // Page p holds ten levels: p = 2 covers 21 … 30, stored at indices 20 … 29. Levels 51 … 60
        // have no such page and appear only in the scroll.
        for (int n = p * 10 + 1; n <= p * 10 + 10; ++n) {
            level[n - 1] = ChildComponent<engine::Image>(pages[p]->get(), "Panel/Level" + std::to_string(n));
            if (level[n - 1]) levelText[n - 1] = ChildComponent<engine::Text>(&level[n - 1]->gameObject(), "Text");
        }
    }
    levelScroll = GameObject::FindWithTag("LevelScroll");
    for (int n = 1; n <= 60; ++n) {
        // Only the background name restarts after level 50. Level 51 is found at
        // "Levels/LEVELBGT1/LEVEL51/StarL51".
        const std::string bg = n <= 50 ? "LEVELBG" + std::to_string(n) : "LEVELBGT" + std::to_string(n - 50);
        levelStar[n - 1] = ChildComponent<engine::Image>(
            levelScroll.get(), "Levels/" + bg + "/LEVEL" + std::to_string(n) + "/StarL" + std::to_string(n));
    }

    // Stays null when the scene has no such object; InitAllCars then uses a default position and
    // rotation.
    carPosTransform = GameObject::Find("CarPos") ? &GameObject::Find("CarPos")->transform() : nullptr;
    sceneTransform = GameObject::Find("Scene") ? &GameObject::Find("Scene")->transform() : nullptr;

    // The car area belongs to the parent of the main panel, not to the panel itself, so the path
    // starts one step higher. Both the panel and its parent are tested before being dereferenced.
    GameObject* mainParent = mainMenuPanel && mainMenuPanel->transform().parent()
                                 ? &mainMenuPanel->transform().parent()->gameObject()
                                 : nullptr;
    carLockSign = Child(mainParent, "CarModelArea/CarLockSign");
    buy = Child(mainParent, "CarModelArea/BuyButton");
    buyCoinText = ChildComponent<engine::Text>(buy.get(), "BuyCoinText");

    GameObject* mm = mainMenuPanel.get();
    fuelCost = ChildComponent<engine::Text>(mm, "Middle/FillOil/OilCostBG/OilCostText");
    fuelText = ChildComponent<engine::Text>(mm, "Top/Gas/GasInfoBG/GasInfoText");
    fuelInfo = ChildComponent<engine::Text>(mm, "Middle/FillOil/OilText");
    serviceCost = ChildComponent<engine::Text>(mm, "Middle/Repair/RepairCostBG/RepairCostText");
    serviceText = ChildComponent<engine::Text>(mm, "Middle/Repair/RepairIcon/RepairText");
    coinText = ChildComponent<engine::Text>(mm, "Top/Coin/CoinInfoBG/CoinInfoText");

    // Clears old wheel references; InitAllCars fills them afterwards, so LookUp must not run after
    // it.
    wheels.fill(nullptr);
    carTexture = ChildComponent<engine::Image>(bglowright.get(), "Color/ColorSprite");
    carTire = ChildComponent<engine::Image>(bglowright.get(), "Rim/RimSprite");

    const char* sections[3] = {"Brake", "Suspension", "Steer"};
    // Each entry pairs with the section name at the same place, so "Brake" fills engineUpg and
    // "Steer" fills manouvreUpg. This order differs from the track numbers of UpdateSection, where
    // steering is 1 and suspension is 2.
    std::array<engine::Ref<engine::Image>, 3>* pictures[3] = {&engineUpg, &suspensionUpg, &manouvreUpg};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 3; ++i)
            (*pictures[s])[i] =
                ChildComponent<engine::Image>(modification.get(), std::string(sections[s]) + "/UpgradeSection/Upgrade" +
                                                                      std::to_string(i + 1) + "BG");
    // Set last, so the flag is true only after the whole look-up has run.
    m_looked = true;
}

void MenuManager::Start() {
    ApplySavedVolume();  // the saved step holds from the first frame, not only after a press
    UpdateLevels();
    // The state is set directly and not through Page, which would play a click as the menu opens.
    m_menuState = MenuStates::MainMenu;
    CheckMenuState();
    UpdateStars();
    UpdateOilSprites();
    UpdateCoinText();
    UpdateDamageBar();
    UpdateColorSprites();
    UpdateTireSprites();
    UpdateEngineSection();
    UpdateManouvreSection();
    UpdateSuspensionSection();
    UpdateAcquiredAndBuy();
    // The request is cleared once served, so it opens the window a single time.
    if (openModalFromGame) {
        OpenModalWindow();
        openModalFromGame = false;
    }
    // Level 51 is saved as open on every start. The write follows this start's UpdateLevels, so it
    // takes effect for the panel position from the next refresh on.
    PlayerPrefs::SetInt(ProgressKeys::Level(51), 1);
}

// Runs the frame in a fixed order: flow page, developer keys, back key, key capture, rewards, then
// displays. The coin label comes last and so shows changes made earlier in the same frame.
void MenuManager::Update() {
    // Runs once, in the first Update.
    if (!m_readyReported) {
        // Every component has started: the buttons take clicks from this frame on.
        m_readyReported = true;
        engine::Debug::Log("Menu: ready for input at frame " + std::to_string(engine::Time::frameCount()));
        // The "menu-ready" scenario ends the program with exit code 0 as soon as the menu has got
        // this far.
        if (engine::CommandLine::scenario() == "menu-ready") engine::Application::Quit(0);
    }
    // 1. The guided flow's page.
    if (menuControlObject)
        if (auto* mc = menuControlObject->GetComponent<MenuControl>()) pageIndex = mc->pageIndex;
    // 2. Developer keys (held: repeated every frame).
    if (engine::CommandLine::dev() && !m_rebind) {
        using engine::Input;
        if (Input::GetKey(KeyCode::U)) UnlockAllLevelsDebug();
        if (Input::GetKey(KeyCode::L)) LockAllLevelsDebug();
        if (Input::GetKey(KeyCode::X)) PlayerPrefs::SetInt(ProgressKeys::Coin, 9999);
        if (Input::GetKey(KeyCode::T)) PlayerPrefs::SetInt(ProgressKeys::Coin, 100);
        if (Input::GetKey(KeyCode::Q)) LockCars();
        if (Input::GetKey(KeyCode::M)) LockUpdates();
    }
    // The back key: a key capture of the settings takes it first (PollRebind cancels it).
    if (!m_rebind && engine::Input::GetKeyDown(KeyCode::Escape)) Back();
    // Has to stay after the back-key test. If the capture were cancelled first, m_rebind would
    // already be empty and the same Escape press would also go to Back.
    PollRebind();
    // 3. Reward requests, at most one per frame, fuel first.
    if (oilDone) {
        // The flag is cleared before the reward is handled, so each request is served once. If
        // both flags are set, the repair waits for the next frame.
        oilDone = false;
        AfterVideoOil();
    } else if (repairDone) {
        repairDone = false;
        AfterVideoRepair();
    }
    // 4. Advertising timer.
    if (SceneHandoff::adTime < kMenuAdTime) SceneHandoff::adTime += engine::Time::deltaTime();
    // 5. The free-coins button.
    Show(watchVideoButton, true);
    // 6. Coins follow every change of "Coin".
    UpdateCoinText();
}

void MenuManager::LateUpdate() {
    // Decided after the frame's updates, for the next frame: Escape then quits only if this frame
    // left nothing open, whichever of the two components runs first.
    if (ApplicationQuit* quit = applicationQuit.get()) quit->enabled = AtPlainPage();
}

// --- pages ---

MenuControl* MenuManager::Flow() const {
    // Null when there is no flow object or it lacks the component, so callers must test the
    // result.
    return menuControlObject ? menuControlObject->GetComponent<MenuControl>() : nullptr;
}

// True only when the garage is in view with nothing over it and nothing under way. It has to cover
// whatever Back can close or step out of; a state missing here would let Escape quit the program
// instead of going back. Without a flow, the two flow conditions count as met.
bool MenuManager::AtPlainPage() const {
    const MenuControl* flow = Flow();
    return !m_leaving && !IsInvoking("OpenGame") && !m_rebind && !engine::DesktopAdService::isShowingVideo() &&
           m_menuState == MenuStates::MainMenu && !Shown(modalWindow) && !(flow && Shown(flow->OurGames)) &&
           !(flow && flow->pageIndex != 2);
}

// Closes or leaves one thing per call, from the top down: the window, the panel of other games, a
// menu page, then a page of the guided flow. It returns true when something was handled and false
// when there was nothing to leave or input is blocked.
bool MenuManager::Back() {
    // During the one-second wait before OpenGame, a level load, a key capture or a video, going
    // back would change the menu beneath it, so the call is refused.
    if (m_leaving || IsInvoking("OpenGame") || m_rebind || engine::DesktopAdService::isShowingVideo()) return false;
    if (Shown(modalWindow)) {
        CloseModal();
        return true;
    }
    MenuControl* flow = Flow();
    if (flow && Shown(flow->OurGames)) {
        flow->CloseOurGames();
        return true;
    }
    // A page over the garage goes where its own back button goes.
    using Op = void (MenuManager::*)();
    // Indexed by the value of MenuStates, so the entries must keep the order of the enum and of
    // the page list in CheckMenuState. The main menu at place 0 has no way back, and its null
    // entry lets the code go on to the flow's pages.
    static constexpr Op kPageBack[8] = {nullptr,
                                        &MenuManager::BackToMainMenu,
                                        &MenuManager::BackToMainMenu,
                                        &MenuManager::Level_1_10_Back,
                                        &MenuManager::Level_11_20_Back,
                                        &MenuManager::Level_21_30_Back,
                                        &MenuManager::Level_31_40_Back,
                                        &MenuManager::Level_41_50_Back};
    if (const Op back = kPageBack[static_cast<int>(m_menuState)]) {
        (this->*back)();
        return true;
    }
    // The shop and the level choice of the guided flow step back to the garage.
    if (flow && flow->pageIndex == 1) {
        flow->NavNext();
        return true;
    }
    if (flow && flow->pageIndex == 3) {
        flow->NavBack();
        return true;
    }
    return false;
}

// Makes the visible panel match m_menuState by showing one of the eight and hiding the rest.
// Setting the state alone changes nothing on screen, so this call has to follow.
void MenuManager::CheckMenuState() {
    const int s = static_cast<int>(m_menuState);
    if (s < 0 || s > 7) return;
    engine::Ref<GameObject>* pages[8] = {&mainMenuPanel, &profilePanel, &settingsPanel, &level_1_10,
                                         &level_11_20,   &level_21_30,  &level_31_40,   &level_41_50};
    for (int i = 0; i < 8; ++i) Show(*pages[i], i == s);
}

// Changes the page by number and without a click sound. Numbers outside 0 … 7 are dropped before
// the cast, so the current page stays.
void MenuManager::SetMenuState(int state) {
    if (state < 0 || state > 7) return;
    m_menuState = static_cast<MenuStates>(state);
    CheckMenuState();
}

// Common path of the page buttons: click, new state, new panel.
void MenuManager::Page(MenuStates state) {
    PlayClick();
    m_menuState = state;
    CheckMenuState();
}

void MenuManager::PlayButton() {
    // Level 1 is saved as open on each press, so SelectLevel finds at least one playable level on
    // the first page.
    PlayerPrefs::SetInt(ProgressKeys::Level(1), 1);
    Page(MenuStates::Level_1_10);
}

void MenuManager::ProfileButton() {
    Page(MenuStates::Profile);
    // The mark is only ever set here; opening the profile offline leaves the saved value alone.
    if (MenuBridge::NetworkReachable()) PlayerPrefs::SetInt(ProgressKeys::Connected, 1);
}

void MenuManager::SettingsButton() {
    MenuBridge::ClickSelectBtn("SettingPanel");
    Page(MenuStates::Settings);
}

void MenuManager::BackToMainMenu() {
    // Leaving the settings drops a key capture still in progress. Otherwise m_rebind would stay
    // set, and Back and the developer keys would remain blocked on the main menu.
    m_rebind.reset();
    Page(MenuStates::MainMenu);
}
void MenuManager::ExitGameButton() { engine::Application::Quit(0); }
void MenuManager::Level_1_10_Back() { Page(MenuStates::MainMenu); }
void MenuManager::Level_1_10_Forward() { Page(MenuStates::Level_11_20); }
void MenuManager::Level_11_20_Back() { Page(MenuStates::Level_1_10); }
void MenuManager::Level_11_20_Forward() { Page(MenuStates::Level_21_30); }
// Back from 21-30 goes one page back, to 11-20.
void MenuManager::Level_21_30_Back() { Page(MenuStates::Level_11_20); }
void MenuManager::Level_21_30_Forward() { Page(MenuStates::Level_31_40); }
void MenuManager::Level_31_40_Back() { Page(MenuStates::Level_21_30); }
void MenuManager::Level_31_40_Forward() { Page(MenuStates::Level_41_50); }
void MenuManager::Level_41_50_Back() { Page(MenuStates::Level_31_40); }

// --- sound cues: one source, so a cue cuts off the one before it ---

void MenuManager::PlayCue(const std::shared_ptr<engine::AudioClip>& clip, const char* name) {
    // Name and count are noted before the checks below, so they record the request even when there
    // is no source or clip to play.
    m_lastCue = name;
    ++m_cueCount;
    if (!m_audio) return;
    m_audio->clip = clip;
    if (clip) m_audio->Play();
}
void MenuManager::PlayClick() { PlayCue(click, "click"); }
void MenuManager::PlayNegative() { PlayCue(negative, "negative"); }
void MenuManager::PlayPositive() { PlayCue(positive, "positive"); }

// --- developer keys ---

void MenuManager::UnlockAllLevelsDebug() {
    // Opens all 60 levels but leaves the stars alone. The refresh then ends on level 50, the last
    // in the walk order of UpdateLevels, and moves the panel there.
    for (int n = 1; n <= 60; ++n) PlayerPrefs::SetInt(ProgressKeys::Level(n), 1);
    UpdateLevels();
}

// Returns the levels to a fresh state in which only 51 is open. The star count of level 51 is
// kept, while the other 59 go to 0.
void MenuManager::LockAllLevelsDebug() {
    for (int n = 1; n <= 60; ++n)
        if (n != 51) PlayerPrefs::SetInt(ProgressKeys::Star(n), 0);
    UpdateStars();
    lastLevel = 51;
    for (int n = 1; n <= 60; ++n) PlayerPrefs::SetInt(ProgressKeys::Level(n), n == 51 ? 1 : 0);
    // Runs after the locks are saved. It finds 51 as the only open level, so lastLevel stays 51
    // and the panel goes to the first place.
    UpdateLevels();
}

void MenuManager::LockCars() {
    // Car 1 stays owned, since it has no price and could not be bought back.
    for (int c = 1; c <= 5; ++c) PlayerPrefs::SetInt(ProgressKeys::Car(c), c == 1 ? 1 : 0);
    UpdateAcquiredAndBuy();
}

// Sets the three tracks of all five cars to level 0, then redraws the sections of the shown car,
// which leaves none of its pictures lit.
void MenuManager::LockUpdates() {
    using F = ProgressKeys::CarField;
    for (int c = 1; c <= 5; ++c)
        for (F f : {F::Engine, F::Suspension, F::Manouvre}) PlayerPrefs::SetInt(ProgressKeys::Car(c, f), 0);
    UpdateEngineSection();
    UpdateSuspensionSection();
    UpdateManouvreSection();
}

}  // namespace game
