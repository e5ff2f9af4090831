// The five cars as the level and the garage load them: every object and material slot they look
// up, and a short drive of each on the proving ground.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderResources.h"
#include "engine/render/Texture.h"
#include "engine/render/MeshRenderer.h"
#include "game/cars/CarTemplates.h"
#include "game/proving/ProvingCar.h"
#include "game/proving/ProvingGround.h"
#include "vehicle/components/KzAeroSurface.h"
#include "vehicle/components/KzAudio.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/KzStandardInput.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <string>

namespace game {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Where the paint goes: the renderer, its slot, and the least number of slots it must have.
struct PaintSlot {
    int car;
    int bodySlot;       // slot of "Body/BodyMesh" (and of the showroom "Body")
    const char* extra;  // second painted renderer under BodyMesh, or null
    int extraSlot;
};
constexpr PaintSlot kPaint[] = {
    {1, 0, "parts", 0},                          // the picture goes on slot 0 of the body and of the bed
    {2, 5, nullptr, 0},                          // a material into slot 5
    {3, 0, nullptr, 0}, {4, 4, "tail gate", 1},  // the body's slot 4 and the tail gate's slot 1
    {5, 3, nullptr, 0},
};

class CarWorld : public ::testing::Test {
protected:
    CarWorld() : m_driver(m_engine, 0.1) {
        engine::Physics::Install(m_engine);
        engine::CommandLine::Clear();
        engine::Application::ResetQuit();
        engine::RenderResources::RegisterLoaders();  // pictures and materials load as in the game
        CarTemplates::Register();
    }

    GameObject* Spawn(int car, const Vector3& at, const Quaternion& rotation = Quaternion::identity()) {
        auto templ = engine::Resources::Load<engine::Template>("Cars/Car" + std::to_string(car));
        GameObject* g = templ ? engine::Instantiate(templ, at, rotation) : nullptr;
        vehicle::KzGravity::ConfigureRigidbodies();  // the site's gravity object pulls every body itself
        return g;
    }

    engine::Engine m_engine;
    engine::HeadlessDriver m_driver;
};

engine::MeshRenderer* RendererAt(GameObject& root, const std::string& path) {
    engine::Transform* t = root.transform().Find(path);
    return t ? t->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
}

TEST_F(CarWorld, EveryCarHasTheObjectsAndPaintSlotsTheGameLooksUp) {
    for (const PaintSlot& p : kPaint) {
        SCOPED_TRACE("car " + std::to_string(p.car));
        GameObject* car = Spawn(p.car, {10.0f * p.car, 1.0f, 0.0f});
        ASSERT_NE(car, nullptr);
        EXPECT_NE(car->GetComponent<vehicle::KzVehicleController>(), nullptr);
        EXPECT_NE(car->GetComponentInChildren<vehicle::KzAeroSurface>(), nullptr);
        for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) {
            engine::Transform* t = car->transform().Find(std::string("WheelColliders/") + w);
            ASSERT_NE(t, nullptr) << w;
            EXPECT_NE(t->gameObject().GetComponent<vehicle::KzWheelCollider>(), nullptr) << w;
        }
        for (const char* w : {"FL", "FR", "RL", "RR"}) {
            auto* r = RendererAt(*car, std::string("WheelMeshes/") + w + "/WheelMesh" + w);
            ASSERT_NE(r, nullptr) << w;
            EXPECT_GE(r->sharedMaterials().size(), 1u);
        }
        for (const char* l : {"white1", "white2", "red1", "red2", "red3", "red4"}) {
            engine::Transform* t = car->transform().Find(std::string("Lights/") + l);
            ASSERT_NE(t, nullptr) << l;
            auto* flare = t->gameObject().GetComponent<engine::LensFlare>();
            ASSERT_NE(flare, nullptr) << l;
            EXPECT_FALSE(flare->enabled) << l << " glows before the level switches it";
        }
        EXPECT_NE(car->transform().Find("Camera3Pos/Camera3"), nullptr);
        EXPECT_NE(car->transform().Find("Camera4Pos/Camera3"), nullptr);

        auto* body = RendererAt(*car, "Body/BodyMesh");
        ASSERT_NE(body, nullptr);
        const auto& slots = body->sharedMaterials();
        ASSERT_GT(slots.size(), static_cast<size_t>(p.bodySlot));
        ASSERT_GE(body->mesh->subMeshCount(), static_cast<int>(slots.size()));
        EXPECT_FALSE(body->mesh->GetTriangles(p.bodySlot).empty()) << "nothing is painted";
        // The first paint is in place: car 1's picture, the others' material.
        if (p.car == 1) {
            ASSERT_NE(slots[0]->mainTexture, nullptr);
            EXPECT_EQ(slots[0]->mainTexture->name, "Textures/Car1/1");
        } else {
            EXPECT_EQ(slots[p.bodySlot]->name, "Textures/Car" + std::to_string(p.car) + "/1");
        }
        EXPECT_EQ(RendererAt(*car, "WheelMeshes/FL/WheelMeshFL")->sharedMaterials()[0]->name, "TireMaterials/1");
        if (p.extra) {
            auto* extra = RendererAt(*car, std::string("Body/BodyMesh/") + p.extra);
            ASSERT_NE(extra, nullptr) << p.extra;
            ASSERT_GT(extra->sharedMaterials().size(), static_cast<size_t>(p.extraSlot));
            // Both renderers start with the same paint.
            EXPECT_EQ(extra->sharedMaterials()[p.extraSlot], slots[p.bodySlot]);
        }
        std::vector<std::string> problems;
        CarTemplates::CheckCar(*car, p.car, problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        // A low-poly body, not a box.
        EXPECT_GT(body->mesh->triangleCount(), 300u);
        EXPECT_LT(body->mesh->triangleCount(), 8000u);
    }
}

TEST_F(CarWorld, TheContentCheckOfACarNamesWhatIsMissing) {
    GameObject* car = Spawn(4, {0.0f, 1.0f, 0.0f});
    ASSERT_NE(car, nullptr);
    car->transform().Find("Lights/red3")->gameObject().SetName("red5");
    engine::Destroy(&car->transform().Find("Body/BodyMesh/tail gate")->gameObject());
    m_driver.RunFrame();
    std::vector<std::string> problems;
    CarTemplates::CheckCar(*car, 4, problems);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "no \"Lights/red3\"");
    EXPECT_EQ(problems[1], "no \"Body/BodyMesh/tail gate\"");
}

