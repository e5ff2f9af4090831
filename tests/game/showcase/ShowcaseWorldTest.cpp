// The Showcase's 3-D part, headless: the scene loads by name, its camera sees the props on the
// terrain, the wheel turns, the dust drifts, the glows and both lights are there, and the
// no-shadows scenario switches shadows off.

#include "engine/core/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "game/showcase/Showcase.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class ShowcaseWorld : public ::testing::Test {
protected:
    void SetUp() override {
        RenderSystem::Install(engine_).SetCountWithoutGpu(true);  // draw calls counted without a GPU
        game::RegisterShowcaseScenes();
        ASSERT_TRUE(SceneManager::LoadScene("Showcase"));
        driver_.RunFrame();
    }
    void TearDown() override { CommandLine::Clear(); }
    Engine engine_;
    HeadlessDriver driver_{engine_};
};

}  // namespace

TEST_F(ShowcaseWorld, TheCameraSeesTheLitPropsOnTheTerrain) {
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const RenderFrame f = RenderSystem::Current()->BuildFrame(*cam);
    EXPECT_GE(f.opaque.size(), 15u);
    EXPECT_FALSE(f.shadowCasters.empty());
    ASSERT_EQ(f.lights.size(), 2u);
    EXPECT_TRUE(f.lights[0].shadows);
    EXPECT_GE(f.glows.size(), 3u);       // the lamp and two brake lights
    EXPECT_GT(f.particles.size(), 50u);  // prewarmed dust
    EXPECT_TRUE(f.clearToSky);
    EXPECT_GT(RenderSystem::Current()->stats().drawCalls, 20);
    // Every prop stands on the ground: none floats above or sinks below the terrain.
    for (const char* name : {"Showcase/Buggy", "Showcase/Wheel stand", "Showcase/Lamp post"}) {
        GameObject* go = GameObject::Find(name);
        ASSERT_NE(go, nullptr) << name;
        const Vector3 p = go->transform().position();
        EXPECT_NEAR(p.y, game::Showcase::TerrainHeight(p.x, p.z), 1e-3f) << name;
    }
}

TEST_F(ShowcaseWorld, TheWheelTurnsAndTheDustDrifts) {
    GameObject* wheel = GameObject::Find("Showcase/Wheel stand/Spinning wheel");
    ASSERT_NE(wheel, nullptr);
    auto* dust = GameObject::Find("Showcase/Desert dust")->GetComponent<ParticleEmitter>();
    ASSERT_NE(dust, nullptr);
    const Quaternion before = wheel->transform().localRotation();
    driver_.RunSeconds(0.5);
    EXPECT_NEAR(Quaternion::Angle(before, wheel->transform().localRotation()), 60.0f, 3.0f);  // 120 °/s
    float drift = 0.0f;  // the wind blows toward +x
    for (const auto& p : dust->particles()) drift += p.velocity.x;
    EXPECT_GT(drift / static_cast<float>(dust->particleCount()), 0.8f);
}

TEST_F(ShowcaseWorld, TheNoShadowsScenarioSwitchesShadowsOff) {
    EXPECT_TRUE(RenderSettings::current().shadows);
    CommandLine::SetScenario("showcase-no-shadows");
    SceneManager::LoadScene("Showcase");
    driver_.RunFrame();
    EXPECT_FALSE(RenderSettings::current().shadows);
    EXPECT_EQ(RenderSystem::Current()->stats().shadowDrawCalls, 0);
}
