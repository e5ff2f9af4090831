#pragma once
// MenuManager: the one controller of the menu scene "Menu" (on the object tagged "MenuManager").
// It shows one page at a time (main page with the garage, profile, settings, five level pages),
// runs the garage (showroom cars, paint, tyres, purchase, upgrades, fuel and repair, the modal
// window), level selection and loading, and the settings. It keeps no copy of saved values: every
// operation reads the keys it needs at the moment it runs and writes changes back at once.
//
// The operations are split over several files by subject: MenuManager.cpp (set-up, pages, the
// per-frame update), MenuLevels.cpp (level display, selection, loading), MenuGarage.cpp (cars,
// paint, tyres, purchase, upgrades), MenuService.cpp (fuel, repair, modal window, videos),
// MenuSettings.cpp (volume, control layout, bindings, language).

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/progress/ControlBindings.h"
#include "game/progress/SceneHandoff.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioSource;
class Button;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace game {

class ApplicationQuit;
class Language;
class MenuControl;

class MenuManager final : public engine::Component {
public:
    enum class MenuStates {
        MainMenu = 0,
        Profile = 1,
        Settings = 2,
        Level_1_10 = 3,
        Level_11_20 = 4,
        Level_21_30 = 5,
        Level_31_40 = 6,
        Level_41_50 = 7,
    };

    // --- class-wide values, shared with the level scene (see SceneHandoff) ---
    static inline std::string& language = SceneHandoff::language;
    static inline std::string& upgradeType = SceneHandoff::upgradeType;
    static inline bool& openModalFromGame = SceneHandoff::openModalFromGame;
    /// Reward completion requests: the next frame clears one and runs AfterVideoOil/Repair.
    static inline bool oilDone = false;
    static inline bool repairDone = false;
    /// How far the menu advances the advertising timer (GameManager::adTime).
    static constexpr float kMenuAdTime = 120.0f;

    // --- pages ---
    engine::Ref<engine::GameObject> mainMenuPanel, profilePanel, settingsPanel;
    engine::Ref<engine::GameObject> level_1_10, level_11_20, level_21_30, level_31_40, level_41_50;

    // --- level list (scene: LevelPanel, LastLevelObject) ---
    engine::Ref<engine::GameObject> levelScroll;
    engine::Ref<engine::Transform> LevelPanel;
    engine::Vector3 LevelPanelVector;
    engine::Ref<engine::GameObject> LastLevelObject;
    int lastLevel = 0;

    // --- level buttons; index n-1 holds level n ---
    std::array<engine::Ref<engine::Image>, 50> level{};      ///< level1 … level50
    std::array<engine::Ref<engine::Text>, 50> levelText{};   ///< level1text … level50text
    std::array<engine::Ref<engine::Image>, 60> levelStar{};  ///< level1star … level60star
    /// Scene: Level1Lock … Level50Lock, t1 … t50, bG1 … bG50.
    std::array<engine::Ref<engine::GameObject>, 50> LevelLock{}, t{}, bG{};
    /// Scene: t1Lock … t10Lock, tT1 … tT10, bGT1 … bGT10 (levels 51 … 60).
    std::array<engine::Ref<engine::GameObject>, 10> tLock{}, tT{}, bGT{};

    // --- modal window ---
    engine::Ref<engine::GameObject> modalWindow;
    engine::Ref<engine::Text> modalTitle, modal_description, modal_upgradeCost, progressText;
    engine::Ref<engine::Button> modal_Button, modal_close;
    int neededCoin = 0;
    bool oilFromGame = false;
    bool repairFromGame = false;

    // --- garage ---
    engine::Ref<engine::GameObject> bglowright, modification, carLockSign, buy;
    engine::Ref<engine::Transform> carPosTransform, sceneTransform;
    std::array<engine::Ref<engine::GameObject>, 5> car{};      ///< car1 … car5
    std::array<engine::Ref<engine::GameObject>, 20> wheels{};  ///< FR, FL, RR, RL of each car
    engine::Ref<engine::Image> carTexture, carTire;
    std::array<engine::Ref<engine::Image>, 3> engineUpg{}, suspensionUpg{}, manouvreUpg{};
    engine::Ref<engine::Text> carNameText, coinText, fuelText, fuelInfo, fuelCost, serviceText, serviceCost,
        buyCoinText;
    engine::Color upgradedColor, notUpgradedColor, grayColor;

    // --- settings ---
    std::array<engine::Ref<engine::GameObject>, 4> control{};  ///< control1 … control4
    std::array<engine::Ref<engine::Image>, 5> audioBar{};      ///< audioBar1 … audioBar5
    std::vector<engine::Ref<Language>> langList;

    // --- loading (scene): two sets of three loading pictures ---
    std::array<engine::Ref<engine::GameObject>, 3> LoadingScreen{}, LoadingScreenTR{};

    // --- sounds ---
    std::shared_ptr<engine::AudioClip> click, negative, positive;

    // --- other (scene) ---
    engine::Ref<engine::GameObject> menuControlObject;
    int pageIndex = 0;
    engine::Ref<engine::GameObject> watchVideoButton;
    /// The quit key (scene): enabled only while nothing is open over the garage, so that Escape
    /// first closes what is open and quits only from the plain garage page.
    engine::Ref<ApplicationQuit> applicationQuit;

    /// The current page.
    MenuStates menuState() const { return m_menuState; }

    // --- engine hooks ---
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    const engine::OperationTable& Operations() const override;
    const engine::FieldTable& Fields() const override;

