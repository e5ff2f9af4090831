/*
 * Runs one level from set-up to its end. Awake spawns the level, then the car at the level's
 * start, then ties lights, paint, cameras and controls to that car. Each frame, keys, pad,
 * autopilot or the on-screen wheel end up in the same pedal methods and wheelAngle, which are
 * passed on to CarInput. Changes of state set gameState first and then call CheckGameState, which
 * swaps the panels and starts the win sequence or the reload. The chosen level, car and layout are
 * read from PlayerPrefs whenever they are needed, and that is also how they reach the next scene.
 */
#include "game/level/GameManager.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/cameras/CamSmoothFollow.h"
#include "game/cameras/Camera2.h"
#include "game/cameras/FreeCameraSwitch.h"
#include "game/input/CarInput.h"
#include "game/input/WheelMath.h"
#include "game/level/Autopilot.h"
#include "game/level/PublisherBridge.h"
#include "engine/platform/GameServices.h"
#include "game/services/LevelServices.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SavedProgress.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

#include <fmt/format.h>

#include <array>
#include <string>

namespace game {

using engine::GameObject;
using engine::Mathf;
using engine::PlayerPrefs;
using engine::Time;
using engine::Vector3;
using CarField = ProgressKeys::CarField;

namespace {

// Accepts a null root and returns null for a missing path, so lookups can be chained without
// checks: with no canvas, hudMenu is null and so is everything searched below it.
GameObject* Child(GameObject* root, const char* path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

template <typename T>
T* ChildComponent(GameObject* root, const char* path) {
    // A missing object and a missing component both come back as null, which callers treat as
    // "this scene or car does not have it".
    GameObject* go = Child(root, path);
    return go ? go->GetComponent<T>() : nullptr;
}

void Show(GameObject* go, bool show) {
    if (go) go->SetActive(show);
}

// Switches the whole object that carries the component, not just the component, so its children go
// with it.
void Show(engine::Component* c, bool show) {
    if (c) c->gameObject().SetActive(show);
}

int LevelToOpen() { return PlayerPrefs::GetInt(ProgressKeys::LevelToOpen); }
int ChosenCarKey() { return PlayerPrefs::GetInt(ProgressKeys::ChosenCar); }
int ControlKey() { return PlayerPrefs::GetInt(ProgressKeys::Control); }
// Layouts 3 and 4 steer by tilting the device; 1 and 2 have an on-screen wheel.
bool TiltLayout(int control) { return control == 3 || control == 4; }

std::shared_ptr<engine::Template> LoadTemplate(const std::string& path, bool quiet) {
    // quiet is passed for templates that a level can do without. Either way a null result goes on
    // to Spawn, which then returns null.
    return quiet ? engine::Resources::TryLoad<engine::Template>(path) : engine::Resources::Load<engine::Template>(path);
}

GameObject* Spawn(const std::string& path, const Vector3& position, const engine::Quaternion& rotation,
                  bool quiet = false) {
    auto templ = LoadTemplate(path, quiet);
    return templ ? engine::Instantiate(templ, position, rotation) : nullptr;
}

// The road markers whose renderers take the swapped (surface, edge) pair.
constexpr std::array<const char*, 12> kSwapMarkers{"_7_",  "_24_", "_62_", "_45_", "_59_", "_43_",
                                                   "_46_", "_61_", "_49_", "_48_", "_60_", "_44_"};

}  // namespace

GameManager* GameManager::Find() {
    // Returns null when the tagged object is absent or lacks this component; callers have to
    // check.
    GameObject* go = GameObject::FindWithTag("GameManager");
    return go ? go->GetComponent<GameManager>() : nullptr;
}

const engine::OperationTable& GameManager::Operations() const {
    // Built once, on the first call, and shared by all instances. The names are plain strings that
    // the compiler does not check against callers: each name this file passes to Invoke has its
    // entry here, so a renamed method needs both places changed.
    static const auto table = engine::OperationTable::Of<GameManager>({
        {"CheckGameState", &GameManager::CheckGameState},
        {"LostGame", &GameManager::LostGame},
        {"WinGame", &GameManager::WinGame},
        {"PauseButton", &GameManager::PauseButton},
        {"ResumeButton", &GameManager::ResumeButton},
        {"RetryButton", &GameManager::RetryButton},
        {"NextLevelButton", &GameManager::NextLevelButton},
        {"MainMenuButton", &GameManager::MainMenuButton},
        {"CheckInterstitial", &GameManager::CheckInterstitial},
        {"CallUpdateLanguages", &GameManager::CallUpdateLanguages},
        {"ShowLevelInfo", &GameManager::ShowLevelInfo},
        {"CloseBigInfo", &GameManager::CloseBigInfo},
        {"CloseBig", &GameManager::CloseBig},
        {"DontAskAgain", &GameManager::DontAskAgain},
        {"MaybeLater", &GameManager::MaybeLater},
        {"CloseThankYouWindow", &GameManager::CloseThankYouWindow},
        {"SendToProfileButton", &GameManager::SendToProfileButton},
        {"RateUsPage", &GameManager::RateUsPage},
        {"InGameRateUs", &GameManager::InGameRateUs},
        {"OpenPlayStorePage", &GameManager::OpenPlayStorePage},
        {"OpenQuenbyStorePage", &GameManager::OpenQuenbyStorePage},
        {"OpenTavernoStorePage", &GameManager::OpenTavernoStorePage},
        {"OpenRateUsMenu", &GameManager::OpenRateUsMenu},
        {"ThankYou", &GameManager::ThankYou},
        {"UnlockLevel", &GameManager::UnlockLevel},
        {"WinPhase1", &GameManager::WinPhase1},
        {"WinPhase2", &GameManager::WinPhase2},
        {"WinPhase3", &GameManager::WinPhase3},
        {"WinPhase4", &GameManager::WinPhase4},
        {"WinPhase5", &GameManager::WinPhase5},
        {"WinPhase6", &GameManager::WinPhase6},
        {"WinPhase7", &GameManager::WinPhase7},
        {"WinPhase8", &GameManager::WinPhase8},
        {"WinPhase9", &GameManager::WinPhase9},
        {"InvokedScore", &GameManager::InvokedScore},
        {"InvokedAch", &GameManager::InvokedAch},
        {"SubmitScoreIOS", &GameManager::SubmitScoreIOS},
        {"UnlockAchievementIOS", &GameManager::UnlockAchievementIOS},
        {"LoadAchievementIOS", &GameManager::LoadAchievementIOS},
        {"GasDown", &GameManager::GasDown},
        {"GasUp", &GameManager::GasUp},
        {"BrakeDown", &GameManager::BrakeDown},
        {"BrakeUp", &GameManager::BrakeUp},
        {"Gear", &GameManager::Gear},
        {"Handbrake", &GameManager::Handbrake},
        {"OpenControlSettingsWindow", &GameManager::OpenControlSettingsWindow},
        {"CloseControlSettingsWindow", &GameManager::CloseControlSettingsWindow},
        {"SaveSettings", &GameManager::SaveSettings},
        {"DefaultSettings", &GameManager::DefaultSettings},
        {"CameraButton", &GameManager::CameraButton},
        {"UpdateControl", &GameManager::UpdateControl},
    });
    return table;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void GameManager::Awake() {
    // The scene's localised texts (the menu's Language components, found by class name).
    langListGame.clear();
    // Texts in inactive menus are collected too, so they already have the right language when
    // their menu opens. If no such component type is registered, the list stays empty and
    // CallUpdateLanguages does nothing.
    if (const auto* language = engine::ComponentRegistry::Global().Find("Language"))
        for (GameObject* go : GameObject::AllObjects(/*includeInactive=*/true))
            if (engine::Component* c = language->get(*go)) langListGame.push_back(c);
    CallUpdateLanguages();
    // The saved volume step (0 … 5) is the master volume, also when a level is the first scene.
    if (const int step = PlayerPrefs::GetInt(ProgressKeys::Audio); step >= 0 && step <= 5)
        engine::AudioListener::volume = static_cast<float>(step) * 0.2f;

    brakeLit = false;
    reverseLit = false;
    // A lost level leaves the time scale at 0.01 and a won one at 0.001, so a new level has to put
    // normal speed back itself.
    Time::SetTimeScale(1.0f);
    dripOil = false;
    // These two counters are static and would otherwise carry over from the level played before.
    // GameLogic raises them; the stars, score and coin payout are worked out from them.
    inLevelCoin = 0;
    hitCount = 0;
    chosenCamera = 1;

    if (GameObject* pos = GameObject::Find("LevelPos")) levelPosition = &pos->transform();
    // The HUD parts are found by path under the canvas. Renaming an object in the scene leaves its
    // pointer null, and the part then silently stays unused instead of failing.
    canvas = GameObject::Find("Canvas");
    levelInfo1Big = ChildComponent<engine::Text>(canvas, "LevelInfo");
    levelInfo2Small = ChildComponent<engine::Text>(canvas, "LevelInfo2");
    hudMenu = Child(canvas, "HUD");
    if (GameObject* bar = Child(hudMenu, "OilBar/Bar")) inGameOilBar = &bar->transform();
    if (GameObject* bar = Child(hudMenu, "DamageBar/Bar")) inGameDamageBar = &bar->transform();
    coinText = ChildComponent<engine::Text>(hudMenu, "CoinBG/CoinCountText");
    loseMenu = Child(canvas, "LoseMenu");
    winMenu = Child(canvas, "WinMenu");
    success_w = Child(winMenu, "SuccessText");
    star_w = Child(winMenu, "Left/Star");
    coin_w = Child(winMenu, "Left/Coin");
    coinText_w = Child(winMenu, "Left/CoinText");
    score_w = Child(winMenu, "Left/Score");
    scoreText_w = Child(winMenu, "Left/ScoreText");
    adImage = Child(winMenu, "Left/Ad");
    Show(adImage, false);
    sendToProfile_w = Child(winMenu, "Left/SendToProfile");
    rightMenus_w = Child(winMenu, "Right");
    pauseMenu = Child(canvas, "PauseMenu");

    // The order matters: InitLevel finds carPos, InstantiateCar places the car there, and the
    // lights, paint, tyres and cameras below look for their parts under that car.
    InitLevel();
    InstantiateCar();
    InitLights();
    UpdateCarTexture();
    UpdateTireTexture();

    InitCamerasGO();
    InitCameraTargets();
    UpdateCurrentCam();

    // InitControls collects the layouts and UpdateControl picks currentControl from them, which
    // CheckGameState shows just below; run earlier, it would have no layout to show.
    InitControls();
    UpdateControl();

    gameState = GameState::playing;
    CheckGameState();

    // Null without a car. The pedal methods then still change pictures and lights but drive
    // nothing.
    inputScript = car ? car->GetComponent<CarInput>() : nullptr;

    ShowLevelInfo();

    UpdateInGameOilBar();
    UpdateInGameDamageBar();
    UpdateCoinText();

    UpdateEnvironmentAndMaterials();

    if (autopilotWanted || engine::CommandLine::Value("autopilot")) EnableAutopilot(true);
}

// The component is added once and afterwards only switched on and off, so a later call takes up
// the same one again.
void GameManager::EnableAutopilot(bool on) {
    if (on) {
        if (!autopilot) autopilot = gameObject().AddComponent<Autopilot>();
        autopilot->enabled = true;
        return;
    }
    // Leaves early when the autopilot is not driving, so that switching it off twice does not
    // release pedals the player is holding.
    if (!autopilot || !autopilot->enabled) return;
    autopilot->enabled = false;
    // The autopilot may have left a pedal down, and no key or finger would ever release it.
    GasUp();
    BrakeUp();
}

bool GameManager::autopilotOn() const { return autopilot && autopilot->enabled; }

void GameManager::Start() {
    lostGameCheck = false;

    const int custom = PlayerPrefs::GetInt(ProgressKeys::CustomControls);
    engine::Debug::Log("CustomControls: {}", custom);
    if (sensitivitySlider) {
        sensitivitySlider->SetMinValue(200.0f);
        sensitivitySlider->SetMaxValue(500.0f);
        sensitivitySlider->SetValue(PlayerPrefs::GetFloat(ProgressKeys::Sensitivity));
    }
    if (wheelSpeedSlider) {
        wheelSpeedSlider->SetMinValue(10.0f);
        wheelSpeedSlider->SetMaxValue(100.0f);
        wheelSpeedSlider->SetValue(PlayerPrefs::GetFloat(ProgressKeys::SteerSpeed));
    }
    // A stored 0 means the wheel settings were not set yet. DefaultSettings writes them and stores
    // 1, so later starts keep the player's values.
    if (custom == 0) {
        engine::Debug::Log("CustomControls is 0: default wheel settings");
        DefaultSettings();
    }
    // Awake has already chosen steeringWheel through UpdateControl, which ChangeWheel needs. Tilt
    // layouts have no wheel to attach.
    if (!TiltLayout(ControlKey())) ChangeWheel();
}

// The two series are placed differently: main levels stand at the scene's LevelPos and bring
// optional extra objects, while later levels use their own entry of lTPosition. Both look for a
// "StartPosition" child to place the car.
void GameManager::InitLevel() {
    const int n = LevelToOpen();
    const std::string path = "Levels/Level" + std::to_string(n);
    if (n > ProgressKeys::kMainSeriesLevels) {
        // Counts from 0 within the second series: its first level, kMainSeriesLevels + 1, gives 0.
        posID = n - (ProgressKeys::kMainSeriesLevels + 1);
        // Covers an index out of range as well as an empty slot. The level is then not spawned,
        // carPos is not set here, and later steps work without a level.
        if (posID < 0 || posID >= static_cast<int>(lTPosition.size()) || !lTPosition[static_cast<size_t>(posID)]) {
            engine::Debug::LogWarning("Level {} has no placement (lTPosition holds {})", n, lTPosition.size());
            return;
        }
        level = Spawn(path, lTPosition[static_cast<size_t>(posID)]->position(), engine::Quaternion::identity());
        if (level)
            if (engine::Transform* start = level->transform().Find("StartPosition")) carPos = start;
        return;
    }
    const Vector3 at = levelPosition ? levelPosition->position() : Vector3::zero();
    const auto none = engine::Quaternion::identity();
    level = Spawn(path, at, none);
    // Loaded quietly, since not each level has such objects; lvl_Obj is then null.
    lvl_Obj = Spawn("L_Objects/Level" + std::to_string(n) + "Objects", at, none, /*quiet=*/true);
    if (level)
        if (engine::Transform* start = level->transform().Find("StartPosition")) carPos = start;
    Spawn("Ins/Level" + std::to_string(n) + "Ex", at, none, /*quiet=*/true);
    Spawn("Ins2/Level" + std::to_string(n) + "Ek", at, none, /*quiet=*/true);
}

void GameManager::InstantiateCar() {
    // Gravity comes from the template if it loads, else from a KzGravity already in the scene,
    // else from a new object. The search runs only when the template is missing.
    if (!Spawn("KzGravity", Vector3::zero(), engine::Quaternion::identity(), /*quiet=*/true) &&
        !engine::FindObjectOfType<vehicle::KzGravity>()) {
        GameObject::Create("KzGravity")->AddComponent<vehicle::KzGravity>();
    }
    const int c = ChosenCarKey();
    // Without a valid choice car stays null, and the set-up steps that follow return early or find
    // nothing.
    if (!ProgressKeys::IsCar(c)) return;
    chosenCar = c;
    Vector3 position = Vector3::zero();
    engine::Quaternion rotation = engine::Quaternion::identity();
    if (carPos) {
        // Keeps the pitch and heading of the start marker but drops its roll: angles of (5, 90,
        // 10) place the car at (5, 90, 0).
        const Vector3 e = carPos->localEulerAngles();
        position = carPos->position();
        rotation = engine::Quaternion::Euler(e.x, e.y, 0.0f);
    } else {
        engine::Debug::LogWarning("The level has no StartPosition; the car starts at the origin");
    }
    car = Spawn("Cars/Car" + std::to_string(c), position, rotation);
    // Comes after the spawn, so that the car's own bodies exist when rigid bodies are configured.
    vehicle::KzGravity::ConfigureRigidbodies();
    if (!car) return;

    carController = car->GetComponent<vehicle::KzVehicleController>();
    wheel_fl = ChildComponent<vehicle::KzWheelCollider>(car, "WheelColliders/WheelFL");
    wheel_fr = ChildComponent<vehicle::KzWheelCollider>(car, "WheelColliders/WheelFR");
    wheel_rl = ChildComponent<vehicle::KzWheelCollider>(car, "WheelColliders/WheelRL");
    wheel_rr = ChildComponent<vehicle::KzWheelCollider>(car, "WheelColliders/WheelRR");
    // The upgrades write into the controller and the four wheel colliders, so they have to follow
    // the lookups above.
    ApplyBrakeUpgrade();
    ApplySteerUpgrade();
    ApplySuspensionUpgrade();
}

namespace {

// The setting of upgrade level 0 … 3 of a garage line, or false for a level out of range.
template <typename T>
bool UpgradeValue(int car, CarField field, const std::array<T, 4>& values, T& out) {
    // When this returns false, out is left untouched and the callers write nothing, so the value
    // built into the car template stays in force.
    if (!ProgressKeys::IsCar(car)) return false;
    const int level = SavedProgress::GetCarInt(car, field);
    if (level < 0 || level > 3) return false;
    out = values[static_cast<size_t>(level)];
    return true;
}

}  // namespace

// The level stored under Engine decides the brake torque: level 0 gives 2000 and level 3 gives
// 3000.
void GameManager::ApplyBrakeUpgrade() {
    float torque = 0.0f;
    if (carController && carController->brakes &&
        UpgradeValue(ChosenCarKey(), CarField::Engine, std::array<float, 4>{2000.0f, 2200.0f, 2600.0f, 3000.0f},
                     torque))
        carController->brakes->maxBrakeTorque = torque;
}

// Each level adds 3 to the largest steering angle, from 36 at level 0 to 45 at level 3.
void GameManager::ApplySteerUpgrade() {
    float angle = 0.0f;
    if (carController && carController->steering &&
        UpgradeValue(ChosenCarKey(), CarField::Manouvre, std::array<float, 4>{36.0f, 39.0f, 42.0f, 45.0f}, angle))
        carController->steering->maxSteerAngle = angle;
}

void GameManager::ApplySuspensionUpgrade() {
    float travel = 0.0f;
    if (!UpgradeValue(ChosenCarKey(), CarField::Suspension, std::array<float, 4>{0.22f, 0.27f, 0.32f, 0.35f}, travel))
        return;
    // All four wheels get the same travel, so the car stays level; a wheel the template lacks is
    // skipped.
    for (vehicle::KzWheelCollider* w : {wheel_fl, wheel_fr, wheel_rl, wheel_rr})
        if (w) w->suspensionDistance = travel;
}

void GameManager::InitLights() {
    // The lists hold just the flares that exist on this car, and UpdateLights switches them each
    // frame from brakeLit and reverseLit.
    reverses.clear();
    brakes.clear();
    if (!car) return;
    auto flare = [this](const char* name) { return ChildComponent<engine::LensFlare>(car, name); };
    for (const char* name : {"Lights/white1", "Lights/white2"})
        if (auto* f = flare(name)) reverses.push_back(f);
    const int c = ChosenCarKey();
    std::vector<const char*> reds;
    // Cars 1, 2 and 4 carry four red lights, cars 3 and 5 two. For another number brakes stays
    // empty.
    if (c == 1 || c == 2 || c == 4)
        reds = {"Lights/red1", "Lights/red4", "Lights/red3", "Lights/red2"};
    else if (c == 3 || c == 5)
        reds = {"Lights/red1", "Lights/red2"};
    for (const char* name : reds)
        if (auto* f = flare(name)) brakes.push_back(f);
}

void GameManager::UpdateCarTexture() {
    const int c = ChosenCarKey();
    if (!car || !ProgressKeys::IsCar(c)) return;
    const int k = SavedProgress::GetCarInt(c, CarField::Texture);
    // Paints are numbered 1 to 4; any other stored value keeps the look of the template.
    if (k < 1 || k > 4) return;
    const std::string path = "Textures/Car" + std::to_string(c) + "/" + std::to_string(k);
    // Replaces one material of a renderer and leaves the others as they are. A slot beyond the end
    // lengthens the list: slot 5 on a list of 4 makes it 6 long, with slot 4 empty.
    auto setSlot = [this](const char* renderer, size_t slot, const std::shared_ptr<engine::Material>& m) {
        auto* r = ChildComponent<engine::MeshRenderer>(car, renderer);
        if (!r || !m) return;
        std::vector<std::shared_ptr<engine::Material>> list = r->sharedMaterials();
        if (slot >= list.size()) list.resize(slot + 1);
        list[slot] = m;
        r->SetMaterials(std::move(list));
    };
    // Car 1 is painted by changing the texture of its existing material; the other cars get a
    // whole new material.
    if (c == 1) {
        auto texture = engine::Resources::Load<engine::Texture>(path);
        if (!texture) return;
        for (const char* name : {"Body/BodyMesh", "Body/BodyMesh/parts"}) {
            auto* r = ChildComponent<engine::MeshRenderer>(car, name);
            if (!r) continue;
            std::vector<std::shared_ptr<engine::Material>> list = r->sharedMaterials();
            if (list.empty() || !list[0]) continue;
            // The loaded material may be shared with other renderers, so the texture goes into a
            // copy; writing to the original would repaint them as well.
            auto painted = std::make_shared<engine::Material>(*list[0]);
            painted->mainTexture = texture;
            list[0] = painted;
            r->SetMaterials(std::move(list));
        }
        return;
    }
    auto material = engine::Resources::Load<engine::Material>(path);
    if (!material) return;
    // The slot of the body paint differs from mesh to mesh. Car 4 needs it twice, because its tail
    // gate is a separate renderer.
    switch (c) {
        case 2: setSlot("Body/BodyMesh", 5, material); break;
        case 3: setSlot("Body/BodyMesh", 0, material); break;
        case 4:
            setSlot("Body/BodyMesh", 4, material);
            setSlot("Body/BodyMesh/tail gate", 1, material);
            break;
        case 5: setSlot("Body/BodyMesh", 3, material); break;
        default: break;
    }
}

void GameManager::UpdateTireTexture() {
    const int c = ChosenCarKey();
    if (!car || !ProgressKeys::IsCar(c)) return;
    const int t = SavedProgress::GetCarInt(c, CarField::Tire);
    // Tyre sets are numbered 1 to 4; with any other value the template's tyres stay on.
    if (t < 1 || t > 4) return;
    auto material = engine::Resources::Load<engine::Material>("TireMaterials/" + std::to_string(t));
    if (!material) return;
    for (const char* name : {"WheelMeshes/FL/WheelMeshFL", "WheelMeshes/FR/WheelMeshFR", "WheelMeshes/RL/WheelMeshRL",
                             "WheelMeshes/RR/WheelMeshRR"}) {
        auto* r = ChildComponent<engine::MeshRenderer>(car, name);
        if (!r) continue;
        std::vector<std::shared_ptr<engine::Material>> list = r->sharedMaterials();
        // A renderer without materials gets one slot, so that writing to the first entry is valid.
        if (list.empty()) list.resize(1);
        list[0] = material;
        r->SetMaterials(std::move(list));
    }
}

void GameManager::UpdateEnvironmentAndMaterials() {
    const int n = LevelToOpen();
    // Each pair starts as two empty entries; ApplyRoadMaterials skips a pair until both are
    // filled.
    for (MaterialPair* pair : {&desert, &stone, &dirt, &desert724, &stone724, &dirt724}) pair->assign(2, nullptr);
    auto load = [](const char* path) { return engine::Resources::Load<engine::Material>(path); };
    auto scenery = [](const char* path) { Spawn(path, Vector3::zero(), engine::Quaternion::identity()); };

    if (n > ProgressKeys::kMainSeriesLevels && n <= ProgressKeys::kLevelCount) {
        scenery("Env/Forest");  // the second series keeps its own road materials
        return;
    }
    // The first levels have asphalt in both slots, so there is no surface and edge to exchange and
    // the marker check is turned off.
    if (n <= 7) {
        scenery("Env/Forest");
        dirt = {load("Textures/Road/asphalt"), load("Textures/Road/asphalt")};
        ApplyRoadMaterials(dirt, dirt, /*markerCheck=*/false);
        return;
    }
    enum class Set { Rock, Desert, ForestDirt };
    Set set = Set::ForestDirt;
    if (n == 8)
        set = Set::Rock;
    else if (n <= 50) {
        // Levels 9 … 50 in threes from 9: desert, forest dirt, rock, desert, desert, rock, desert,
        // forest dirt, rock, forest dirt, desert, rock, desert, forest dirt.
        static constexpr std::array<Set, 14> kByThree{
            Set::Desert,     Set::ForestDirt, Set::Rock,       Set::Desert, Set::Desert, Set::Rock,   Set::Desert,
            Set::ForestDirt, Set::Rock,       Set::ForestDirt, Set::Desert, Set::Rock,   Set::Desert, Set::ForestDirt};
        // Whole-number division puts three levels on each entry: 9 to 11 give 0 (desert), 20 gives
        // 11 / 3 = 3 (desert), and 50 gives 41 / 3 = 13, the last entry. Changing the upper bound
        // of 50 means changing the table's length too.
        set = kByThree[static_cast<size_t>((n - 9) / 3)];
    }
    switch (set) {
        case Set::Rock:
            scenery("Env/Rock");
            stone = {load("Textures/Road/edge2_stone"), load("Textures/Road/road2_stone")};
            // The same two materials in reverse order, for the renderers whose slots are the other
            // way round.
            stone724 = {stone[1], stone[0]};
            ApplyRoadMaterials(stone, stone724, true);
            break;
        case Set::Desert: {
            int lit = 0;
            for (engine::Light* light : engine::FindObjectsOfType<engine::Light>()) {
                // Stops at the third light, so at most the first two found are dimmed for the
                // desert.
                if (lit++ == 2) break;
                light->intensity = 0.75f;
            }
            scenery("Env/Desert");
            scenery("Env/DesertParticle");
            desert = {load("Textures/Road/edge4_desert"), load("Textures/Road/road4_desert")};
            desert724 = {desert[1], desert[0]};
            ApplyRoadMaterials(desert, desert724, true);
            break;
        }
        case Set::ForestDirt:
            scenery("Env/Forest");
            dirt = {load("Textures/Road/edge1_dirt"), load("Textures/Road/road1_dirt")};
            dirt724 = {dirt[1], dirt[0]};
            ApplyRoadMaterials(dirt, dirt724, true);
            break;
    }
}

void GameManager::ApplyRoadMaterials(const MaterialPair& normal, const MaterialPair& swapped, bool markerCheck) {
    if (!level) return;
    // A pair whose materials did not load leaves the renderers as they are.
    auto complete = [](const MaterialPair& p) { return p.size() == 2 && p[0] && p[1]; };
    for (engine::MeshRenderer* r : level->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        bool swap = false;
        // The underscores on both sides are part of the match: "_7_" finds a name containing "_7_"
        // but not one containing "_17_" or "_724_".
        if (markerCheck)
            for (const char* marker : kSwapMarkers)
                if (r->gameObject().name().find(marker) != std::string::npos) swap = true;
        const MaterialPair& pair = swap ? swapped : normal;
        if (complete(pair)) r->SetMaterials(pair);
    }
}

// ---------------------------------------------------------------------------------------------
// Cameras

void GameManager::InitCamerasGO() {
    // The first two cameras belong to the scene and are found by tag; the other two are rigs on
    // the car, and null without one.
    camera1 = GameObject::FindWithTag("MainCamera");
    camera2 = GameObject::FindWithTag("Camera2");
    camera3 = Child(car, "Camera3Pos");
    camera4 = Child(car, "Camera4Pos");
}

void GameManager::InitCameraTargets() {
    if (!car) return;
    // The cameras come from the scene or the car template and cannot know the spawned car
    // beforehand, so the target is set here. A camera without the script in question is passed
    // over.
    engine::Transform* target = &car->transform();
    for (GameObject* cam : {camera1, camera2, camera5})
        if (cam)
            if (auto* follow = cam->GetComponent<CamSmoothFollow>()) follow->target = target;
    if (camera2)
        if (auto* fixed = camera2->GetComponent<Camera2>()) fixed->target = target;
    for (GameObject* rig : {camera3, camera4})
        if (auto* view = ChildComponent<Camera3>(rig, "Camera3")) view->target = target;
}

void GameManager::UpdateCurrentCam() {
    // Awake calls this with chosenCamera at 1, so play starts with camera1 shown. A number outside
    // 1 to 4 leaves the cameras as they are.
    if (chosenCamera == 1 || chosenCamera == 3) {
        Show(camera1, true);
        Show(camera2, false);
    } else if (chosenCamera == 2 || chosenCamera == 4) {
        Show(camera1, false);
        Show(camera2, true);
    } else {
        return;
    }
    Show(camera3, false);
    Show(camera4, false);
}

void GameManager::CameraButton() {
    // Steps through 1, 2, 3 and back to 1, where 3 shows camera5. A 4 also leads back to 1, and
    // the rigs on the car are switched off at each step. With an unknown number nothing changes.
    bool one = false, two = false, five = false;
    if (chosenCamera == 1) {
        chosenCamera = 2;
        two = true;
    } else if (chosenCamera == 2) {
        chosenCamera = 3;
        five = true;
    } else if (chosenCamera == 3 || chosenCamera == 4) {
        chosenCamera = 1;
        one = true;
    } else {
        return;
    }
    Show(camera1, one);
    Show(camera2, two);
    Show(camera5, five);
    Show(camera3, false);
    Show(camera4, false);
}

// ---------------------------------------------------------------------------------------------
// Frame

void GameManager::Update() {
    // DesktopControls has to run before the wheel and steering steps below, as it sets
    // deviceSteering and wheelAngle for this frame.
    ControlSettingsReadout();
    DevelopmentKeys();
    DesktopControls();
    StrandingCheck();
    // Counts in game time and stops once 60 is reached; CheckInterstitial tests and resets it.
    // While paused it grows at a hundredth of normal speed.
    if (adTime < 60.0f) adTime += Time::deltaTime();
    UpdateLights();
    // A true result comes only from letting the on-screen wheel go. It ends the frame here, so no
    // new steering value is sent and the fuel timer does not advance.
    if (SteeringWheelFrame()) return;
    SteerCar();
    BurnFuel();
}

// Takes care of both sources of loss in one place: BurnFuel lowers the fuel and GameLogic the
// condition without checking the limits themselves.
void GameManager::LateUpdate() { SavedProgress::ClampConditionAndFuel(); }

void GameManager::ControlSettingsReadout() {
    // The texts are filled before the sliders are read, so they show the values in force during
    // the last frame.
    if (sensitivityText) sensitivityText->text = fmt::format("{}", maxAngle);
    if (wheelSpeedText) wheelSpeedText->text = fmt::format("{}", wheelFreeSpeed);
    // maxAngle is how far the on-screen wheel turns for full lock, not an angle of the car's
    // wheels. With 300, a wheel turned by 150 gives half lock; with 500 it gives 0.3.
    if (sensitivitySlider) maxAngle = sensitivitySlider->value();
    if (wheelSpeedSlider) wheelFreeSpeed = wheelSpeedSlider->value();
}

void GameManager::DevelopmentKeys() {
    if (!engine::CommandLine::dev()) return;
    using engine::Input;
    using engine::KeyCode;
    // Wins in the same way as reaching the finish: unlock, state, then check.
    if (Input::GetKeyDown(KeyCode::N)) {
        UnlockLevel();
        gameState = GameState::won;
        CheckGameState();
    }
    if (Input::GetKeyUp(KeyCode::O)) {
        PlayerPrefs::SetInt(ProgressKeys::Oil, 0);
        engine::Debug::Log("Oil: {}", PlayerPrefs::GetInt(ProgressKeys::Oil));
    }
    // With 0 stored, the next Start restores the default wheel settings.
    if (Input::GetKeyUp(KeyCode::Space)) PlayerPrefs::SetInt(ProgressKeys::CustomControls, 0);
    if (Input::GetKeyUp(KeyCode::U)) PlayerPrefs::SetInt(ProgressKeys::DontAsk, 0);
}

void GameManager::DesktopControls() {
    using engine::Input;
    using engine::KeyCode;
    using engine::PadAxis;
    // Set again below only if keys or stick steer in this frame. The early returns leave it false,
    // which hands the wheel back to touch or tilt.
    deviceSteering = false;

    // Losing the window's focus pauses the game, as the pause button does.
    const bool focused = engine::Application::isFocused();
    // Acts only on the change from focused to unfocused, so the game is paused once and can be
    // resumed even if the window still has no focus.
    if (!focused && m_hadFocus && gameState == GameState::playing) PauseButton();
    m_hadFocus = focused;

    const bool pausePressed = Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::JoystickButton7);
    if (pausePressed) {
        if (gameState == GameState::playing)
            PauseButton();
        else if (gameState == GameState::paused)
            ResumeButton();
    }
    if (gameState == GameState::won || gameState == GameState::lost) {
        // The win sequence holds the brake; keys let go of nothing it pressed.
        m_keyGas = m_keyBrake = m_keyHandbrake = false;
        return;
    }
    const bool playing = gameState == GameState::playing;
    // The autopilot takes the place of keyboard and pad, so the code below is skipped even while
    // paused; pausing and resuming above still work.
    if (autopilotOn()) {
        if (playing) autopilot->Drive(*this);
        return;
    }
    const engine::InputState& in = Input::state();
    // While the --dev free camera flies, the keys move it and the car's keys let go.
    const bool driving = playing && !FreeCameraSwitch::flying();

    // Pedals: press and release edges of keys and triggers, so the on-screen pedals keep working.
    const bool gas = driving && (Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::UpArrow) ||
                                 in.padAxis(PadAxis::RightTrigger) > 0.2f);
    const bool brake = driving && (Input::GetKey(KeyCode::S) || Input::GetKey(KeyCode::DownArrow) ||
                                   in.padAxis(PadAxis::LeftTrigger) > 0.2f);
    // Acts only when the key state changes. A pedal held on the screen is thus not released by
    // idle keys, while a pause during a held key makes gas false and releases the pedal once.
    if (gas != m_keyGas) gas ? GasDown() : GasUp();
    if (brake != m_keyBrake) brake ? BrakeDown() : BrakeUp();
    m_keyGas = gas;
    m_keyBrake = brake;

