// The OpenGL renderer on a real context. These tests need a display: a plain CTest run leaves
// them out and e2e.window.gl_renderer runs them in a private Xvfb (run by hand without a display,
// they skip). They draw
// small scenes and read the pixels back: shading, culling by winding, shadows, fog, glows, the
// GPU copies of meshes and textures, and the shaders in both GLSL dialects.

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

#include "CountingNew.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

namespace {

constexpr int kW = 160, kH = 90;

struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};

// A window with a GL context of the given kind; null members when it cannot be made.
struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    explicit GlWindow(bool es) {
        if (std::getenv("DISPLAY") == nullptr || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("render test", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        if (window != nullptr) context = SDL_GL_CreateContext(window);
        if (context != nullptr) SDL_GL_MakeCurrent(window, context);
    }
    ~GlWindow() {
        if (context != nullptr) SDL_GL_DeleteContext(context);
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return context != nullptr; }
};

// Set by the harness that runs these tests on a display (tests/e2e/window): there a missing
// context is a failure, not a reason to skip.
bool GlRequired() { return std::getenv("RB_REQUIRE_GL") != nullptr; }

class GlRendererFixture : public ::testing::Test {
protected:
    void SetUp() override {
        gl_ = std::make_unique<GlWindow>(false);
        if (!gl_->ok()) {
            if (GlRequired()) FAIL() << "no OpenGL 3.3 context on this display";
            GTEST_SKIP() << "no display for an OpenGL 3.3 context";
        }
        renderer_ = std::make_unique<GlRenderer>();
        ASSERT_TRUE(renderer_->Initialize());
        RenderSettings::Reset();
        RenderSettings::current().fog = false;
        Input::state().SetScreenSize(kW, kH);
        render_.SetBackend(renderer_.get());
        render_.SetTargetSize(kW, kH);
        engine_.AddSystem(render_, 0);
        GameObject* cam = GameObject::Create("Camera");
        camera_ = cam->AddComponent<Camera>();
    }
    void TearDown() override {
        engine_.DestroyAllObjects();
        engine_.RemoveSystem(render_);
        render_.SetBackend(nullptr);
        renderer_.reset();
        gl_.reset();
    }

    // Runs one frame and reads the picture.
    void Draw() {
        driver_->RunFrame();
        ASSERT_TRUE(renderer_->ReadPixels(width_, height_, pixels_));
        ASSERT_EQ(width_, kW);
    }
    // Pixel with (0, 0) at the top-left, like a screenshot.
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(kH - 1 - y) * kW + static_cast<std::size_t>(x)) * 4;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    MeshRenderer* Add(const char* name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, const Vector3& pos,
                      const Quaternion& rot = Quaternion::identity()) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition(pos);
        go->transform().SetRotation(rot);
        return go->AddComponent<MeshRenderer>(std::move(mesh), std::move(mat));
    }
    Light* Sun(const Vector3& direction, float intensity = 1.0f) {
        GameObject* go = GameObject::Create("Sun");
        go->transform().SetRotation(
            Quaternion::LookRotation(direction, std::abs(direction.y) > 0.99f ? Vector3::forward() : Vector3::up()));
        auto* l = go->AddComponent<Light>();
        l->intensity = intensity;
        return l;
    }

    std::unique_ptr<GlWindow> gl_;
    std::unique_ptr<GlRenderer> renderer_;
    Engine engine_;
    std::unique_ptr<HeadlessDriver> driver_ = std::make_unique<HeadlessDriver>(engine_);
    RenderSystem render_;
    Camera* camera_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace

TEST_F(GlRendererFixture, LitFacesAreBrighterThanFacesTurnedAwayAndTheSkyIsBehind) {
    Sun({0.0f, 0.0f, 1.0f}, 1.0f);  // shining along +z: onto the faces that look at the camera
    RenderSettings::current().shadows = false;
    auto red = std::make_shared<Material>(Material::Shading::Lit, Color::red());
    // A box turned 45° about y shows two faces to the camera, each lit at 45°.
    Add("box", MeshBuilder::Box({2, 2, 2}), red, {0, 0, 6}, Quaternion::Euler(0, 45, 0));
    Draw();
    const Rgb centreLeft = At(kW / 2 - 8, kH / 2), sky = At(kW / 2, 2);
    EXPECT_GT(centreLeft.r, 120);
    EXPECT_LT(centreLeft.g, 40);
    EXPECT_GT(sky.b, sky.r);  // the sky gradient, not the box
    // Light from the camera's right (travelling toward -x): the box's right face is lit, the left
    // face is in shade.
    engine_.DestroyAllObjects();
    camera_ = GameObject::Create("Camera")->AddComponent<Camera>();
    Sun({-1.0f, 0.0f, 0.0f}, 1.0f);
    Add("box", MeshBuilder::Box({2, 2, 2}), red, {0, 0, 6}, Quaternion::Euler(0, 45, 0));
    Draw();
    EXPECT_GT(At(kW / 2 + 8, kH / 2).r, At(kW / 2 - 8, kH / 2).r + 60);
}

TEST_F(GlRendererFixture, FrontFacesAreTheClockwiseOnes) {
    // A plane facing +y: drawn from above, culled from below.
    auto white = std::make_shared<Material>(Material::Shading::Unlit, Color::white());
    RenderSettings::current().shadows = false;
    Add("plane", MeshBuilder::Plane(50, 50), white, {0, 0, 0});
    camera_->transform().SetPosition({0, 5, 0});
    camera_->transform().LookAt({0, 0, 0.01f});
    Draw();
    EXPECT_EQ(At(kW / 2, kH / 2).sum(), 3 * 255);
    camera_->transform().SetPosition({0, -5, 0});
    camera_->transform().LookAt({0, 0, 0.01f});
    Draw();
    EXPECT_LT(At(kW / 2, kH / 2).sum(), 3 * 250);  // sky colour, not the plane's white
    // Double-sided materials show both ways.
    white->doubleSided = true;
    Draw();
    EXPECT_EQ(At(kW / 2, kH / 2).sum(), 3 * 255);
}

TEST_F(GlRendererFixture, UnlitIgnoresTheLightAndSelfLitGlowsInTheDark) {
    RenderSettings::current().ambientIntensity = 0.0f;
    RenderSettings::current().shadows = false;
    auto unlit = std::make_shared<Material>(Material::Shading::Unlit, Color(0.0f, 1.0f, 0.0f));
    auto lit = std::make_shared<Material>(Material::Shading::Lit, Color(0.0f, 1.0f, 0.0f));
    auto self = std::make_shared<Material>(Material::Shading::SelfLit, Color(0.0f, 1.0f, 0.0f));
    self->emission = 0.5f;
    Add("unlit", MeshBuilder::Box({1.5f, 1.5f, 1.5f}), unlit, {-2.2f, 0, 6});
    Add("lit", MeshBuilder::Box({1.5f, 1.5f, 1.5f}), lit, {0, 0, 6});
    Add("self", MeshBuilder::Box({1.5f, 1.5f, 1.5f}), self, {2.2f, 0, 6});
    Draw();  // no light, no ambient
    const Rgb u = At(kW / 2 - 33, kH / 2), l = At(kW / 2, kH / 2), s = At(kW / 2 + 33, kH / 2);
    EXPECT_EQ(u.g, 255);
    EXPECT_LT(l.g, 5);
    EXPECT_NEAR(s.g, 128, 3);
}