TEST_F(CarWorld, ATemplateListingOnlyItsRootStillGivesAWholeCarWithItsComponentsFirst) {
    // The level lists its input component on the car's root; the hook makes every missing part
    // and adds the vehicle after it, so that the input runs first in each physics step.
    const auto result = engine::SceneLoader::BuildTemplateText(
        R"({ "template": "Test/Car3", "root": { "name": "Car3", "hook": "car.assemble", "args": { "car": 3 },
              "components": [ { "class": "KzStandardInput" } ] } })",
        "Test/Car3.template.json");
    ASSERT_TRUE(result.ok()) << result.errors.front();
    ASSERT_EQ(result.roots.size(), 1u);
    GameObject& car = *result.roots[0];
    std::vector<std::string> problems;
    CarTemplates::CheckCar(car, 3, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    int input = -1, vehicle = -1, i = 0;
    for (const auto& c : car.components()) {
        if (dynamic_cast<vehicle::KzStandardInput*>(c.get())) input = i;
        if (dynamic_cast<vehicle::KzVehicleController*>(c.get())) vehicle = i;
        ++i;
    }
    ASSERT_GE(input, 0);
    EXPECT_GT(vehicle, input);
    // An engine sound the level adds to the car gets the car's clip and its recording speed.
    CarTemplates::AddBuildHook([](GameObject& g, const CarDesign&) { g.AddComponent<vehicle::KzAudio>(); });
    GameObject* withSound = Spawn(2, {20.0f, 1.0f, 0.0f});
    CarTemplates::ClearBuildHooks();
    ASSERT_NE(withSound, nullptr);
    auto* audio = withSound->GetComponent<vehicle::KzAudio>();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->engineAudioBaseRpm, CarTemplates::Design(2)->engineAudioBaseRpm);
    EXPECT_EQ(audio->engineAudio,
              withSound->transform().Find("EngineSound")->gameObject().GetComponent<engine::AudioSource>());
    // A car the hook does not know is an error naming it, not a crash.
    const auto bad = engine::SceneLoader::BuildTemplateText(
        R"({ "template": "Test/Car9", "root": { "name": "Car9", "hook": "car.assemble", "args": { "car": 9 } } })",
        "Test/Car9.template.json");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.errors.front().find("no car 9"), std::string::npos) << bad.errors.front();
}

TEST_F(CarWorld, ShowroomModelsHaveTheirBodyTailAndWheels) {
    for (const PaintSlot& p : kPaint) {
        SCOPED_TRACE("car " + std::to_string(p.car));
        auto templ = engine::Resources::Load<engine::Template>("Cars/Visual/Car" + std::to_string(p.car));
        ASSERT_NE(templ, nullptr);
        GameObject* model = engine::Instantiate(templ, {0, 0, 0}, Quaternion::identity());
        ASSERT_NE(model, nullptr);
        auto* body = RendererAt(*model, "Body");
        ASSERT_NE(body, nullptr);
        EXPECT_GT(body->sharedMaterials().size(), static_cast<size_t>(p.bodySlot));
        auto* tail = RendererAt(*model, "Tail");
        EXPECT_EQ(tail != nullptr, p.car == 4);
        if (tail) {
            EXPECT_GE(tail->sharedMaterials().size(), 2u);
        }
        for (const char* w : {"FR", "FL", "RR", "RL"}) EXPECT_NE(RendererAt(*model, w), nullptr) << w;
        EXPECT_EQ(model->GetComponentInChildren<vehicle::KzVehicleController>(), nullptr);
    }
}

