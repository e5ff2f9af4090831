// The render system headless: what each camera's frame holds (view culling, shadow casters,
// sorting, material slots, lights), the camera's projections, screenshots without a window, and
// the particle emitter.

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RenderSettings::Reset();
        engine_.AddSystem(render_, 0);
        render_.SetCountWithoutGpu(true);  // the null back end counts what a GPU would draw
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera_ = cam->AddComponent<Camera>();  // at the origin looking along +z
    }
    void TearDown() override {
        engine_.DestroyAllObjects();
        engine_.RemoveSystem(render_);
    }

    MeshRenderer* Box(const char* name, const Vector3& pos, std::shared_ptr<Material> mat = nullptr) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(pos);
        return go->AddComponent<MeshRenderer>(MeshBuilder::Box(), mat ? mat : std::make_shared<Material>());
    }
    Light* Sun(float intensity, bool shadows = true) {
        GameObject* go = GameObject::Create("Sun");
        go->transform().SetRotation(Quaternion::Euler(50, 30, 0));
        auto* l = go->AddComponent<Light>();
        l->intensity = intensity;
        l->shadows = shadows;
        return l;
    }

    Engine engine_;
    HeadlessDriver driver_{engine_};
    RenderSystem render_;
    Camera* camera_ = nullptr;
};

}  // namespace

TEST_F(RenderFixture, OnlyWhatTheCameraSeesIsDrawnButNearbyCastersStillCastShadows) {
    Sun(1.0f);
    Box("ahead", {0, 0, 10});
    Box("behind", {0, 0, -10});       // out of view, within the shadow distance
    Box("far behind", {0, 0, -500});  // out of view and out of shadow reach
    Box("far left", {-200, 0, 10});   // outside the side planes
    const RenderFrame f = render_.BuildFrame(*camera_);
    ASSERT_EQ(f.opaque.size(), 1u);
    EXPECT_EQ(f.shadowCasters.size(), 2u);  // "ahead" and "behind"

    driver_.RunFrame();
    EXPECT_EQ(render_.stats().visibleRenderers, 1);
    EXPECT_EQ(render_.stats().culledRenderers, 3);
    // Null back end: shadow map (2) + the box (1) + the sky (1).
    EXPECT_EQ(render_.stats().drawCalls, 4);
    EXPECT_EQ(render_.stats().shadowDrawCalls, 2);
}

TEST_F(RenderFixture, DisabledHiddenAndDestroyedRenderersAreNotDrawn) {
    MeshRenderer* a = Box("a", {0, 0, 5});
    MeshRenderer* b = Box("b", {1, 0, 5});
    MeshRenderer* c = Box("c", {2, 0, 5});
    EXPECT_EQ(render_.BuildFrame(*camera_).opaque.size(), 3u);
    a->enabled = false;
    b->gameObject().SetActive(false);
    Destroy(&c->gameObject());
    driver_.RunFrame();  // the destroy takes effect at the end of the frame
    EXPECT_EQ(render_.BuildFrame(*camera_).opaque.size(), 0u);
    a->enabled = true;
    EXPECT_EQ(render_.BuildFrame(*camera_).opaque.size(), 1u);
}

TEST_F(RenderFixture, EachSubMeshUsesItsSlotAndMissingSlotsFallBackToGrey) {
    GameObject* go = GameObject::Create("wheel");
    go->transform().SetPosition({0, 0, 5});
    auto* r = go->AddComponent<MeshRenderer>(MeshBuilder::Cylinder(0.5f, 0.3f));  // tread + caps
    auto tread = std::make_shared<Material>(Material::Shading::Lit, Color::black());
    r->SetMaterials({tread});
    RenderFrame f = render_.BuildFrame(*camera_);
    ASSERT_EQ(f.opaque.size(), 2u);
    for (const DrawItem& d : f.opaque) {
        const Material* expected = d.subMesh == 0 ? tread.get() : &RenderSystem::FallbackMaterial();
        EXPECT_EQ(d.material, expected) << "sub-mesh " << d.subMesh;
    }
    // Extra slots beyond the sub-meshes draw nothing more.
    r->SetMaterials({tread, tread, tread, tread});
    EXPECT_EQ(render_.BuildFrame(*camera_).opaque.size(), 2u);
}