TEST_F(GlRendererFixture, TheMainLightCastsAShadow) {
    Sun({0.0f, -1.0f, 0.0f}, 1.0f);  // straight down
    auto ground = std::make_shared<Material>(Material::Shading::Lit, Color::white());
    Add("ground", MeshBuilder::Plane(40, 40), ground, {0, 0, 0});
    Add("roof", MeshBuilder::Box({3, 0.2f, 3}), ground, {0, 3, 0});
    camera_->transform().SetPosition({0, 12, -0.01f});
    camera_->transform().LookAt({0, 0, 0});
    Draw();
    // The roof itself hides the ground under it from above; look at the ground beside it with a
    // light slanted so the shadow falls to the side.
    engine_.DestroyAllObjects();
    camera_ = GameObject::Create("Camera")->AddComponent<Camera>();
    camera_->transform().SetPosition({0, 12, -0.01f});
    camera_->transform().LookAt({0, 0, 0});
    Sun(Vector3{1.0f, -1.0f, 0.0f}.normalized(), 1.0f);  // shadow 3 m toward +x
    Add("ground", MeshBuilder::Plane(40, 40), ground, {0, 0, 0});
    Add("roof", MeshBuilder::Box({3, 0.2f, 3}), ground, {0, 3, 0});
    Draw();
    const Vector3 inShadow = camera_->WorldToScreenPoint({3.0f, 0.0f, 0.0f});
    const Vector3 inSun = camera_->WorldToScreenPoint({-4.0f, 0.0f, 0.0f});
    const Rgb dark = At(static_cast<int>(inShadow.x), kH - 1 - static_cast<int>(inShadow.y));
    const Rgb bright = At(static_cast<int>(inSun.x), kH - 1 - static_cast<int>(inSun.y));
    EXPECT_GT(bright.sum(), dark.sum() + 150) << "shadowed " << dark.sum() << ", sunlit " << bright.sum();
    // With shadows off the two read the same.
    RenderSettings::current().shadows = false;
    Draw();
    const Rgb dark2 = At(static_cast<int>(inShadow.x), kH - 1 - static_cast<int>(inShadow.y));
    EXPECT_NEAR(dark2.sum(), bright.sum(), 6);
}

TEST_F(GlRendererFixture, FogTurnsFarSurfacesToTheFogColour) {
    RenderSettings& rs = RenderSettings::current();
    rs.shadows = false;
    rs.fog = true;
    rs.fogColor = Color(1.0f, 0.0f, 1.0f);
    rs.fogStartDistance = 10.0f;
    rs.fogEndDistance = 50.0f;
    auto black = std::make_shared<Material>(Material::Shading::Unlit, Color::black());
    Add("near", MeshBuilder::Box({2, 2, 2}), black, {-3, 0, 6});
    Add("far", MeshBuilder::Box({30, 30, 2}), black, {40, 0, 100});
    Draw();
    EXPECT_LT(At(kW / 2 - 35, kH / 2).sum(), 10);  // the near box: no fog yet
    const Rgb far = At(kW / 2 + 30, kH / 2);
    EXPECT_GT(far.r, 250);
    EXPECT_LT(far.g, 5);
}

TEST_F(GlRendererFixture, GlowsBrightenWhatIsBehindThem) {
    RenderSettings::current().shadows = false;
    auto grey = std::make_shared<Material>(Material::Shading::Unlit, Color(0.2f, 0.2f, 0.2f));
    Add("wall", MeshBuilder::Box({20, 20, 1}), grey, {0, 0, 10});
    Draw();
    const Rgb before = At(kW / 2, kH / 2);
    GameObject* lamp = GameObject::Create("lamp");
    lamp->transform().SetPosition({0, 0, 8});
    auto* flare = lamp->AddComponent<LensFlare>();
    flare->color = Color(1.0f, 0.5f, 0.0f);
    flare->size = 2.0f;
    Draw();
    const Rgb after = At(kW / 2, kH / 2);
    EXPECT_GT(after.r, before.r + 100);
    EXPECT_GT(after.r, after.b);
    // Behind the wall it is hidden.
    lamp->transform().SetPosition({0, 0, 12});
    Draw();
    EXPECT_NEAR(At(kW / 2, kH / 2).r, before.r, 2);
}

