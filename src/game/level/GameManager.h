#pragma once
// GameManager: the controller of the level scene "Game", on the object tagged "GameManager".
//
// At set-up it finds the scene's panels, builds the level and the chosen car from the saved
// progress (level, start, car, lights, paint, tyres, upgrades, scenery and road materials), binds
// the cameras and the on-screen controls and starts playing. Each frame it turns the player's
// controls (touch wheel or tilt, pedals, buttons, keyboard, pad) into driving input for the car's
// CarInput, watches whether the car is stranded, advances the advertising timer and burns fuel.
// It owns the level's states (playing, paused, won, lost), the button actions (pause, resume,
// retry, next level, menu), the continue check that decides whether the next level may start,
// and the win sequence that pays stars, score and coins phase by phase.
//
// Time scale: 1 while playing, 0.01 while paused and after a loss, 0.001 once the win panel is
// complete. Delayed steps (title, win phases) run by name in scaled time.

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/math/Vector2.h"
#include "game/progress/SceneHandoff.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class EventTrigger;
class GameObject;
class Image;
class LensFlare;
class Material;
class Slider;
class Sprite;
class Text;
class Transform;
}  // namespace engine

namespace vehicle {
class KzVehicleController;
class KzWheelCollider;
}  // namespace vehicle

namespace game {

class Autopilot;
class CarInput;

class GameManager : public engine::Component {
public:
    enum class GameState : int { playing = 0, paused = 1, won = 2, lost = 3 };

    // --- class-wide values, kept across scene loads ---
    static inline int inLevelCoin = 0;  ///< Coins picked up in the running level
    static inline int hitCount = 0;     ///< Accident collisions in the running level
    /// Advertising timer (s): below 60 the level adds frame time; the menu advances it too.
    static inline float& adTime = SceneHandoff::adTime;