TEST_F(RenderFixture, TransparentSurfacesComeFarToNearAndCastNoShadow) {
    Sun(1.0f);
    auto glass = std::make_shared<Material>();
    glass->transparent = true;
    Box("near", {0, 0, 4}, glass);
    Box("far", {0, 0, 20}, glass);
    Box("middle", {0, 0, 12}, glass);
    const RenderFrame f = render_.BuildFrame(*camera_);
    ASSERT_EQ(f.transparent.size(), 3u);
    EXPECT_GT(f.transparent[0].viewDistance, f.transparent[1].viewDistance);
    EXPECT_GT(f.transparent[1].viewDistance, f.transparent[2].viewDistance);
    EXPECT_TRUE(f.shadowCasters.empty());
}

TEST_F(RenderFixture, CullingMaskHidesLayers) {
    MeshRenderer* r = Box("ui-ish", {0, 0, 5});
    r->gameObject().SetLayer(5);
    camera_->cullingMask = ~(1u << 5);
    EXPECT_TRUE(render_.BuildFrame(*camera_).opaque.empty());
}

TEST_F(RenderFixture, TheBrightestShadowCasterLeadsTheLights) {
    Sun(0.3f);                         // dim caster
    Light* bright = Sun(2.0f, false);  // brighter, casts no shadows
    Sun(0.8f);                         // the brightest caster
    const RenderFrame f = render_.BuildFrame(*camera_);
    ASSERT_EQ(f.lights.size(), 3u);
    EXPECT_TRUE(f.lights[0].shadows);
    EXPECT_NEAR(f.lights[0].color.r, 0.8f, 1e-5f);
    EXPECT_FALSE(f.lights[1].shadows);
    EXPECT_NEAR(f.lights[1].color.r, 2.0f, 1e-5f);
    EXPECT_FALSE(f.lights[2].shadows);
    bright->intensity = -1.0f;  // a negative intensity lights nothing
    EXPECT_EQ(render_.BuildFrame(*camera_).lights.back().color.r, 0.0f);
}

TEST_F(RenderFixture, CamerasDrawInDepthOrderAndMainIsTheTaggedOne) {
    GameObject* other = GameObject::Create("Overlay camera");
    auto* overlay = other->AddComponent<Camera>();
    overlay->depth = -1.0f;
    const auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], overlay);
    EXPECT_EQ(Camera::main(), camera_);
    camera_->enabled = false;
    EXPECT_EQ(Camera::main(), overlay);
}

TEST_F(RenderFixture, ScreenPointsFollowTheAxes) {
    Input::state().SetScreenSize(1280, 720);
    camera_->transform().SetPosition({0, 1, 0});
    // Straight ahead: the middle of the screen, z is the distance.
    Vector3 s = camera_->WorldToScreenPoint({0, 1, 10});
    EXPECT_NEAR(s.x, 640.0f, 1e-2f);
    EXPECT_NEAR(s.y, 360.0f, 1e-2f);
    EXPECT_NEAR(s.z, 10.0f, 1e-3f);
    // x right is right on the screen, y up is up (origin bottom-left like pointers).
    EXPECT_GT(camera_->WorldToScreenPoint({2, 1, 10}).x, 640.0f);
    EXPECT_GT(camera_->WorldToScreenPoint({0, 3, 10}).y, 360.0f);
    EXPECT_LT(camera_->WorldToScreenPoint({0, 1, -10}).z, 0.0f);
    // Screen to world and back.
    const Vector3 world = camera_->ScreenToWorldPoint({100, 600, 25});
    const Vector3 back = camera_->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 100.0f, 0.05f);
    EXPECT_NEAR(back.y, 600.0f, 0.05f);
    EXPECT_NEAR(back.z, 25.0f, 1e-3f);
    Vector3 origin, dir;
    camera_->ScreenPointToRay({640, 360}, origin, dir);
    EXPECT_NEAR(Vector3::Distance(dir, Vector3::forward()), 0.0f, 1e-4f);
    // The view matrix flips z for OpenGL: a point ahead is at negative view z.
    EXPECT_NEAR(camera_->worldToCameraMatrix().MultiplyPoint3x4({0, 1, 10}).z, -10.0f, 1e-4f);
}