// Once meshes and textures are on the GPU, a frame with shadows, see-through surfaces, a glow and
// textured boxes makes no heap allocation of ours (lists, sort buffers, uniform look-ups).
TEST_F(GlRendererFixture, ASteadyFrameAllocatesNothing) {
    Sun({0.3f, -0.8f, 0.5f});
    auto tex = std::make_shared<Texture>(4, 4, Color::green());
    auto textured = std::make_shared<Material>(Material::Shading::Lit, Color::white());
    textured->mainTexture = tex;
    auto glass = std::make_shared<Material>(Material::Shading::Lit, Color(0.5f, 0.7f, 1.0f, 0.5f));
    glass->transparent = true;
    for (int i = 0; i < 40; ++i)
        Add("box", MeshBuilder::Box(), i % 3 == 0 ? glass : textured,
            {static_cast<float>(i % 8) - 4.0f, -1.0f, 5.0f + static_cast<float>(i / 8)});
    GameObject::Create("lamp")->AddComponent<LensFlare>()->transform().SetPosition({0, 1, 6});
    for (int i = 0; i < 3; ++i) driver_->RunFrame();
    const std::int64_t before = rbtest::ThreadAllocations();
    for (int i = 0; i < 20; ++i) driver_->RunFrame();
    EXPECT_EQ(rbtest::ThreadAllocations() - before, 0);
    EXPECT_GT(render_.stats().drawCalls, 40);
}

TEST_F(GlRendererFixture, GpuCopiesFollowTheirMeshesAndTextures) {
    RenderSettings::current().shadows = false;
    auto tex = std::make_shared<Texture>(2, 2, Color::blue());
    tex->filterMode = Texture::FilterMode::Point;
    auto mat = std::make_shared<Material>(Material::Shading::Unlit, Color::white());
    mat->mainTexture = tex;
    MeshRenderer* r = Add("box", MeshBuilder::Box({2, 2, 2}), mat, {0, 0, 5});
    Draw();
    EXPECT_EQ(renderer_->gpuMeshCount(), 1u);
    EXPECT_EQ(renderer_->gpuTextureCount(), 1u);
    EXPECT_EQ(At(kW / 2, kH / 2).b, 255);
    // Changed pixels are uploaded again once applied.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) tex->SetPixel(x, y, Color::red());
    tex->Apply();
    Draw();
    EXPECT_EQ(At(kW / 2, kH / 2).r, 255);
    // Dropping the mesh and the texture frees their GPU copies at the next frame.
    r->mesh.reset();
    mat->mainTexture.reset();
    tex.reset();
    Draw();
    Draw();
    EXPECT_EQ(renderer_->gpuMeshCount(), 0u);
    EXPECT_EQ(renderer_->gpuTextureCount(), 0u);
    EXPECT_NE(renderer_->TextureHandle(Texture(1, 1)), 0u);
}

TEST_F(GlRendererFixture, WithoutACameraThePictureIsBlack) {
    Draw();  // the sky
    EXPECT_GT(At(kW / 2, 2).sum(), 300);
    camera_->enabled = false;
    Draw();
    EXPECT_EQ(At(kW / 2, 2).sum(), 0);
    EXPECT_EQ(At(kW - 1, kH - 1).sum(), 0);
}

TEST_F(GlRendererFixture, ABrokenMeshDrawsNothingAndIsReportedOnce) {
    auto bad = std::make_shared<Mesh>();
    bad->name = "broken";
    bad->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    bad->SetTriangles({0, 1, 7});
    Add("bad", bad, std::make_shared<Material>(), {0, 0, 5});
    LogCapture log;
    Draw();
    Draw();
    EXPECT_EQ(log.CountAt(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "mesh 'broken'"));
}

TEST(GlShaders, BuildAsOpenGlEs3) {
    GlWindow gl(true);
    if (!gl.ok()) {
        if (GlRequired()) FAIL() << "no OpenGL ES 3.0 context on this display";
        GTEST_SKIP() << "no display for an OpenGL ES 3.0 context";
    }
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version.find("OpenGL ES"), std::string::npos) << version;
    GlRenderer renderer(GlShader::Dialect::GlslEs300);
    EXPECT_TRUE(renderer.Initialize());
}