    // --- scene objects and state, in declaration order ---
    engine::GameObject* LoadingScreen = nullptr;   ///< (scene) Overlay shown when leaving for the menu
    engine::Transform* levelPosition = nullptr;    ///< "LevelPos": where main-series levels go
    engine::Transform* carPos = nullptr;           ///< The level's "StartPosition"
    std::vector<engine::Transform*> lTPosition;    ///< (scene) Placements of levels 51 … 60
    engine::GameObject* level = nullptr;           ///< The level built
    engine::GameObject* car = nullptr;             ///< The car built
    int chosenCar = 0;                             ///< Car 1 … 5 of this level
    int chosenCamera = 1;                          ///< View 1 … 3
    int chosenControl = 0;                         ///< Control layout 1 … 4 in force
    engine::GameObject* camera1 = nullptr;         ///< Chase camera ("MainCamera")
    engine::GameObject* camera2 = nullptr;         ///< High camera ("Camera2")
    engine::GameObject* camera3 = nullptr;         ///< On-car rig "Camera3Pos"
    engine::GameObject* camera4 = nullptr;         ///< On-car rig "Camera4Pos"
    engine::GameObject* camera5 = nullptr;         ///< (scene) Third view
    std::array<engine::GameObject*, 4> control{};  ///< Layouts "Control1" … "Control4"
    CarInput* inputScript = nullptr;               ///< The car's driver input
    bool dripOil = false;                          ///< Gas held: fuel burns
    float dripRate = 0.0f;                         ///< Held-gas time at which the next unit burns (s)
    float dripTime = 0.0f;                         ///< Held-gas time in this level (s)
    engine::Transform* inGameOilBar = nullptr;     ///< Fuel gauge bar (x scale = fuel)
    engine::Transform* inGameDamageBar = nullptr;  ///< Condition gauge bar
    engine::Text* coinText = nullptr;              ///< HUD coin counter
    engine::Text* levelInfo1Big = nullptr;         ///< Large level title
    engine::Text* levelInfo2Small = nullptr;       ///< Small level title
    GameState gameState = GameState::playing;
    engine::GameObject* canvas = nullptr;
    engine::GameObject* hudMenu = nullptr;
    engine::GameObject* loseMenu = nullptr;
    engine::GameObject* winMenu = nullptr;
    engine::GameObject* pauseMenu = nullptr;
    engine::GameObject* currentControl = nullptr;  ///< The layout in force
    std::array<engine::Image*, 4> gearImage{};     ///< Gear buttons of the four layouts
    std::array<engine::Image*, 4> handbrakeImage{};
    std::array<engine::Image*, 4> gasImage{};
    std::array<engine::Image*, 4> brakeImage{};
    bool brakeLit = false;                    ///< Brake lights on
    bool reverseLit = false;                  ///< Reversing lights on
    engine::GameObject* success_w = nullptr;  ///< Win panel parts
    engine::GameObject* star_w = nullptr;
    engine::GameObject* coin_w = nullptr;
    engine::GameObject* coinText_w = nullptr;
    engine::GameObject* score_w = nullptr;
    engine::GameObject* scoreText_w = nullptr;
    engine::GameObject* sendToProfile_w = nullptr;
    engine::GameObject* rightMenus_w = nullptr;
    int posID = 0;                                      ///< Index into lTPosition (level − 51)
    engine::Text* totalCoinText = nullptr;              ///< (scene) "TOTAL COIN :" line
    engine::GameObject* InGameAd = nullptr;             ///< (scene) Promotion element of the win panel
    engine::GameObject* controlSettingsMenu = nullptr;  ///< (scene) Control-settings window
    engine::GameObject* RateUsMenu = nullptr;           ///< (scene) Rating prompt
    int DontAsk = 0;
    int customControls = 0;
    bool lostGameCheck = false;                       ///< Lost through stranding already
    engine::GameObject* RandomImageObject = nullptr;  ///< (scene) Holder of RandomImage
    std::vector<engine::Component*> langListGame;     ///< Localised-text components of the scene
    std::vector<engine::LensFlare*> brakes;           ///< Brake lights of the car
    std::vector<engine::LensFlare*> reverses;         ///< Reversing lights of the car
    engine::GameObject* lvl_Obj = nullptr;            ///< The level's object set
    using MaterialPair = std::vector<std::shared_ptr<engine::Material>>;
    MaterialPair desert, stone, dirt, desert724, stone724, dirt724;       ///< Road material pairs (slot 0, slot 1)
    int starCoin = 0;                                                     ///< Star bonus of the win
    engine::GameObject* adImage = nullptr;                                ///< Win panel "Ad", hidden at set-up
    bool floatCheck = false;                                              ///< The car counts as stranded
    bool check1 = false, check2 = false, check3 = false, check4 = false;  ///< Wheel 0 … 3 off the ground
    float stuckTime = 0.0f;                                               ///< Stranded without a break (s)
    vehicle::KzVehicleController* carController = nullptr;
    vehicle::KzWheelCollider* wheel_fr = nullptr;
    vehicle::KzWheelCollider* wheel_fl = nullptr;
    vehicle::KzWheelCollider* wheel_rr = nullptr;
    vehicle::KzWheelCollider* wheel_rl = nullptr;
    // On-screen steering wheel and its settings window.
    engine::Text* wheelSpeedText = nullptr;       ///< (scene) Read-out of the return speed
    engine::Text* sensitivityText = nullptr;      ///< (scene) Read-out of the largest angle
    engine::Slider* sensitivitySlider = nullptr;  ///< (scene) 200 … 500
    engine::Slider* wheelSpeedSlider = nullptr;   ///< (scene) 10 … 100
    engine::Image* steeringWheel = nullptr;       ///< The wheel of the layout in force
    float maxAngle = 500.0f;                      ///< Largest wheel angle (degrees)
    float wheelFreeSpeed = 10.0f;                 ///< Return speed (degrees per frame)
    float centerDeadZoneRadius = 5.0f;            ///< (screen units)
    float defaultAlpha = 0.5f;
    float activeAlpha = 1.0f;
    bool Interactable = true;
    engine::Transform* wheelRect = nullptr;
    engine::CanvasGroup* canvasGroup = nullptr;
    float wheelAngle = 0.0f;  ///< Degrees, positive turns right
    float wheelTempAngle = 0.0f;
    float wheelNewAngle = 0.0f;
    bool isHold = false;
    engine::Vector2 wheelCenter;
    engine::Vector2 touchPos;
    engine::EventTrigger* eventTrigger = nullptr;
    engine::Image* wheel1 = nullptr;  ///< "Control1" / "Steer"
    engine::Image* wheel2 = nullptr;  ///< "Control2" / "Steer"

