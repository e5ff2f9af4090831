/*
 * Builds the showcase scene's content in code: textures computed pixel by pixel, materials that
 * use them, and meshes, all registered under "Showcase/" paths. The scene loader then assembles
 * the world from a template or scene file, so components and resources have to be registered
 * before it runs. TerrainHeight and TerrainColor are handed to the terrain mesh builder as
 * callbacks. Both depend only on their arguments, which makes the ground the same on every run.
 */
#include "game/showcase/Showcase.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/LensFlare.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "game/showcase/ShowcaseComponents.h"
#include "game/showcase/ShowcaseCanvas.h"
#include "game/showcase/ShowcaseSpinner.h"

#include <memory>

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mesh;
using engine::MeshBuilder;
using engine::MeshRenderer;
using engine::Quaternion;
using engine::Texture;
using engine::Vector3;

namespace {

constexpr float kTerrainSize = 140.0f;  // m, square
constexpr int kTerrainCells = 100;      // per side

// A small repeatable hash noise for texture grain (no global random state touched).
float Hash(int x, int y) {
    // Unsigned arithmetic wraps on overflow, so large products are well defined and the result is
    // repeatable.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits divided by 65535 give a value from 0 to 1, both ends included.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

std::shared_ptr<Texture> GrainTexture() {
    auto tex = std::make_shared<Texture>(128, 128);
    tex->name = "Showcase/grain";
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // With both noises between 0 and 1 the brightness stays within 0.86 to 1, so the grain
            // only darkens a material's colour slightly.
            const float v =
                0.86f + 0.14f * (0.6f * Hash(x, y) + 0.4f * engine::Mathf::PerlinNoise(x * 0.15f, y * 0.15f));
            tex->SetPixel(x, y, {v, v, v, 1.0f});
        }
    tex->Apply();
    return tex;
}

std::shared_ptr<Texture> PlankTexture() {
    auto tex = std::make_shared<Texture>(64, 64);
    tex->name = "Showcase/planks";
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The frame is five pixels wide on each side: 0 to 4 and 59 to 63.
            const bool frame = x < 5 || x > 58 || y < 5 || y > 58;
            const bool seam = (y % 16) == 0;
            // The frame wins over the seams, so of the seam rows 0, 16, 32 and 48 the first is
            // hidden. Dividing x by 3 stretches the grain into streaks three pixels long.
            float v = frame ? 0.62f : (seam ? 0.45f : 0.85f + 0.15f * Hash(x / 3, y));
            // The hash of y / 16 is the same for all 16 rows of a plank, which gives each plank
            // its own phase in the wave.
            v *= 0.92f + 0.08f * engine::Mathf::Sin(static_cast<float>(x) * 0.7f + Hash(0, y / 16) * 6.0f);
            tex->SetPixel(x, y, {v, v * 0.78f, v * 0.52f, 1.0f});
        }
    tex->Apply();
    return tex;
}

std::shared_ptr<Texture> TreadTexture() {
    auto tex = std::make_shared<Texture>(64, 16);
    tex->name = "Showcase/tread";
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) {
            // Two of every eight columns are grooves, which makes eight blocks around the tyre,
            // and rows 7 and 8 form a channel along the middle.
            const bool groove = (x % 8) < 2 || y == 7 || y == 8;
            const float v = groove ? 0.35f : 1.0f;
            tex->SetPixel(x, y, {v, v, v, 1.0f});
        }
    tex->Apply();
    return tex;
}

std::shared_ptr<Material> Lit(const Color& c, std::shared_ptr<Texture> tex = nullptr, float specular = 0.0f) {
    auto m = std::make_shared<Material>(Material::Shading::Lit, c);
    m->mainTexture = std::move(tex);
    m->specular = specular;
    return m;
}

Color TerrainColor(const Vector3& p, const Vector3& n) {
    const Color sand{0.80f, 0.68f, 0.47f}, grass{0.42f, 0.55f, 0.25f}, dryGrass{0.62f, 0.60f, 0.33f},
        rock{0.50f, 0.47f, 0.44f};
    // Low ground is sand, higher ground grass, drying out on the crests; steep slopes are rock.
    // Patches of grass break up the flat sand in the middle.
    const float patch = engine::Mathf::PerlinNoise(p.x * 0.11f + 40.0f, p.z * 0.11f + 17.0f);
    // Height alone takes h from 0 at -0.5 m to 1 at 4 m. A patch adds at most 0.45, so ground at
    // -0.5 m becomes up to 90 % grass but does not reach the dry grass, which starts above h =
    // 0.5.
    const float h = engine::Mathf::Clamp01(engine::Mathf::InverseLerp(-0.5f, 4.0f, p.y) +
                                           engine::Mathf::Clamp01((patch - 0.5f) * 2.5f) * 0.45f);
    Color c = Color::Lerp(sand, grass, engine::Mathf::Clamp01(h * 2.0f));
    c = Color::Lerp(c, dryGrass, engine::Mathf::Clamp01(h * 2.0f - 1.0f));
    // The limits run downward because n.y shrinks as the slope grows: rock starts at 0.86 (about
    // 31 degrees) and is complete at 0.7 (about 46 degrees). A normal with n.y = 0.78 gives half
    // rock.
    const float steep = engine::Mathf::InverseLerp(0.86f, 0.7f, n.y);
    c = Color::Lerp(c, rock, steep);
    // A little large-scale variation so the ground never reads as flat colour.
    const float v = 0.9f + 0.2f * engine::Mathf::PerlinNoise(p.x * 0.09f + 11.0f, p.z * 0.09f + 5.0f);
    return {c.r * v, c.g * v, c.b * v, 1.0f};
}

}  // namespace