TEST_F(RenderFixture, GlowsKeepAMinimumSizeAndSkipWhatIsBehind) {
    GameObject* near = GameObject::Create("near");
    near->transform().SetPosition({0, 0, 5});
    near->AddComponent<LensFlare>()->size = 1.0f;
    GameObject* far = GameObject::Create("far");
    far->transform().SetPosition({0, 0, 900});
    auto* tiny = far->AddComponent<LensFlare>();
    tiny->size = 0.01f;
    GameObject* behind = GameObject::Create("behind");
    behind->transform().SetPosition({0, 0, -5});
    behind->AddComponent<LensFlare>();
    RenderFrame f = render_.BuildFrame(*camera_);
    ASSERT_EQ(f.glows.size(), 2u);
    EXPECT_FLOAT_EQ(f.glows[0].size, 1.0f);
    // 6 pixels of 720 at 900 m with a 60° view.
    const float expected = 6.0f * 2.0f * 900.0f * std::tan(30.0f * Mathf::Deg2Rad) / 720.0f;
    EXPECT_NEAR(f.glows[1].size, expected, expected * 0.01f);
    tiny->enabled = false;  // brake lights switch this way
    EXPECT_EQ(render_.BuildFrame(*camera_).glows.size(), 1u);
}

TEST_F(RenderFixture, ScreenshotsNeedAWindow) {
    LogCapture log;
    EXPECT_FALSE(render_.Screenshot("never.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "never.png"));
}

TEST_F(RenderFixture, SceneUnloadRestoresTheDefaultLook) {
    RenderSettings::current().fog = false;
    RenderSettings::current().skyTopColor = Color::red();
    render_.OnSceneUnloaded();
    EXPECT_TRUE(RenderSettings::current().fog);
    EXPECT_EQ(RenderSettings::current().skyTopColor, RenderSettings{}.skyTopColor);
}

TEST_F(RenderFixture, MaterialsGivesTheRendererItsOwnCopies) {
    auto shared = std::make_shared<Material>(Material::Shading::Lit, Color::white());
    MeshRenderer* a = Box("a", {0, 0, 5}, shared);
    MeshRenderer* b = Box("b", {1, 0, 5}, shared);
    // Read, change, write back: only a changes; b keeps the shared material.
    auto mats = a->materials();
    mats[0]->color = Color::red();
    a->SetMaterials(mats);
    EXPECT_EQ(a->sharedMaterial()->color, Color::red());
    EXPECT_EQ(b->sharedMaterial()->color, Color::white());
    EXPECT_EQ(shared->color, Color::white());
    // The copy is made once: later reads return the same object.
    EXPECT_EQ(a->materials()[0], mats[0]);
    // A new material written into a slot is used as given (shared).
    auto paint = std::make_shared<Material>(Material::Shading::Lit, Color::blue());
    mats = a->materials();
    mats[0] = paint;
    a->SetMaterials(mats);
    EXPECT_EQ(a->sharedMaterials()[0], paint);
}

// --- particles ---

TEST_F(RenderFixture, ParticlesAreDeterministicCappedAndDie) {
    auto make = [](std::uint32_t seed) {
        GameObject* go = GameObject::Create("dust");
        auto* e = go->AddComponent<ParticleEmitter>();
        e->seed = seed;
        e->emissionRate = 100.0f;
        e->lifetime = 1.0f;
        e->lifetimeVariation = 0.0f;
        e->maxParticles = 50;
        return e;
    };
    ParticleEmitter* a = make(3);
    ParticleEmitter* b = make(3);
    for (int i = 0; i < 20; ++i) {
        a->Simulate(0.01f);
        b->Simulate(0.01f);
    }
    ASSERT_EQ(a->particleCount(), 20);
    for (int i = 0; i < a->particleCount(); ++i)
        EXPECT_EQ(a->particles()[static_cast<std::size_t>(i)].position,
                  b->particles()[static_cast<std::size_t>(i)].position);
    for (int i = 0; i < 100; ++i) a->Simulate(0.01f);
    EXPECT_EQ(a->particleCount(), 50);  // capped
    a->Stop();
    a->Simulate(0.5f);
    EXPECT_GT(a->particleCount(), 0);  // the living finish their lives
    a->Simulate(0.6f);
    EXPECT_EQ(a->particleCount(), 0);
    // Births stay inside the box around the emitter.
    for (const auto& p : b->particles()) {
        EXPECT_LE(std::abs(p.position.x), b->boxSize.x * 0.5f + 0.5f);
        EXPECT_LE(std::abs(p.position.z), b->boxSize.z * 0.5f + 0.5f);
    }
}

TEST_F(RenderFixture, ParticlesFadeInAndOutAndGrow) {
    GameObject* go = GameObject::Create("dust");
    auto* e = go->AddComponent<ParticleEmitter>();
    e->startColor = {1, 1, 1, 0.5f};
    e->endColor = {1, 1, 1, 0.0f};
    e->fadeIn = 0.2f;
    ParticleEmitter::Particle p;
    p.lifetime = 10.0f;
    p.age = 0.0f;
    EXPECT_FLOAT_EQ(e->ColorOf(p).a, 0.0f);
    p.age = 2.0f;
    EXPECT_NEAR(e->ColorOf(p).a, 0.4f, 1e-5f);
    p.age = 10.0f;
    EXPECT_FLOAT_EQ(e->ColorOf(p).a, 0.0f);
    EXPECT_FLOAT_EQ(e->SizeOf(p), e->endSize);
}

TEST_F(RenderFixture, EmittersRunWithTheFrameAndShowInTheFrame) {
    GameObject* go = GameObject::Create("dust");
    go->transform().SetPosition({0, 0, 10});
    auto* e = go->AddComponent<ParticleEmitter>();
    e->emissionRate = 60.0f;
    e->boxSize = {1, 1, 1};
    driver_.RunFrames(60);  // one second
    EXPECT_NEAR(e->particleCount(), 60, 2);
    const RenderFrame f = render_.BuildFrame(*camera_);
    // All but the newborn (still faded out entirely) are drawn.
    EXPECT_LE(f.particles.size(), static_cast<std::size_t>(e->particleCount()));
    EXPECT_GE(f.particles.size() + 2, static_cast<std::size_t>(e->particleCount()));
}

TEST_F(RenderFixture, HeadlessWithoutCountingNothingIsWorkedOut) {
    MeshRenderer* r = Box("ahead", {0, 0, 10});
    render_.SetCountWithoutGpu(false);
    driver_.RunFrame();
    EXPECT_EQ(render_.stats().cameras, 0);
    EXPECT_EQ(render_.stats().drawCalls, 0);
    EXPECT_EQ(render_.stats().visibleRenderers, 0);
    EXPECT_FALSE(r->isVisible());
    // The frame a camera would draw can still be asked for.
    EXPECT_EQ(render_.BuildFrame(*camera_).opaque.size(), 1u);
    render_.SetCountWithoutGpu(true);
    driver_.RunFrame();
    EXPECT_EQ(render_.stats().cameras, 1);
    EXPECT_TRUE(r->isVisible());
}

// More surfaces than one sorting run: by material, then near to far, and surfaces at the same
// distance with the same material keep the order their renderers were enabled in.
TEST_F(RenderFixture, OpaqueSurfacesSortByMaterialThenDistanceKeepingTiesInOrder) {
    std::vector<std::shared_ptr<Material>> mats = {std::make_shared<Material>(), std::make_shared<Material>(),
                                                   std::make_shared<Material>()};
    std::vector<Vector3> placed;
    std::vector<const Material*> matOf;
    for (int i = 0; i < 60; ++i) {
        // Pairs mirrored about the view axis lie at the same distance and share a material.
        const int pair = i / 2;
        const float x = (i % 2 == 0 ? 1.0f : -1.0f) * static_cast<float>(1 + pair % 4);
        const Vector3 p{x, 0.0f, 8.0f + static_cast<float>(pair % 7)};
        placed.push_back(p);
        matOf.push_back(mats[static_cast<std::size_t>(pair % 3)].get());
        Box("box", p, mats[static_cast<std::size_t>(pair % 3)]);
    }
    const RenderFrame f = render_.BuildFrame(*camera_);
    ASSERT_EQ(f.opaque.size(), 60u);
    auto indexOf = [&](const DrawItem& d) {
        const Vector3 p{d.model(0, 3), d.model(1, 3), d.model(2, 3)};
        for (std::size_t i = 0; i < placed.size(); ++i)
            if (placed[i] == p && matOf[i] == d.material) return i;
        return placed.size();
    };
    int ties = 0;
    for (std::size_t k = 1; k < f.opaque.size(); ++k) {
        const DrawItem& a = f.opaque[k - 1];
        const DrawItem& b = f.opaque[k];
        if (a.material != b.material) {
            EXPECT_TRUE(std::less<const Material*>()(a.material, b.material)) << k;
            continue;
        }
        EXPECT_LE(a.viewDistance, b.viewDistance) << k;
        if (a.viewDistance == b.viewDistance) {
            EXPECT_LT(indexOf(a), indexOf(b)) << k;
            ++ties;
        }
    }
    EXPECT_GE(ties, 20);
}
