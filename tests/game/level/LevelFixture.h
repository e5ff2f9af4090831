#pragma once
// A headless level scene for the level-play tests: the objects GameManager looks up (canvas
// panels, the four control layouts, cameras, placements), a small car template "Cars/Car1" …
// "Cars/Car5" (the proving ground's car with CarInput, GameLogic, lights and camera rigs), and
// level templates "Levels/LevelN" built from a Layout: a flat strip with the start at the
// origin heading +z and, as asked, a finish, coins, obstacles and kill zones along it.

#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "engine/platform/JavaBridge.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/LensFlare.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/cameras/CamSmoothFollow.h"
#include "game/cameras/Camera2.h"
#include "game/input/CarInput.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SavedProgress.h"
#include "game/proving/TestCar.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::testing {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Vector3;

/// What a fixture level holds along its strip (z forward from the start at the origin).
struct Layout {
    float finishZ = 200.0f;        ///< A finish trigger across the strip; < 0: none
    bool secondFinish = false;     ///< A second finish trigger 3 m after the first
    std::vector<float> coinZ;      ///< Coin triggers
    std::vector<float> accidentZ;  ///< Tall obstacles tagged "Accident" across the strip
    float killZ = -1.0f;           ///< A tall kill trigger across the strip; < 0: none
    /// Ground pads under the wheels FL, FR, RL, RR instead of a strip (false: air under it).
    std::vector<bool> pads;
    std::vector<std::string> rendererNames;  ///< Extra named renderers (road pieces)
};

class LevelWorld {
public:
    explicit LevelWorld(double frameTime = 1.0 / 60.0) : m_driver(m_engine, frameTime) {
        engine::Physics::Install(m_engine);
        engine::UiSystem::Install(&m_engine);
        PlayerPrefs::Install(nullptr);
        engine::CommandLine::Clear();
        engine::JavaBridge::Reset();
        engine::Network::SetOverride(false);  // offline unless a test says otherwise
        GameManager::inLevelCoin = 0;
        GameManager::hitCount = 0;
        SceneHandoff::openModalFromGame = false;
        SceneHandoff::upgradeType.clear();
        SceneHandoff::adTime = 0.0f;
        TestCar::Register();
        for (int c = 1; c <= 5; ++c) Template("Cars/Car" + std::to_string(c), [] { return BuildCar(); });
        Scene("Game", [] { BuildScene(); });
        Scene("Menu", [] { GameObject::Create("MenuRoot"); });
        // A starting store as the menu leaves it.
        SavedProgress::RunFirstRunSetup();
        PlayerPrefs::SetInt(ProgressKeys::LevelToOpen, 1);
    }
    ~LevelWorld() {
        PlayerPrefs::Install(nullptr);
        engine::Network::SetOverride(std::nullopt);
        // The process's scenes and templates as they were: the game's own "Game" scene, cars and
        // levels serve later tests again.
        for (auto& [name, builder] : m_scenesBefore)
            if (builder)
                engine::SceneManager::RegisterScene(name, builder);
            else
                engine::SceneManager::UnregisterScene(name);
        for (auto& [path, before] : m_templatesBefore)
            if (before)
                engine::Resources::Register<engine::Template>(path, before);
            else
                engine::Resources::Unregister<engine::Template>(path);
    }
    LevelWorld(const LevelWorld&) = delete;
    LevelWorld& operator=(const LevelWorld&) = delete;

    engine::Engine& engine() { return m_engine; }
    engine::HeadlessDriver& driver() { return m_driver; }

    /// Registers the layout as the template of level n.
    void SetLevel(int n, Layout layout) {
        Template("Levels/Level" + std::to_string(n), [layout] { return BuildLevel(layout); });
    }

    /// Loads "Game" for level n and runs its first frame; the manager, or null.
    GameManager* Play(int n) {
        PlayerPrefs::SetInt(ProgressKeys::LevelToOpen, n);
        engine::SceneManager::LoadScene("Game");
        m_driver.RunFrame();
        return GameManager::Find();
    }