    // The handbrake is held on the keyboard (the on-screen button toggles it).
    const bool handbrake = driving && (Input::GetKey(KeyCode::Space) || Input::GetKey(KeyCode::JoystickButton0));
    // Handbrake toggles, so it is called only if the present state differs from the wanted one. If
    // the button has already set the handbrake, pressing Space changes nothing, but letting go of
    // Space releases it.
    if (handbrake != m_keyHandbrake && inputScript && (inputScript->handBrake == 1) != handbrake) Handbrake();
    m_keyHandbrake = handbrake;

    if (!driving) return;
    if (Input::GetKeyDown(KeyCode::G) || Input::GetKeyDown(KeyCode::R) || Input::GetKeyDown(KeyCode::JoystickButton1))
        Gear();
    if (Input::GetKeyDown(KeyCode::C) || Input::GetKeyDown(KeyCode::JoystickButton3)) CameraButton();

    // Steering: the keys turn the wheel toward full lock; the pad's stick sets it.
    const bool left = Input::GetKey(KeyCode::A) || Input::GetKey(KeyCode::LeftArrow);
    const bool right = Input::GetKey(KeyCode::D) || Input::GetKey(KeyCode::RightArrow);
    const float stick = in.padAxis(PadAxis::LeftX);
    // With both directions held the keys cancel out and the stick is tried instead.
    if (left != right) {
        const float target = right ? maxAngle : -maxAngle;
        // Start from the centre when reversing, so a quick left-right change answers at once.
        if (wheelAngle * target < 0.0f) wheelAngle = 0.0f;
        // Moves at a fixed rate per second rather than per frame, so the turn is equally quick at
        // any frame rate.
        wheelAngle = Mathf::MoveTowards(wheelAngle, target, keyboardSteerSpeed * Time::deltaTime());
        deviceSteering = true;
    } else if (Mathf::Abs(stick) > 0.15f) {
        // The dead zone is cut off, not scaled away: at 0.15 the stick does nothing, and at 0.2
        // with maxAngle 300 the wheel goes straight to 60.
        wheelAngle = Mathf::Clamp(stick, -1.0f, 1.0f) * maxAngle;
        deviceSteering = true;
    }
}

void GameManager::StrandingCheck() {
    if (!carController) return;
    const auto& ws = carController->wheelsState();
    // The four states are read by index, so a vehicle reporting fewer wheels is not checked.
    if (ws.size() < 4) return;
    check1 = !ws[0].grounded;
    check2 = !ws[1].grounded;
    check3 = !ws[2].grounded;
    check4 = !ws[3].grounded;
    // Needs one wheel off the ground from the pair 0 and 3 and one from the pair 1 and 2. Wheels 0
    // and 1 in the air count as stranded; 0 and 3 alone do not.
    if ((check1 || check4) && (check2 || check3)) {
        floatCheck = true;
        stuckTime += Time::deltaTime();
        // Four seconds of game time without a break lose the level, since a single frame outside
        // the condition resets the timer. lostGameCheck lets this happen once per level.
        if (stuckTime >= 4.0f && !lostGameCheck) {
            // With the win panel open the level is already won, so stranding no longer takes it
            // away.
            if (!(winMenu && winMenu->activeSelf())) LostGame();
            lostGameCheck = true;
        }
    } else {
        floatCheck = false;
        stuckTime = 0.0f;
    }
}

void GameManager::UpdateLights() {
    // Written only on a change, so flares that are already right are not touched each frame.
    for (engine::LensFlare* f : brakes)
        if (f && f->enabled != brakeLit) f->enabled = brakeLit;
    for (engine::LensFlare* f : reverses)
        if (f && f->enabled != reverseLit) f->enabled = reverseLit;
}

bool GameManager::SteeringWheelFrame() {
    const int control = ControlKey();
    const bool wheelLayout = control == 1 || control == 2;
    // The cases are in order of precedence: keys or stick first, then a finger on the wheel, then
    // the free wheel turning back. Each of them leaves its result in wheelAngle, which SteerCar
    // reads next.
    if (deviceSteering) {
        if (canvasGroup) canvasGroup->alpha = activeAlpha;
    } else if (isHold && Interactable) {
        if (canvasGroup) canvasGroup->alpha = activeAlpha;
        WheelMath::Hold(wheelAngle, wheelTempAngle, wheelNewAngle, touchPos, wheelCenter, centerDeadZoneRadius,
                        maxAngle);
    } else if (wheelLayout) {
        if (canvasGroup) canvasGroup->alpha = defaultAlpha;
        // While no one holds the wheel, wheelAngle is changed here at the speed set by the
        // player's slider.
        if (WheelMath::Release(wheelAngle, wheelFreeSpeed)) return true;
    } else {
        wheelAngle = 0.0f;  // tilt layouts: a keyboard turn starts from the centre next time
    }
    // A right turn is positive in wheelAngle, and the picture is rotated by its negative.
    if (wheelLayout && wheelRect) wheelRect->SetLocalEulerAngles(Vector3(0.0f, 0.0f, -wheelAngle));
    return false;
}

void GameManager::SteerCar() {
    if (!inputScript) return;
    float v = 0.0f;
    // Tilt is doubled and limited: a reading of 0.25 gives half lock, and 0.5 or more gives full
    // lock. Keys or stick override it for the frame.
    if (TiltLayout(chosenControl) && !deviceSteering)
        v = Mathf::Clamp(engine::Input::acceleration().x * 2.0f, -1.0f, 1.0f);
    else if (maxAngle != 0.0f)
        v = wheelAngle / maxAngle;
    // The value lies between -1 and 1 as long as wheelAngle stays within maxAngle. A maxAngle of 0
    // sends 0 instead of dividing by it.
    inputScript->Steer(v);
}

void GameManager::BurnFuel() {
    // dripOil is set by GasDown and cleared by GasUp, so fuel is used only while the gas is held.
    if (!dripOil) return;
    dripTime += Time::deltaTime();
    if (dripTime > dripRate) {
        PlayerPrefs::SetInt(ProgressKeys::Oil, PlayerPrefs::GetInt(ProgressKeys::Oil) - 1);
        UpdateInGameOilBar();
        // dripTime is never reset; the limit moves ahead of it instead. A unit burnt at 4.0 sets
        // the next limit to 10.0, which makes one unit per six seconds of gas, however often the
        // pedal is released between.
        dripRate = dripTime + 6.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// States and buttons

void GameManager::CheckGameState() {
    // Applies the state that the caller has just stored in gameState. It acts on each call and not
    // only on a change, so calling it again while won would start the win sequence, and its coin
    // payout, a second time.
    switch (gameState) {
        case GameState::playing:
            Show(currentControl, true);
            Show(hudMenu, true);
            Show(pauseMenu, false);
            Show(loseMenu, false);
            Show(winMenu, false);
            break;
        case GameState::paused:
            Show(currentControl, false);
            Show(hudMenu, false);
            Show(pauseMenu, true);
            Show(loseMenu, false);
            Show(winMenu, false);
            break;
        case GameState::won:
            NotifyPublisher("GameWin");
            Show(currentControl, false);
            Show(hudMenu, false);
            Show(pauseMenu, false);
            Show(loseMenu, false);
            // Runs before the panel is shown, so that the parts it hides are not visible for a
            // moment.
            WinPhase1();
            Show(winMenu, true);
            break;
        case GameState::lost:
            Show(currentControl, false);
            Show(hudMenu, false);
            Show(pauseMenu, false);
            Show(loseMenu, false);
            Show(winMenu, false);
            Time::SetTimeScale(1.0f);
            NotifyPublisher("Continue");
            // No lose panel is shown: a loss goes directly to a reload of the level or to the
            // menu.
            ContinueCheck(true);
            break;
    }
}

void GameManager::ContinueCheck(bool withLoadingScreen) {
    // Decides whether another run is possible. Fuel of at least 10 and condition of at least 10
    // load the game scene; fuel 9 leads to the menu with the "oil" request, and condition 9 to the
    // menu with "repair". Fuel is tested first, so if both are low only fuel is asked for.
    if (PlayerPrefs::GetInt(ProgressKeys::Oil) < 10) {
        // SceneHandoff carries the request over to the menu scene, so it has to be filled before
        // the load.
        SceneHandoff::openModalFromGame = true;
        SceneHandoff::upgradeType = "oil";
        if (withLoadingScreen) Show(LoadingScreen, true);
        LoadScene("Menu");
        return;
    }
    const int c = ChosenCarKey();
    // With no valid car there is no condition to test, and no scene is loaded.
    if (!ProgressKeys::IsCar(c)) return;
    if (SavedProgress::GetCarInt(c, CarField::Duration) > 9) {
        LoadScene("Game");
        return;
    }
    SceneHandoff::openModalFromGame = true;
    SceneHandoff::upgradeType = "repair";
    LoadScene("Menu");
}

void GameManager::LoadScene(const char* scene) { engine::SceneManager::LoadScene(scene); }

void GameManager::LostGame() {
    gameState = GameState::lost;
    CheckGameState();
    Show(levelInfo2Small, false);
    // Has to come last, because the lost case in CheckGameState sets the scale back to 1.
    Time::SetTimeScale(0.01f);
}

void GameManager::WinGame() {
    // The same three steps as when the car reaches the finish, offered as one call.
    UnlockLevel();
    gameState = GameState::won;
    CheckGameState();
}

void GameManager::PauseButton() {
    NotifyPublisher("PausePanel");
    Show(levelInfo2Small, false);
    gameState = GameState::paused;
    CheckGameState();
    // The world is slowed and not stopped: a second of game time takes 100 seconds of real time.
    // Code that must go on during a pause has to count unscaled time.
    Time::SetTimeScale(0.01f);
}

void GameManager::ResumeButton() {
    NotifyPublisher("ResumeBtn");
    Show(levelInfo2Small, true);
    gameState = GameState::playing;
    CheckGameState();
    // The layout may have been changed while paused, so it is read again. UpdateControl must come
    // first: it hides the old layout, turns the wheel pictures back on and selects steeringWheel,
    // to which ChangeWheel then attaches.
    UpdateControl();
    CheckControl();
    ChangeWheel();
    Time::SetTimeScale(1.0f);
}

void GameManager::RetryButton() {
    // Undoes the slow motion of the pause or win panel before the level is loaded again.
    Time::SetTimeScale(1.0f);
    NotifyPublisher("RetryBtn");
    ContinueCheck(true);
}

void GameManager::NextLevelButton() {
    NotifyPublisher("NextBtn");
    const int n = LevelToOpen();
    // The main series ends in the menu, and LevelToOpen stays at its last level instead of running
    // on into the second series.
    if (n == ProgressKeys::kMainSeriesLevels) {
        LoadScene("Menu");
        return;
    }
    // After the very last level the choice wraps round: 0 is stored here, and the shared line
    // below raises it to 1.
    if (n == ProgressKeys::kLevelCount) {
        PlayerPrefs::SetInt(ProgressKeys::LevelToOpen, 0);
        PlayerPrefs::SetInt(ProgressKeys::Level(1), 1);
    }
    // Reads the stored value again instead of using n, since the wrap above may just have changed
    // it.
    PlayerPrefs::SetInt(ProgressKeys::LevelToOpen, LevelToOpen() + 1);
    ContinueCheck(false);
}

void GameManager::MainMenuButton() {
    Show(LoadingScreen, true);
    Time::SetTimeScale(1.0f);
    NotifyPublisher("BackMainMenuBtn");
    LoadScene("Menu");
}

void GameManager::CheckInterstitial() {
    // Once 60 seconds have gathered the timer starts over and the level is retried. Before that
    // only a new picture is chosen, unless the stranding check has already ended the level.
    if (adTime >= 60.0f) {
        adTime = 0.0f;
        RetryButton();
    } else if (!lostGameCheck) {
        if (RandomImageObject) RandomImageObject->SendMessage("RandomSelectImage");
        engine::Debug::Log("AdMatris");
    }
    engine::Debug::Log("Reklam Kontrol Edildi{}saniye var.", adTime);
}

void GameManager::CallUpdateLanguages() {
    // UpdateLanguage is called by name through each component's own table, so this code does not
    // depend on the menu's class.
    for (engine::Component* c : langListGame)
        if (c) c->Operations().Call(*c, "UpdateLanguage");
}

void GameManager::ShowLevelInfo() {
    const int n = LevelToOpen();
    // Levels of the second series are numbered from 1 again: level 51 is shown as 1.
    const std::string title =
        n <= ProgressKeys::kMainSeriesLevels ? fmt::format("任务 {}", n) : fmt::format("教程 {}", n - 50);
    if (levelInfo1Big) {
        // Full opacity is set again because FadeBigTitle lowers the alpha of this very text.
        levelInfo1Big->color = engine::Color(0.0f, 0.0f, 0.0f, 1.0f);
        levelInfo1Big->text = title;
    }
    if (levelInfo2Small) levelInfo2Small->text = title;
    Show(levelInfo2Small, false);
    // The title stands for 1 s, then CloseBigInfo starts a 0.8 s fade, and CloseBig hides the
    // object when that time is over.
    Invoke("CloseBigInfo", 1.0f);
}

void GameManager::CloseBigInfo() {
    if (levelInfo1Big) StartCoroutine(FadeBigTitle(0.8f));
    Show(levelInfo2Small, true);
    Invoke("CloseBig", 0.8f);
}

engine::Coroutine GameManager::FadeBigTitle(float seconds) {
    float t = 0.0f;
    // Opacity falls in a straight line with game time: 0.2 s into a 0.8 s fade it is 0.75. The
    // clamp keeps the last step, which may overshoot, from going below 0.
    while (t < seconds && levelInfo1Big) {
        co_await engine::NextFrame{};
        t += Time::deltaTime();
        levelInfo1Big->color.a = Mathf::Clamp01(1.0f - t / seconds);
    }
}

void GameManager::CloseBig() { Show(levelInfo1Big, false); }

void GameManager::DontAskAgain() {
    DontAsk = 1;
    PlayerPrefs::SetInt(ProgressKeys::DontAsk, 1);
    Time::SetTimeScale(1.0f);
}

void GameManager::MaybeLater() {
    Show(RateUsMenu, false);
    Time::SetTimeScale(1.0f);
}

void GameManager::CloseThankYouWindow() { Time::SetTimeScale(1.0f); }

void GameManager::SendToProfileButton() {
    if (!NetworkReachable()) return;
    // The handler is registered before Connect, so a sign-in that finishes quickly is not missed.
    engine::GameServices::OnSignInFinished("GameManager", [](bool ok) { LevelServices::HandleOnAuthFinished(ok); });
    engine::GameServices::Connect();
    // Half a second of real time: after the win sequence the world runs at 1/1000 speed, and a
    // delay in game time would hold the reports back for minutes.
    StartCoroutine(ReportAfterRealDelay(hitCount == 0));
}

engine::Coroutine GameManager::ReportAfterRealDelay(bool achievement) {
    // The flag was fixed when the routine started. The two calls check the sign-in themselves, so
    // if it is not complete after this half second, nothing is reported.
    co_await engine::WaitForSecondsRealtime{0.5f};
    InvokedScore();
    if (achievement) InvokedAch();
}

// ---------------------------------------------------------------------------------------------
// Fuel, damage and pickups: the HUD

void GameManager::UpdateInGameOilBar() {
    // The bar is scaled along x from its stored percentage: 45 units of fuel give 0.45.
    if (inGameOilBar)
        inGameOilBar->SetLocalScale(
            Vector3(static_cast<float>(PlayerPrefs::GetInt(ProgressKeys::Oil)) / 100.0f, 1.0f, 1.0f));
}

void GameManager::UpdateInGameDamageBar() {
    if (!inGameDamageBar) return;
    const int c = ChosenCarKey();
    // Without a valid car the bar is shown empty.
    const float condition =
        ProgressKeys::IsCar(c) ? static_cast<float>(SavedProgress::GetCarInt(c, CarField::Duration)) : 0.0f;
    // Shown as stored this frame; the end-of-frame clamp keeps a condition below 0 from
    // lasting, and the bar never shows less than empty.
    inGameDamageBar->SetLocalScale(Vector3(Mathf::Max(0.0f, condition) / 100.0f, 1.0f, 1.0f));
}

void GameManager::UpdateCoinText() {
    if (coinText) coinText->text = std::to_string(inLevelCoin);
}

// ---------------------------------------------------------------------------------------------
// Win sequence

void GameManager::UnlockLevel() { PlayerPrefs::SetInt(ProgressKeys::Level(LevelToOpen() + 1), 1); }

int GameManager::GetStar() const {
    // No accident gives three stars and each one costs a star; from three accidents on there are
    // none.
    switch (hitCount) {
        case 0: return 3;
        case 1: return 2;
        case 2: return 1;
        default: return 0;
    }
}

int GameManager::CalculatePoint() const {
    static constexpr std::array<int, 6> kBase{4000, 3000, 2000, 1500, 1000, 500};
    // Also guards the table index. Two accidents and 7 coins give 700 + 2000 = 2700 points, while
    // six accidents give 0 whatever was collected.
    if (hitCount >= 6 || hitCount < 0) return 0;
    return inLevelCoin * 100 + kBase[static_cast<size_t>(hitCount)];
}

void GameManager::WinPhase1() {
    // All parts are hidden first, so that the later phases can reveal them one after the other.
    for (GameObject* go : {success_w, star_w, coin_w, coinText_w, score_w, scoreText_w, sendToProfile_w, rightMenus_w})
        Show(go, false);
    // Brings the car to a halt behind the panel, and GasUp also stops the fuel use.
    // DesktopControls forgets held keys in this state, so letting go of one does not release the
    // brake.
    BrakeDown();
    GasUp();
    Show(levelInfo2Small, false);
    // Each phase schedules the next one by name, so a phase that failed to do so would end the
    // sequence there. The delays add up to 1.91 s until WinPhase9.
    Invoke("WinPhase2", 0.3f);
}

void GameManager::WinPhase2() {
    Show(success_w, true);
    Invoke("WinPhase3", 0.3f);
}

void GameManager::WinPhase3() {
    // Needs both a network and a stored earlier connection; otherwise the player is offered the
    // button in WinPhase8 or nothing at all.
    const bool online = NetworkReachable() && PlayerPrefs::GetInt(ProgressKeys::Connected) == 1;
    if (online) {
        engine::GameServices::Connect();
        SubmitScoreIOS();
        engine::Debug::Log("Submitted IOS Score");
    }
    const int n = LevelToOpen();
    const int s = GetStar();
    // Indexed by the number of stars, so it needs one entry for each result of GetStar, 0 to 3.
    static constexpr std::array<const char*, 4> kStars{"Hud/nostar", "Hud/1star", "Hud/2star", "Hud/3star"};
    if (star_w)
        if (auto* image = star_w->GetComponent<engine::Image>())
            image->sprite = engine::Resources::Load<engine::Sprite>(kStars[static_cast<size_t>(s)]);
    // A worse win keeps the better stars of an earlier one.
    const std::string key = ProgressKeys::Star(n);
    PlayerPrefs::SetInt(key, Mathf::Max(s, PlayerPrefs::GetInt(key)));
    static constexpr std::array<int, 4> kBonus{0, 25, 50, 100};
    // Paid for levels of the main series only: one star brings 25 coins, two 50 and three 100. It
    // has to be set before WinPhase4, which adds it to the saved coins.
    starCoin = n >= 1 && n <= ProgressKeys::kMainSeriesLevels ? kBonus[static_cast<size_t>(s)] : 0;
    if (s == 3 && online) {
        engine::GameServices::OnSignInFinished("GameManager", [](bool ok) { LevelServices::HandleOnAuthFinished(ok); });
        engine::GameServices::Connect();
        // Leaves the sign-in half a second; InvokedAch does nothing if it is not finished by then.
        Invoke("InvokedAch", 0.5f);
    }
    Show(star_w, true);
    Invoke("WinPhase4", 0.3f);
}

void GameManager::WinPhase4() {
    if (coinText_w)
        if (auto* text = coinText_w->GetComponent<engine::Text>()) text->text = std::to_string(starCoin + inLevelCoin);
    // Until now the level's coins exist only in inLevelCoin, so a level that is lost pays nothing.
    // Seven coins and two stars add 7 + 50 = 57.
    PlayerPrefs::SetInt(ProgressKeys::Coin, PlayerPrefs::GetInt(ProgressKeys::Coin) + inLevelCoin + starCoin);
    Show(coin_w, true);
    Show(coinText_w, true);
    Invoke("WinPhase5", 0.3f);
}

void GameManager::WinPhase5() {
    if (scoreText_w)
        if (auto* text = scoreText_w->GetComponent<engine::Text>()) text->text = std::to_string(CalculatePoint());
    Show(score_w, true);
    Show(scoreText_w, true);
    Invoke("WinPhase6", 0.3f);
}

void GameManager::WinPhase6() { Invoke("WinPhase7", 0.01f); }

void GameManager::WinPhase7() {
    // Read after WinPhase4 has stored the payout, so the total includes this level.
    if (totalCoinText) totalCoinText->text = "TOTAL COIN :" + std::to_string(PlayerPrefs::GetInt(ProgressKeys::Coin));
    Show(InGameAd, true);
    Invoke("WinPhase8", 0.1f);
}

void GameManager::WinPhase8() {
    // The button appears only if there is a network but no earlier connection. A connected
    // player's result is sent without asking, and offline there is nothing to press.
    if (!NetworkReachable()) {
        Show(sendToProfile_w, false);
    } else if (PlayerPrefs::GetInt(ProgressKeys::Connected) == 1) {
        Show(sendToProfile_w, false);
        SendToProfileButton();
    } else {
        Show(sendToProfile_w, true);
    }
    Invoke("WinPhase9", 0.3f);
}

void GameManager::WinPhase9() {
    Show(rightMenus_w, true);
    // Comes last because the phases wait in game time; slowed to a thousandth any earlier, the
    // rest of the sequence would take minutes.
    Time::SetTimeScale(0.001f);
}

void GameManager::InvokedScore() {
    // The sign-in is tested when the delay is over, not when it was requested, as it may have
    // finished or failed since.
    if (engine::GameServices::IsSignedIn()) SubmitScoreIOS();
}

void GameManager::InvokedAch() {
    if (engine::GameServices::IsSignedIn()) UnlockAchievementIOS();
}

// Sends the level number and the time since the level was loaded; the points of CalculatePoint are
// only displayed.
void GameManager::SubmitScoreIOS() { LevelServices::SubmitScoreIOS(LevelToOpen(), Time::timeSinceLevelLoad()); }

void GameManager::UnlockAchievementIOS() { LevelServices::UnlockAchievementIOS(LevelToOpen()); }

void GameManager::LoadAchievementIOS() { LevelServices::LoadAchievementIOS(); }

// ---------------------------------------------------------------------------------------------
// On-screen controls

void GameManager::InitControls() {
    for (int i = 0; i < 4; ++i) {
        // Tags count from 1 and the arrays from 0: "Control3" goes into entry 2. A missing layout
        // leaves null in its entry of each array.
        GameObject* layout = GameObject::FindWithTag("Control" + std::to_string(i + 1));
        control[static_cast<size_t>(i)] = layout;
        gearImage[static_cast<size_t>(i)] = ChildComponent<engine::Image>(layout, "Gear");
        handbrakeImage[static_cast<size_t>(i)] = ChildComponent<engine::Image>(layout, "Handbrake");
        gasImage[static_cast<size_t>(i)] = ChildComponent<engine::Image>(layout, "Gas");
        brakeImage[static_cast<size_t>(i)] = ChildComponent<engine::Image>(layout, "Brake");
    }
    // Only the first two layouts have a steering wheel; the other two steer by tilt.
    wheel1 = ChildComponent<engine::Image>(control[0], "Steer");
    wheel2 = ChildComponent<engine::Image>(control[1], "Steer");
}

void GameManager::UpdateControl() {
    // Turned on first because CheckControl, called below, turns them off for tilt layouts;
    // otherwise they would stay off after a change back to a wheel layout.
    if (wheel1) wheel1->enabled = true;
    if (wheel2) wheel2->enabled = true;
    const int c = ControlKey();
    // An invalid stored choice keeps the present layout instead of hiding all four.
    if (c < 1 || c > 4) return;
    for (int i = 0; i < 4; ++i) Show(control[static_cast<size_t>(i)], i == c - 1);
    currentControl = control[static_cast<size_t>(c - 1)];
    chosenControl = c;
    CheckControl();
    engine::Debug::Log("CONTROL: {}", c);
}

void GameManager::CheckControl() {
    const int c = ControlKey();
    if (c == 1)
        steeringWheel = wheel1;
    else if (c == 2)
        steeringWheel = wheel2;
    else if (TiltLayout(c)) {
        // steeringWheel keeps its old value here, which is why ChangeWheel tests for a tilt layout
        // before using it.
        if (wheel1) wheel1->enabled = false;
        if (wheel2) wheel2->enabled = false;
    }
}

void GameManager::ChangeWheel() {
    if (TiltLayout(ControlKey()) || !steeringWheel) return;
    GameObject& go = steeringWheel->gameObject();
    const WheelMath::Widget widget = WheelMath::Attach(go, defaultAlpha);
    wheelRect = widget.rect;
    canvasGroup = widget.group;
    // Must be set before SetupListeners, which passes the centre on to the touch listeners.
    wheelCenter = widget.center;
    SetupListeners();
}

void GameManager::SetupListeners() {
    if (!steeringWheel) return;
    // The listeners work with the same touch members that SteeringWheelFrame uses: isHold chooses
    // its branch, and the others go into WheelMath::Hold.
    eventTrigger = WheelMath::Listen(steeringWheel->gameObject(), isHold, touchPos, wheelTempAngle, wheelCenter);
}

void GameManager::SetPictures(std::array<engine::Image*, 4>& images, const char* sprite) {
    // Set on all four layouts and not just the visible one, so that a pressed pedal or a gear
    // still looks right after a change of layout.
    auto picture = engine::Resources::Load<engine::Sprite>(sprite);
    for (engine::Image* image : images)
        if (image) image->sprite = picture;
}

void GameManager::GasDown() {
    // Starts the fuel use in BurnFuel. It is set even without an inputScript.
    dripOil = true;
    SetPictures(gasImage, "Hud/gasDown");
    if (inputScript) inputScript->GasDown();
}

void GameManager::GasUp() {
    dripOil = false;
    SetPictures(gasImage, "Hud/gas");
    if (inputScript) inputScript->GasUp();
}

void GameManager::BrakeDown() {
    SetPictures(brakeImage, "Hud/brakeDown");
    // Only notes the wish; UpdateLights switches the flares in its next pass.
    brakeLit = true;
    if (inputScript) inputScript->BrakeDown();
}

void GameManager::BrakeUp() {
    SetPictures(brakeImage, "Hud/brake");
    brakeLit = false;
    if (inputScript) inputScript->BrakeUp();
}

void GameManager::Gear() {
    if (!inputScript) return;
    inputScript->Gear();
    // Read after the change, so picture and light match the new gear: -1 is reverse and 0 is
    // drive. For another value both stay as they are.
    if (inputScript->gear == -1) {
        SetPictures(gearImage, "Hud/gearR");
        reverseLit = true;
    } else if (inputScript->gear == 0) {
        SetPictures(gearImage, "Hud/gearD");
        reverseLit = false;
    }
}

void GameManager::Handbrake() {
    if (!inputScript) return;
    // Chosen before the toggle, so the test looks at the old state: a handbrake that is on now is
    // about to be released and gets the "off" picture.
    SetPictures(handbrakeImage, inputScript->handBrake == 1 ? "Hud/handbrakeOff" : "Hud/handbrakeOn");
    inputScript->Handbrake();
}

void GameManager::OpenControlSettingsWindow() {
    NotifyPublisher("ControlPanel");
    Show(controlSettingsMenu, true);
    // Opened from the pause panel: the settings take its place rather than lie over it.
    if (gameState == GameState::paused) Show(pauseMenu, false);
}

void GameManager::CloseControlSettingsWindow() {
    NotifyPublisher("CloseControlPanel");
    // Closing the window is what stores the settings. While it is open the sliders already take
    // effect, through ControlSettingsReadout.
    SaveSettings();
    Show(controlSettingsMenu, false);
    if (gameState == GameState::paused) Show(pauseMenu, true);
}

void GameManager::SaveSettings() {
    // Without its slider a setting is not written, and the stored value remains.
    if (sensitivitySlider) PlayerPrefs::SetFloat(ProgressKeys::Sensitivity, sensitivitySlider->value());
    if (wheelSpeedSlider) PlayerPrefs::SetFloat(ProgressKeys::SteerSpeed, wheelSpeedSlider->value());
}

void GameManager::DefaultSettings() {
    // SaveSettings reads the values back from the sliders, so they have to be moved first.
    if (sensitivitySlider) sensitivitySlider->SetValue(300.0f);
    if (wheelSpeedSlider) wheelSpeedSlider->SetValue(50.0f);
    SaveSettings();
    customControls = 1;
    // Tells the next Start that settings exist, so it does not replace them with the defaults.
    PlayerPrefs::SetInt(ProgressKeys::CustomControls, 1);
    engine::Debug::Log("CustomControls: {}", PlayerPrefs::GetInt(ProgressKeys::CustomControls));
}

}  // namespace game