    // --- pages ---
    void PlayButton();
    void ProfileButton();
    void SettingsButton();
    void BackToMainMenu();
    void ExitGameButton();
    void Level_1_10_Back();
    void Level_1_10_Forward();
    void Level_11_20_Back();
    void Level_11_20_Forward();
    void Level_21_30_Back();
    void Level_21_30_Forward();
    void Level_31_40_Back();
    void Level_31_40_Forward();
    void Level_41_50_Back();
    void Achievements() {}
    void Leaderboards() {}
    /// The back key (Escape): closes the modal window, the panel of other games, a page over the
    /// garage (as its back button does) or the shop or level step of the guided flow, one at a
    /// time. False when nothing was open (then the quit key has the press).
    bool Back();
    /// True when nothing is open over the garage's main page and no level is being loaded.
    bool AtPlainPage() const;

    // --- levels and loading ---
    void SelectLevel(int levelID);
    bool CheckIfCanOpen();
    void OpenGame();
    void UpdateLevels();
    void UpdateStars();
    /// Starts the background load of "Game" (the fuel and repair windows' paid path).
    void AsyncLevelLoading();
    /// Local x of the level panel for the level at place k of the walk (51…60, 1…50).
    static float PanelPosition(int place) { return 12490.0f - 420.0f * static_cast<float>(place); }

    // --- showroom and purchase ---
    void LeftCar();
    void RightCar();
    void ChangeColorLeft();
    void ChangeColorRight();
    void ChangeTireLeft();
    void ChangeTireRight();
    void BuyCar();
    static const char* CarName(int car);
    /// 1500, 3000, 4500, 6000 for cars 2 … 5; 0 otherwise.
    static int CarPrice(int car);

    // --- upgrades ---
    void EngineUpgrade();
    void ManouvreUpgrade();
    void SuspensionUpgrade();
    void EngineUpgPhase1();
    void ManouvreUpgPhase1();
    void SuspensionUpgPhase1();

    // --- fuel, repair, modal window ---
    void OilRefill();
    void DamageRepair();
    void CloseModal();
    void WatchVideoButton();
    void AfterVideoOil();
    void AfterVideoRepair();

    // --- settings ---
    void AudioUp();
    void AudioDown();
    void ControlLeft();
    void ControlRight();
    void ChangeLanguage();
    void CallUpdateLanguages();
    /// Applies the saved volume step to the master volume (at start; see Start).
    static void ApplySavedVolume();

    // --- control bindings on the settings page ---
    /// Waits for the next key (or pad button) press to bind to `action`; Escape cancels.
    void BeginRebindKey(BindAction action);
    void BeginRebindPad(BindAction action);
    void ResetBindings();
    /// The action waiting for a key, if any.
    std::optional<BindAction> rebinding() const { return m_rebind; }
    bool rebindingPad() const { return m_rebindPad; }
    /// Labels of the bindings table ("Key"/"Pad" texts per action), refreshed by UpdateBindings.
    std::array<engine::Ref<engine::Text>, ControlBindings::kActionCount> bindKeyText{}, bindPadText{};
    void UpdateBindings();

    // Display refreshers (also used by MenuControl and tests).
    void CheckMenuState();
    void UpdateCoinText();
    void InitAllCars();
    void VisibleCarToShow();
    void UpdateCarTexture();
    void UpdateCarTire();
    void CheckLockSign();
    void UpdateCarName();
    void UpdateColorSprites();
    void UpdateTireSprites();
    void UpdateAcquiredAndBuy();
    void UpdateEngineSection();
    void UpdateManouvreSection();
    void UpdateSuspensionSection();
    void UpdateOilSprites();
    void CalculateOilMeter();
    void UpdateDamageBar();
    void UpdateDamageMeter();
    void UpdateAudioSection();
    void UpdateControlSection();
    void OpenModalWindow();
    void SetNoCoinButton();
    void NotEnoughWatchVideo();

    /// Developer keys, active only with --dev (U, L, X, T, Q, M).
    void UnlockAllLevelsDebug();
    void LockAllLevelsDebug();
    void LockCars();
    void LockUpdates();

    /// Sets the page directly (scripted play); a value outside 0 … 7 changes nothing.
    void SetMenuState(int state);
    /// Name of the last sound cue played ("click", "negative", "positive"), for tests.
    const std::string& lastCue() const { return m_lastCue; }
    int cueCount() const { return m_cueCount; }

private:
    void LookUp();
    void Page(MenuStates state);
    void PlayClick();
    void PlayNegative();
    void PlayPositive();
    void PlayCue(const std::shared_ptr<engine::AudioClip>& clip, const char* name);
    void Upgrade(int which);  // 0 brakes, 1 steering, 2 suspension
    void UpgPhase1(int which);
    void UpdateSection(int which);
    void BuildUpgradeWindow(int coins);
    void ApplyPaint(int car, int value);
    void StepCar(int dir);  // -1 left, +1 right
    void StepPaint(int dir);
    void StepTyre(int dir);
    void PollRebind();
    MenuControl* Flow() const;

    MenuStates m_menuState = MenuStates::MainMenu;
    engine::AudioSource* m_audio = nullptr;
    std::string m_lastCue;
    int m_cueCount = 0;
    std::optional<BindAction> m_rebind;
    bool m_rebindPad = false;
    bool m_looked = false;
    bool m_readyReported = false;
    bool m_leaving = false;  // a level load has started
};

}  // namespace game