float Showcase::TerrainHeight(float x, float z) {
    using engine::Mathf;
    // Rolling hills, low and flat in the middle where the props stand, rising toward the edges.
    const float hills = 7.0f * (Mathf::PerlinNoise(x * 0.018f + 3.1f, z * 0.018f + 7.7f) - 0.35f);
    const float bumps = 0.8f * (Mathf::PerlinNoise(x * 0.09f + 1.3f, z * 0.09f + 2.9f) - 0.5f);
    const float r = Mathf::Sqrt(x * x + z * z);
    // 0 within 9 m of the centre and 1 from 35 m outward. It is squared below so the hills rise
    // gently: at 22 m it is 0.5, which lets a quarter of the height through.
    const float flat = Mathf::Clamp01((r - 9.0f) / 26.0f);
    // The last term is not faded, so the middle keeps a slight unevenness of a few centimetres.
    return (hills + bumps) * flat * flat + bumps * 0.15f;
}

void Showcase::RegisterResources() {
    // The terrain mesh stands for the whole set: when it is found, everything below counts as
    // registered too. Its path must match the one registered further down.
    if (engine::Resources::TryLoad<Mesh>("Showcase/terrain")) return;  // once per process
    auto reg = [](const char* path, auto resource) { engine::Resources::Register(path, std::move(resource)); };
    auto grain = GrainTexture();
    reg("Showcase/grain", grain);
    reg("Showcase/planks", PlankTexture());
    reg("Showcase/tread", TreadTexture());
    reg("Showcase/ground", Lit(Color::white(), grain));
    // Loaded back by path, so the planks have to be registered before this line; the tyre material
    // needs the tread in the same way.
    reg("Showcase/crate", Lit(Color::white(), engine::Resources::Load<Texture>("Showcase/planks")));
    reg("Showcase/stone", Lit({0.55f, 0.52f, 0.50f}, grain));
    reg("Showcase/paint", Lit({0.85f, 0.30f, 0.12f}, nullptr, 0.5f));
    reg("Showcase/dark", Lit({0.12f, 0.12f, 0.13f}));
    reg("Showcase/tyre", Lit({0.16f, 0.16f, 0.17f}, engine::Resources::Load<Texture>("Showcase/tread")));
    reg("Showcase/rim", Lit({0.58f, 0.60f, 0.62f}, nullptr, 0.8f));
    reg("Showcase/steel", Lit({0.35f, 0.37f, 0.40f}, nullptr, 0.6f));
    auto bulb = std::make_shared<Material>(Material::Shading::SelfLit, Color{1.0f, 0.8f, 0.45f});
    bulb->emission = 1.2f;
    reg("Showcase/bulb", bulb);
    // 140 m over 100 cells makes each cell 1.4 m wide; finer detail in TerrainHeight would not
    // show in the mesh.
    reg("Showcase/terrain", MeshBuilder::Terrain(kTerrainSize, kTerrainSize, kTerrainCells, kTerrainCells,
                                                 &Showcase::TerrainHeight, 5.0f, &TerrainColor));
    reg("Showcase/crateBox", MeshBuilder::Box({1.2f, 1.2f, 1.2f}));
    reg("Showcase/rock", MeshBuilder::Sphere(1.0f, 14, 8));
    reg("Showcase/buggyBody", MeshBuilder::Box({1.7f, 0.55f, 3.6f}));
    reg("Showcase/buggyCab", MeshBuilder::Box({1.4f, 0.5f, 1.4f}));
    reg("Showcase/buggyWheel", MeshBuilder::Cylinder(0.45f, 0.38f, 28));
    reg("Showcase/post", MeshBuilder::Box({0.15f, 1.8f, 0.15f}));
    reg("Showcase/standBase", MeshBuilder::Box({1.5f, 0.12f, 0.8f}));
    reg("Showcase/bigWheel", MeshBuilder::Cylinder(0.85f, 0.5f, 40));
    // At 0.56 m the spoke is wider than the 0.5 m wheel, so when centred it stands out 0.03 m on
    // both sides and can be seen turning. Its 1.5 m length stays inside the wheel's 1.7 m
    // diameter.
    reg("Showcase/spoke", MeshBuilder::Box({0.56f, 1.5f, 0.12f}));
    reg("Showcase/pole", MeshBuilder::Cylinder(0.08f, 3.6f, 12));
    reg("Showcase/bulbMesh", MeshBuilder::Sphere(0.22f, 16, 8));
}

// Builds only the world template, without the canvas resources that Build adds. It returns the
// first root, or null when the template yields none; further roots are not handed back.
GameObject* Showcase::BuildWorld() {
    RegisterShowcaseComponents();
    RegisterResources();
    engine::SceneLoader::Result r = engine::SceneLoader::BuildTemplate("Showcase/World");
    // The frame-time bench measures the shadow map's cost with this scenario.
    if (engine::CommandLine::scenario() == "showcase-no-shadows") engine::RenderSettings::current().shadows = false;
    return r.roots.empty() ? nullptr : r.roots.front();
}

void Showcase::Build() {
    RegisterShowcaseComponents();
    RegisterResources();
    RegisterShowcaseCanvasResources();
    engine::SceneLoader::LoadScene("Scenes/Showcase.scene.json");
    // Set after the load, so that this switch has the last word over any shadow setting made while
    // loading.
    if (engine::CommandLine::scenario() == "showcase-no-shadows") engine::RenderSettings::current().shadows = false;
}

// Only ties the name to Build; nothing is created until the scene manager calls it.
void RegisterShowcaseScenes() { engine::SceneManager::RegisterScene("Showcase", &Showcase::Build); }

}  // namespace game
