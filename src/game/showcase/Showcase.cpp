#include "game/showcase/Showcase.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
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
#include "game/showcase/ShowcaseCanvas.h"
#include "game/showcase/ShowcaseSpinner.h"

#include <memory>

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Material;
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
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

std::shared_ptr<Texture> GrainTexture() {
    auto tex = std::make_shared<Texture>(128, 128);
    tex->name = "Showcase/grain";
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float v = 0.86f + 0.14f * (0.6f * Hash(x, y) + 0.4f * engine::Mathf::PerlinNoise(x * 0.15f, y * 0.15f));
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
            const bool frame = x < 5 || x > 58 || y < 5 || y > 58;
            const bool seam = (y % 16) == 0;
            float v = frame ? 0.62f : (seam ? 0.45f : 0.85f + 0.15f * Hash(x / 3, y));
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

GameObject* Prop(const char* name, std::shared_ptr<engine::Mesh> mesh, std::vector<std::shared_ptr<Material>> mats,
                 const Vector3& position, const Quaternion& rotation = Quaternion::identity(),
                 engine::Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetLocalPosition(position);
    go->transform().SetLocalRotation(rotation);
    auto* r = go->AddComponent<MeshRenderer>(std::move(mesh));
    r->SetMaterials(std::move(mats));
    return go;
}

Color TerrainColor(const Vector3& p, const Vector3& n) {
    const Color sand{0.80f, 0.68f, 0.47f}, grass{0.42f, 0.55f, 0.25f}, dryGrass{0.62f, 0.60f, 0.33f},
        rock{0.50f, 0.47f, 0.44f};
    // Low ground is sand, higher ground grass, drying out on the crests; steep slopes are rock.
    // Patches of grass break up the flat sand in the middle.
    const float patch = engine::Mathf::PerlinNoise(p.x * 0.11f + 40.0f, p.z * 0.11f + 17.0f);
    const float h = engine::Mathf::Clamp01(engine::Mathf::InverseLerp(-0.5f, 4.0f, p.y) +
                                           engine::Mathf::Clamp01((patch - 0.5f) * 2.5f) * 0.45f);
    Color c = Color::Lerp(sand, grass, engine::Mathf::Clamp01(h * 2.0f));
    c = Color::Lerp(c, dryGrass, engine::Mathf::Clamp01(h * 2.0f - 1.0f));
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
    const float flat = Mathf::Clamp01((r - 9.0f) / 26.0f);
    return (hills + bumps) * flat * flat + bumps * 0.15f;
}

GameObject* Showcase::BuildWorld() {
    using engine::Mathf;
    engine::RenderSettings& rs = engine::RenderSettings::current();
    rs.skyTopColor = {0.20f, 0.42f, 0.78f};
    rs.skyHorizonColor = {0.80f, 0.84f, 0.86f};
    rs.skyGroundColor = {0.62f, 0.56f, 0.46f};
    rs.fogColor = {0.78f, 0.80f, 0.80f};
    rs.fogStartDistance = 30.0f;
    rs.fogEndDistance = 190.0f;
    rs.ambientSkyColor = {0.42f, 0.48f, 0.58f};
    rs.ambientGroundColor = {0.30f, 0.26f, 0.20f};
    rs.shadowDistance = 45.0f;
    // The frame-time bench measures the shadow map's cost with this scenario.
    if (engine::CommandLine::scenario() == "showcase-no-shadows") rs.shadows = false;

    GameObject* root = GameObject::Create("Showcase");
    engine::Transform* rt = &root->transform();

    GameObject* camera = GameObject::Create("Main Camera", rt);
    camera->SetTag("MainCamera");
    camera->transform().SetLocalPosition({-7.5f, 4.2f, -13.0f});
    camera->transform().LookAt({0.5f, 1.2f, 1.5f});
    auto* cam = camera->AddComponent<engine::Camera>();
    cam->fieldOfView = 55.0f;
    cam->farClipPlane = 400.0f;

    GameObject* sun = GameObject::Create("Sun", rt);
    // Afternoon sun from the far left: it lights the sides the camera sees, and the shadows fall
    // toward the front right, in view.
    sun->transform().SetLocalRotation(Quaternion::Euler(36.0f, 125.0f, 0.0f));
    auto* sunLight = sun->AddComponent<engine::Light>();
    sunLight->color = {1.0f, 0.94f, 0.82f};
    sunLight->intensity = 1.05f;
    GameObject* fill = GameObject::Create("Fill light", rt);
    fill->transform().SetLocalRotation(Quaternion::Euler(25.0f, -60.0f, 0.0f));
    auto* fillLight = fill->AddComponent<engine::Light>();
    fillLight->color = {0.55f, 0.65f, 0.85f};
    fillLight->intensity = 0.25f;
    fillLight->shadows = false;

    // Terrain
    auto grain = GrainTexture();
    auto ground = Lit(Color::white(), grain);
    auto terrainMesh = MeshBuilder::Terrain(kTerrainSize, kTerrainSize, kTerrainCells, kTerrainCells,
                                            &Showcase::TerrainHeight, 5.0f, &TerrainColor);
    Prop("Terrain", terrainMesh, {ground}, Vector3::zero(), Quaternion::identity(), rt)
        ->GetComponent<MeshRenderer>()
        ->castShadows = false;

    auto at = [](float x, float z, float lift) { return Vector3{x, TerrainHeight(x, z) + lift, z}; };

    // Crates and rocks
    auto crate = Lit(Color::white(), PlankTexture());
    auto box = MeshBuilder::Box({1.2f, 1.2f, 1.2f});
    Prop("Crate 1", box, {crate}, at(3.2f, 2.5f, 0.6f), Quaternion::Euler(0, 20, 0), rt);
    Prop("Crate 2", box, {crate}, at(4.5f, 2.1f, 0.6f), Quaternion::Euler(0, -8, 0), rt);
    Prop("Crate 3", box, {crate}, at(3.9f, 2.3f, 1.8f), Quaternion::Euler(0, 40, 0), rt);
    auto stone = Lit({0.55f, 0.52f, 0.50f}, grain);
    auto rockMesh = MeshBuilder::Sphere(1.0f, 14, 8);
    Prop("Rock 1", rockMesh, {stone}, at(-5.5f, 4.0f, 0.2f), Quaternion::Euler(10, 30, 0), rt)
        ->transform().SetLocalScale({2.2f, 1.1f, 1.6f});
    Prop("Rock 2", rockMesh, {stone}, at(-3.6f, 6.5f, 0.1f), Quaternion::Euler(-5, 70, 8), rt)
        ->transform().SetLocalScale({1.1f, 0.7f, 1.3f});
    Prop("Rock 3", rockMesh, {stone}, at(7.5f, 8.0f, 0.2f), Quaternion::Euler(0, 10, 0), rt)
        ->transform().SetLocalScale({2.8f, 1.6f, 2.0f});

    // A buggy: body, cab and four wheels (tread and rim slots), two red brake glows.
    auto paint = Lit({0.85f, 0.30f, 0.12f}, nullptr, 0.5f);
    auto dark = Lit({0.12f, 0.12f, 0.13f});
    auto tyre = Lit({0.16f, 0.16f, 0.17f}, TreadTexture());
    auto rim = Lit({0.58f, 0.60f, 0.62f}, nullptr, 0.8f);
    GameObject* buggy = GameObject::Create("Buggy", rt);
    buggy->transform().SetLocalPosition(at(-1.5f, 1.0f, 0.0f));
    buggy->transform().SetLocalRotation(Quaternion::Euler(0, -35, 0));
    engine::Transform* bt = &buggy->transform();
    Prop("Body", MeshBuilder::Box({1.7f, 0.55f, 3.6f}), {paint}, {0, 0.85f, 0}, Quaternion::identity(), bt);
    Prop("Cab", MeshBuilder::Box({1.4f, 0.5f, 1.4f}), {dark}, {0, 1.35f, -0.3f}, Quaternion::identity(), bt);
    auto wheelMesh = MeshBuilder::Cylinder(0.45f, 0.38f, 28);
    const float wx = 0.95f, wz = 1.25f;
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0) ? -wx : wx, z = (i < 2) ? wz : -wz;
        Prop("Wheel", wheelMesh, {tyre, rim}, {x, 0.45f, z}, Quaternion::identity(), bt);
    }
    for (float x : {-0.6f, 0.6f}) {
        GameObject* lamp = GameObject::Create("Brake light", bt);
        lamp->transform().SetLocalPosition({x, 0.95f, -1.82f});
        auto* glow = lamp->AddComponent<engine::LensFlare>();
        glow->color = {1.0f, 0.15f, 0.08f, 0.9f};
        glow->size = 0.45f;
    }

    // The spinning wheel on its stand.
    auto steel = Lit({0.35f, 0.37f, 0.40f}, nullptr, 0.6f);
    GameObject* stand = GameObject::Create("Wheel stand", rt);
    stand->transform().SetLocalPosition(at(-4.6f, 0.5f, 0.0f));
    stand->transform().SetLocalRotation(Quaternion::Euler(0, 160, 0));
    engine::Transform* st = &stand->transform();
    Prop("Post L", MeshBuilder::Box({0.15f, 1.8f, 0.15f}), {steel}, {-0.55f, 0.9f, 0}, Quaternion::identity(), st);
    Prop("Post R", MeshBuilder::Box({0.15f, 1.8f, 0.15f}), {steel}, {0.55f, 0.9f, 0}, Quaternion::identity(), st);
    Prop("Base", MeshBuilder::Box({1.5f, 0.12f, 0.8f}), {steel}, {0, 0.06f, 0}, Quaternion::identity(), st);
    GameObject* bigWheel =
        Prop("Spinning wheel", MeshBuilder::Cylinder(0.85f, 0.5f, 40), {tyre, rim}, {0, 1.75f, 0}, Quaternion::identity(), st);
    auto* spinner = bigWheel->AddComponent<ShowcaseSpinner>();
    spinner->axis = Vector3::right();
    spinner->degreesPerSecond = 120.0f;
    // Spokes turn with the wheel so the spin is visible.
    for (int k = 0; k < 3; ++k)
        Prop("Spoke", MeshBuilder::Box({0.56f, 1.5f, 0.12f}), {rim}, Vector3::zero(), Quaternion::Euler(k * 60.0f, 0, 0),
             &bigWheel->transform());

    // A lamp post with a warm glow.
    GameObject* post = GameObject::Create("Lamp post", rt);
    post->transform().SetLocalPosition(at(1.0f, 6.5f, 0.0f));
    Prop("Pole", MeshBuilder::Cylinder(0.08f, 3.6f, 12), {dark}, {0, 1.8f, 0}, Quaternion::Euler(0, 0, 90),
         &post->transform());
    auto bulbMat = std::make_shared<Material>(Material::Shading::SelfLit, Color{1.0f, 0.8f, 0.45f});
    bulbMat->emission = 1.2f;
    GameObject* bulb = Prop("Bulb", MeshBuilder::Sphere(0.22f, 16, 8), {bulbMat}, {0, 3.7f, 0}, Quaternion::identity(),
                            &post->transform());
    bulb->GetComponent<MeshRenderer>()->castShadows = false;
    auto* lampGlow = bulb->AddComponent<engine::LensFlare>();
    lampGlow->color = {1.0f, 0.78f, 0.4f, 0.9f};
    lampGlow->size = 2.2f;

    // Desert dust drifting across with the wind.
    GameObject* dust = GameObject::Create("Desert dust", rt);
    dust->transform().SetLocalPosition({0.0f, 1.2f, 4.0f});
    auto* emitter = dust->AddComponent<engine::ParticleEmitter>();
    emitter->boxSize = {36.0f, 2.0f, 30.0f};
    emitter->emissionRate = 30.0f;
    emitter->maxParticles = 300;
    emitter->lifetime = 7.0f;
    emitter->startVelocity = {1.4f, 0.15f, 0.3f};
    emitter->velocityVariation = {0.5f, 0.15f, 0.4f};
    emitter->startSize = 0.8f;
    emitter->endSize = 3.2f;
    emitter->startColor = {0.86f, 0.76f, 0.60f, 0.4f};
    emitter->endColor = {0.88f, 0.80f, 0.66f, 0.0f};
    emitter->fadeIn = 0.25f;
    emitter->prewarm = true;
    emitter->seed = 7;

    return root;
}

void Showcase::Build() {
    BuildWorld();
    BuildShowcaseCanvas();
}

void RegisterShowcaseScenes() { engine::SceneManager::RegisterScene("Showcase", &Showcase::Build); }

}  // namespace game