TEST_F(CarWorld, EveryCarAcceleratesAndStaysUpright) {
    ProvingGround::BuildSite();
    for (int c = 1; c <= CarTemplates::kCarCount; ++c) {
        SCOPED_TRACE("car " + std::to_string(c));
        GameObject* car = Spawn(c, {-20.0f + 8.0f * c, 0.1f, 0.0f});
        ASSERT_NE(car, nullptr);
        ProvingCar drive(car);
        ASSERT_TRUE(drive.valid());
        m_driver.RunSeconds(2.0);  // settle on the springs
        EXPECT_EQ(drive.groundedWheels(), 4);
        EXPECT_NEAR(drive.position().y, 0.0f, 0.05f) << "the origin rests at the wheel bottoms";
        drive.Drive(1.0f, 0.0f, 0.0f, 0.0f);
        m_driver.RunSeconds(6.0);
        EXPECT_GT(drive.forwardSpeed(), 15.0f) << "after 6 s at full throttle";
        EXPECT_GT(drive.up().y, 0.95f);
        EXPECT_TRUE(drive.finite());
        engine::Destroy(car);
        m_driver.RunFrame();
    }
}

TEST_F(CarWorld, EngineLoopsHoldWholeEngineCyclesAndJoinWithoutAStep) {
    for (int c = 1; c <= CarTemplates::kCarCount; ++c) {
        SCOPED_TRACE("car " + std::to_string(c));
        const auto design = CarTemplates::Design(c);
        ASSERT_NE(design, nullptr);
        const auto clip = engine::AudioClip::LoadWavFile(
            engine::Resources::ContentPath(design->engineClip + ".wav").string(), design->engineClip);
        ASSERT_NE(clip, nullptr);
        // The clip plays at pitch 1 at the car's baseRpm, so it must hold a whole number of
        // two-revolution engine cycles at that speed for the loop to keep its rhythm.
        const double cycles = clip->length() * design->engineAudioBaseRpm / 120.0;
        EXPECT_NEAR(cycles, std::round(cycles), 0.02);
        const auto& pcm = clip->pcm().samples;
        ASSERT_GT(pcm.size(), 1000u);
        std::vector<int> steps;
        for (size_t i = 1; i < pcm.size(); ++i) steps.push_back(std::abs(pcm[i] - pcm[i - 1]));
        std::sort(steps.begin(), steps.end());
        const int seam = std::abs(pcm.front() - pcm.back());
        EXPECT_LE(seam, steps[steps.size() * 95 / 100]) << "the loop clicks where it joins";
    }
}

TEST_F(CarWorld, DearerCarsReach100KmhSooner) {
    // Flat out from a standstill down the long straight, one car after the other.
    ProvingGround::BuildSite();
    float previous = 1e9f;
    for (int c = 1; c <= CarTemplates::kCarCount; ++c) {
        SCOPED_TRACE("car " + std::to_string(c));
        GameObject* car = Spawn(c, {0.0f, 0.05f, 0.0f});
        ASSERT_NE(car, nullptr);
        ProvingCar drive(car);
        m_driver.RunSeconds(1.0);
        drive.Drive(1.0f, 0.0f, 0.0f, 0.0f);
        const double start = m_engine.time().time;
        ASSERT_TRUE(m_driver.RunUntil([&] { return drive.forwardSpeed() >= 100.0f / 3.6f; }, 400));
        const float time = static_cast<float>(m_engine.time().time - start);
        std::printf("car %d: 0-100 km/h in %.2f s\n", c, time);
        EXPECT_LT(time, previous) << "car " << c << " is no quicker than the cheaper car before it";
        EXPECT_GT(time, 4.0f);
        EXPECT_LT(time, 16.0f);
        previous = time;
        engine::Destroy(car);
        m_driver.RunFrame();
    }
}

TEST_F(CarWorld, TheStarterCarClimbsTheSteepSlope) {
    // The 30 % slope of the proving ground: 35 m up to a plateau 10.5 m high.
    ProvingGround::BuildSite();
    GameObject* car = Spawn(1, {90.0f, 0.1f, 2.0f});
    ASSERT_NE(car, nullptr);
    ProvingCar drive(car);
    m_driver.RunSeconds(1.0);
    drive.Drive(1.0f, 0.0f, 0.0f, 0.0f);
    float highest = 0.0f, leastUp = 1.0f;
    m_driver.RunUntil(
        [&] {
            highest = std::max(highest, drive.position().y);
            leastUp = std::min(leastUp, drive.up().y);
            return drive.position().z > 60.0f;  // on the plateau
        },
        200);
    EXPECT_GT(highest, 10.0f) << "stuck at z " << drive.position().z;
    EXPECT_GT(leastUp, 0.9f);
    EXPECT_GT(drive.forwardSpeed(), 5.0f) << "crawled over the top";
}

}  // namespace
}  // namespace game