    void Frames(int n) { m_driver.RunFrames(n); }
    void Seconds(double s) { m_driver.RunSeconds(s); }
    /// Runs frames of real (virtual-clock) time, whatever the time scale.
    void RealSeconds(double s) {
        const auto frames = static_cast<int>(s / m_driver.frameTime() + 0.5);
        m_driver.RunFrames(frames);
    }

    static std::string Pending() { return engine::SceneManager::pendingScene(); }
    static std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }

    /// Holds the car where it stands (its wheels still feel the ground).
    static void Pin(GameManager& gm) {
        if (gm.car)
            if (auto* rb = gm.car->GetComponent<engine::Rigidbody>()) rb->isKinematic = true;
    }

private:
    // Registrations of the fixture, each remembering what it replaced for the destructor.
    void Template(const std::string& path, engine::Template::Builder builder) {
        if (m_templatesBefore.find(path) == m_templatesBefore.end())
            m_templatesBefore[path] = engine::Resources::Registered<engine::Template>(path);
        engine::Resources::RegisterTemplate(path, std::move(builder));
    }
    void Scene(const std::string& name, engine::SceneManager::Builder builder) {
        if (m_scenesBefore.find(name) == m_scenesBefore.end())
            m_scenesBefore[name] = engine::SceneManager::RegisteredBuilder(name);
        engine::SceneManager::RegisterScene(name, std::move(builder));
    }

    static GameObject* Ui(const char* name, engine::Transform* parent, Vector3 pos = {},
                          engine::Vector2 size = {200, 100}) {
        GameObject* go = GameObject::Create(name, parent);
        auto& r = go->transform().rect();
        r.anchoredPosition = engine::Vector2(pos.x, pos.y);
        r.sizeDelta = size;
        return go;
    }
    static engine::Text* Label(const char* name, engine::Transform* parent) {
        return Ui(name, parent)->AddComponent<engine::Text>();
    }
    static engine::Image* Picture(const char* name, engine::Transform* parent, Vector3 pos = {},
                                  engine::Vector2 size = {200, 200}) {
        return Ui(name, parent, pos, size)->AddComponent<engine::Image>();
    }

    static void BuildScene() {
        GameObject::Create("LevelPos");
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::Transform* c = &canvas->transform();
        Label("LevelInfo", c);
        Label("LevelInfo2", c);
        GameObject* hud = Ui("HUD", c);
        for (const char* bar : {"OilBar", "DamageBar"}) Picture("Bar", &Ui(bar, &hud->transform())->transform());
        Label("CoinCountText", &Ui("CoinBG", &hud->transform())->transform());
        Ui("LoseMenu", c);
        GameObject* win = Ui("WinMenu", c);
        Label("SuccessText", &win->transform());
        GameObject* left = Ui("Left", &win->transform());
        Picture("Star", &left->transform());
        Ui("Coin", &left->transform());
        Label("CoinText", &left->transform());
        Ui("Score", &left->transform());
        Label("ScoreText", &left->transform());
        Ui("Ad", &left->transform());
        Ui("SendToProfile", &left->transform());
        Ui("Right", &win->transform());
        Ui("PauseMenu", c);
        GameObject* loading = Ui("LoadingScreen", c);
        loading->SetActive(false);
        engine::Text* total = Label("TotalCoinText", &win->transform());
        GameObject* settings = Ui("ControlSettings", c);
        auto* sensitivity = Ui("Sensitivity", &settings->transform())->AddComponent<engine::Slider>();
        auto* speed = Ui("Speed", &settings->transform())->AddComponent<engine::Slider>();
        for (int i = 1; i <= 4; ++i) {
            GameObject* layout = Ui(("Control" + std::to_string(i)).c_str(), c);
            layout->SetTag("Control" + std::to_string(i));
            if (i <= 2) Picture("Steer", &layout->transform(), {-600, -200, 0}, {400, 400});
            for (const char* b : {"Gear", "Handbrake", "Gas", "Brake"}) Picture(b, &layout->transform());
        }

        GameObject* cam1 = GameObject::Create("Main Camera");
        cam1->SetTag("MainCamera");
        cam1->AddComponent<CamSmoothFollow>();
        GameObject* cam2 = GameObject::Create("Camera2");
        cam2->SetTag("Camera2");
        cam2->AddComponent<CamSmoothFollow>();
        cam2->AddComponent<Camera2>();
        GameObject* cam5 = GameObject::Create("Camera5");
        cam5->AddComponent<CamSmoothFollow>();

        GameObject* placements = GameObject::Create("Placements");
        GameObject* go = GameObject::Create("GameManager");
        go->SetTag("GameManager");
        auto* gm = go->AddComponent<GameManager>();
        for (int i = 0; i < 10; ++i) {
            GameObject* p = GameObject::Create("T" + std::to_string(i + 1), &placements->transform());
            p->transform().SetPosition(Vector3(1000.0f * static_cast<float>(i + 1), 0.0f, 0.0f));
            gm->lTPosition.push_back(&p->transform());
        }
        gm->LoadingScreen = loading;
        gm->totalCoinText = total;
        gm->controlSettingsMenu = settings;
        gm->sensitivitySlider = sensitivity;
        gm->wheelSpeedSlider = speed;
        gm->camera5 = cam5;
    }

    static GameObject* Box(const char* name, engine::Transform* parent, Vector3 center, Vector3 size, const char* tag,
                           bool trigger) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform().SetLocalPosition(center);
        go->SetTag(tag);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return go;
    }

    static GameObject* BuildLevel(const Layout& l) {
        GameObject* root = GameObject::Create("Level");
        engine::Transform* t = &root->transform();
        if (l.pads.empty()) {
            Box("Ground", t, {0, -1, 200}, {40, 2, 600}, "Untagged", false);
        } else {
            const Vector3 spots[4] = {{-0.78f, 0, 1.3f}, {0.78f, 0, 1.3f}, {-0.78f, 0, -1.3f}, {0.78f, 0, -1.3f}};
            for (size_t i = 0; i < 4 && i < l.pads.size(); ++i)
                if (l.pads[i]) Box("Pad", t, spots[i] + Vector3(0, -1, 0), {0.5f, 2, 0.5f}, "Untagged", false);
        }
        GameObject* start = GameObject::Create("StartPosition", t);
        start->transform().SetLocalPosition(Vector3(0, TestCar::RestHeight, 0));
        if (l.finishZ >= 0) {
            Box("Finish", t, {0, 2, l.finishZ}, {40, 4, 1}, "Finish", true);
            if (l.secondFinish) Box("Finish2", t, {0, 2, l.finishZ + 3}, {40, 4, 1}, "Win", true);
        }
        for (float z : l.coinZ) Box("Coin", t, {0, 1.5f, z}, {40, 3, 0.5f}, "Coin", true);
        for (float z : l.accidentZ) Box("Obstacle", t, {0, 1.5f, z}, {40, 3, 1}, "Accident", false);
        if (l.killZ >= 0) Box("KillZone", t, {0, 2, l.killZ}, {40, 4, 1}, "Kill", true);
        for (const std::string& name : l.rendererNames) {
            GameObject* r = GameObject::Create(name, t);
            r->AddComponent<engine::MeshRenderer>(engine::MeshBuilder::Box(Vector3(1, 1, 1)));
        }
        return root;
    }

    static GameObject* BuildCar() {
        TestCar::Options o;
        o.keyboardInput = false;
        o.name = "Car";
        GameObject* car = TestCar::Build(o);
        car->AddComponent<CarInput>();
        car->AddComponent<GameLogic>();
        engine::Transform* lights = &GameObject::Create("Lights", &car->transform())->transform();
        for (const char* name : {"white1", "white2", "red1", "red2", "red3", "red4"})
            GameObject::Create(name, lights)->AddComponent<engine::LensFlare>();
        for (const char* rig : {"Camera3Pos", "Camera4Pos"})
            GameObject::Create("Camera3", &GameObject::Create(rig, &car->transform())->transform())
                ->AddComponent<Camera3>();
        return car;
    }

    engine::Engine m_engine;
    engine::HeadlessDriver m_driver;
    std::map<std::string, std::shared_ptr<engine::Template>> m_templatesBefore;
    std::map<std::string, engine::SceneManager::Builder> m_scenesBefore;
};

}  // namespace game::testing