    // --- desktop play and the autopilot ---
    /// A device (keyboard, pad, autopilot) holds the wheel this frame: the wheel does not return
    /// and the steering value is wheelAngle / maxAngle in every layout. Cleared each frame.
    bool deviceSteering = false;
    float keyboardSteerSpeed = 1200.0f;  ///< Keyboard wheel speed (degrees per second)
    Autopilot* autopilot = nullptr;      ///< Drives in place of the player while enabled
    /// Hands the car to the autopilot (on) or back to the player (off, with the pedals let go).
    /// A level starts with it on when the command line asks for --autopilot or a script said
    /// "autopilot on" (it stays on through retries and next levels until "autopilot off").
    void EnableAutopilot(bool on);
    static inline bool autopilotWanted = false;
    bool autopilotOn() const;

    // --- set-up and frame ---
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    const engine::OperationTable& Operations() const override;
    const engine::FieldTable& Fields() const override;

    // --- states and buttons ---
    void CheckGameState();
    void LostGame();
    void WinGame();
    void PauseButton();
    void ResumeButton();
    void RetryButton();
    void NextLevelButton();
    void MainMenuButton();
    void CheckInterstitial();
    void CallUpdateLanguages();
    void ShowLevelInfo();
    void CloseBigInfo();
    void CloseBig();
    void DontAskAgain();
    void MaybeLater();
    void CloseThankYouWindow();
    void SendToProfileButton();
    /// The rating and store-page operations of the scene, which do nothing.
    void RateUsPage() {}
    void InGameRateUs() {}
    void OpenPlayStorePage() {}
    void OpenQuenbyStorePage() {}
    void OpenTavernoStorePage() {}
    void OpenRateUsMenu() {}
    void ThankYou() {}
    /// Leaves only with enough fuel and condition; otherwise asks the menu for a refill or repair.
    void ContinueCheck(bool withLoadingScreen = true);

    // --- level set-up and car dressing ---
    void InitLevel();
    void InstantiateCar();
    void ApplyBrakeUpgrade();
    void ApplySteerUpgrade();
    void ApplySuspensionUpgrade();
    void InitLights();
    void UpdateCarTexture();
    void UpdateTireTexture();
    void UpdateEnvironmentAndMaterials();

    // --- fuel, damage and pickups ---
    void UpdateInGameOilBar();
    void UpdateInGameDamageBar();
    void UpdateCoinText();

    // --- win sequence ---
    void UnlockLevel();
    int GetStar() const;
    int CalculatePoint() const;
    void WinPhase1();
    void WinPhase2();
    void WinPhase3();
    void WinPhase4();
    void WinPhase5();
    void WinPhase6();
    void WinPhase7();
    void WinPhase8();
    void WinPhase9();
    void InvokedScore();
    void InvokedAch();
    // Game services (leaderboard score and achievement of a won level).
    void SubmitScoreIOS();
    void UnlockAchievementIOS();
    void LoadAchievementIOS();

    // --- on-screen controls ---
    void InitControls();
    void UpdateControl();
    void CheckControl();
    void ChangeWheel();
    void SetupListeners();
    void GasDown();
    void GasUp();
    void BrakeDown();
    void BrakeUp();
    void Gear();
    void Handbrake();
    void OpenControlSettingsWindow();
    void CloseControlSettingsWindow();
    void SaveSettings();
    void DefaultSettings();
    float GetInput() const { return wheelAngle / maxAngle; }

    // --- cameras ---
    void InitCamerasGO();
    void InitCameraTargets();
    void UpdateCurrentCam();
    void CameraButton();

    /// The manager of the loaded level scene (the object tagged "GameManager"), or null.
    static GameManager* Find();

private:
    void ControlSettingsReadout();
    void DevelopmentKeys();
    void DesktopControls();
    void StrandingCheck();
    void UpdateLights();
    /// The on-screen wheel's frame; true when the frame's remaining steps are skipped.
    bool SteeringWheelFrame();
    void SteerCar();
    void BurnFuel();
    void SetPictures(std::array<engine::Image*, 4>& images, const char* sprite);
    void ApplyRoadMaterials(const MaterialPair& normal, const MaterialPair& swapped, bool markerCheck);
    void LoadScene(const char* scene);
    engine::Coroutine FadeBigTitle(float seconds);
    engine::Coroutine ReportAfterRealDelay(bool achievement);

    // Keyboard and pad state of the last frame, for press and release edges.
    bool m_keyGas = false, m_keyBrake = false, m_keyHandbrake = false;
    bool m_hadFocus = true;
    int m_keySteerFrames = 0;
};

}  // namespace game
