/*
 * Chooses how each level looks and builds the scenery its templates ask for. DressingOfLevel turns
 * a level number into template and material names, and ApplyRoadMaterials puts those materials on
 * the road renderers. The templates reach the rest through the hooks of RegisterSceneryHooks: one
 * builds the hill backdrop and fills an Environment from the look of the scenery, the other sets
 * up drifting dust. Environment copies its values into the global render settings in Awake, while
 * FollowCamera moves backdrop and dust after the camera in LateUpdate.
 */
#include "game/content/Scenery.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "game/content/MeshBatch.h"

#include <cmath>
#include <stdexcept>

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Mathf;
using engine::Vector3;

// Copies the fields once into the shared current settings, so a field changed later has no effect,
// and of several Environments the one that wakes last decides the look.
void Environment::Awake() {
    engine::RenderSettings& rs = engine::RenderSettings::current();
    rs.skyTopColor = skyTop;
    rs.skyHorizonColor = skyHorizon;
    rs.skyGroundColor = skyGround;
    rs.fog = true;
    rs.fogMode = engine::RenderSettings::FogMode::Linear;
    rs.fogColor = fogColor;
    rs.fogStartDistance = fogStart;
    rs.fogEndDistance = fogEnd;
    rs.ambientSkyColor = ambientSky;
    rs.ambientGroundColor = ambientGround;
    rs.shadowDistance = 70.0f;
    const auto& lights = engine::Light::allLights();
    // The first light in the list counts as the sun; only an empty list leads to a new one, placed
    // under this object.
    engine::Light* sun = lights.empty() ? nullptr : lights.front();
    if (!sun) {
        GameObject* go = GameObject::Create("Sun", &gameObject().transform());
        sun = go->AddComponent<engine::Light>();
    }
    sun->color = sunColor;
    sun->gameObject().transform().SetRotation(engine::Quaternion::Euler(sunEuler));
}

// Sets the position only, so the hills do not turn with the view. Without a main camera the object
// stays where it is. With followHeight off it keeps its own height and heightOffset is not used.
void FollowCamera::LateUpdate() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const Vector3 c = cam->gameObject().transform().position();
    engine::Transform& t = gameObject().transform();
    const Vector3 p = t.position();
    t.SetPosition({c.x, followHeight ? c.y - heightOffset : p.y, c.z});
}

// Tests rising upper bounds, so their order matters: each branch sees only the levels that earlier
// ones let through. Zero and negative numbers take the first branch, numbers above 60 the last.
LevelDressing DressingOfLevel(int n) {
    LevelDressing d;
    auto rock = [&] {
        d.environment = {"Env/Rock"};
        d.slot0 = "Textures/Road/edge2_stone";
        d.slot1 = "Textures/Road/road2_stone";
    };
    auto desert = [&] {
        d.environment = {"Env/Desert", "Env/DesertParticle"};
        d.slot0 = "Textures/Road/edge4_desert";
        d.slot1 = "Textures/Road/road4_desert";
        d.desertLights = true;
    };
    auto dirt = [&] {
        d.environment = {"Env/Forest"};
        d.slot0 = "Textures/Road/edge1_dirt";
        d.slot1 = "Textures/Road/road1_dirt";
    };
    // Set for all levels here; the asphalt levels and 51 to 60 switch it off again below.
    d.markerCheck = true;
    if (n <= 7) {
        d.environment = {"Env/Forest"};
        // Both slots name the same material, so swapping the pair would change nothing and the
        // marker test can be left out.
        d.slot0 = d.slot1 = "Textures/Road/asphalt";
        d.markerCheck = false;
    } else if (n == 8) {
        rock();
    } else if (n <= 11) {
        desert();
    } else if (n <= 50) {
        // One letter per block: 13 letters for the 39 levels from 12 to 50. If the range grows,
        // the string must grow with it, or the index runs past its end.
        static const char kinds[] = "fRdd"
                                    "RdfR"
                                    "fdRd"
                                    "f";  // blocks of three from level 12
        // Level 20 gives (20 - 12) / 3 = 2, the letter 'd', so desert; level 50 gives 12, the last
        // 'f', which has no case of its own and falls to the dirt road.
        switch (kinds[(n - 12) / 3]) {
            case 'R': rock(); break;
            case 'd': desert(); break;
            default: dirt(); break;
        }
    } else if (n <= 60) {
        // The slot names stay empty here, which is harmless because ApplyRoadMaterials returns
        // before loading them.
        d.environment = {"Env/Forest"};
        d.changeMaterials = false;
        d.markerCheck = false;
    } else {
        dirt();
    }
    return d;
}

// Gives each renderer a list of exactly two materials, whatever it had before. The pair is loaded
// once, ahead of the loop.
void ApplyRoadMaterials(GameObject& level, const LevelDressing& dressing) {
    if (!dressing.changeMaterials) return;
    auto a = engine::Resources::Load<engine::Material>(dressing.slot0);
    auto b = engine::Resources::Load<engine::Material>(dressing.slot1);
    for (auto* r : level.GetComponentsInChildren<engine::MeshRenderer>(true)) {
        const bool swap = dressing.markerCheck && HasRoadMarker(r->gameObject().name());
        r->SetMaterials(swap ? std::vector{b, a} : std::vector{a, b});
    }
}

namespace {

// LookOf fills this by position, so the order of the fields is part of the contract: moving one
// shifts values into the wrong colours without a compile error where the types agree.
struct Look {
    Color skyTop, skyHorizon, skyGround, fog, ambientSky, ambientGround, sun;
    Vector3 sunEuler;
    float fogStart, fogEnd;
    Color hillNear, hillFar;
};

Look LookOf(Scenery s) {
    switch (s) {
        case Scenery::Rock:
            return {{0.30f, 0.48f, 0.74f},
                    {0.78f, 0.82f, 0.86f},
                    {0.50f, 0.48f, 0.46f},
                    {0.76f, 0.79f, 0.82f},
                    {0.46f, 0.50f, 0.58f},
                    {0.30f, 0.28f, 0.26f},
                    {1.0f, 0.95f, 0.88f},
                    {42.0f, 140.0f, 0.0f},
                    70.0f,
                    560.0f,
                    {0.46f, 0.44f, 0.42f},
                    {0.58f, 0.60f, 0.64f}};
        case Scenery::Desert:
            return {{0.28f, 0.50f, 0.80f},
                    {0.94f, 0.84f, 0.66f},
                    {0.70f, 0.58f, 0.42f},
                    {0.92f, 0.82f, 0.64f},
                    {0.56f, 0.54f, 0.52f},
                    {0.42f, 0.34f, 0.24f},
                    {1.0f, 0.90f, 0.74f},
                    {48.0f, 110.0f, 0.0f},
                    50.0f,
                    480.0f,
                    {0.80f, 0.58f, 0.38f},
                    {0.86f, 0.70f, 0.52f}};
        // Takes every scenery other than Rock and Desert, ForestDirt included.
        default:
            return {{0.22f, 0.46f, 0.82f},
                    {0.74f, 0.85f, 0.92f},
                    {0.44f, 0.46f, 0.36f},
                    {0.74f, 0.84f, 0.90f},
                    {0.46f, 0.54f, 0.64f},
                    {0.28f, 0.30f, 0.20f},
                    {1.0f, 0.96f, 0.86f},
                    {38.0f, 130.0f, 0.0f},
                    80.0f,
                    620.0f,
                    {0.38f, 0.50f, 0.46f},
                    {0.56f, 0.64f, 0.70f}};
    }
}

// A ring of far hills or mountains around the viewer: a jagged ridge line in two layers.
GameObject* Backdrop(const Look& look, Scenery s, engine::Transform* parent) {
    MeshBatch batch;
    const int segments = 120;
    const bool mesas = s == Scenery::Desert;
    for (int ring = 0; ring < 2; ++ring) {
        const float radius = ring == 0 ? 330.0f : 420.0f;
        // The near ring is kept lower, 72 against 120 for rock and 42 against 70 otherwise, so
        // that the far ring can show above it.
        const float maxH = (s == Scenery::Rock ? 120.0f : 70.0f) * (ring == 0 ? 0.6f : 1.0f);
        const Color c = ring == 0 ? look.hillNear : look.hillFar;
        // Takes a float so that the middle of a segment can be sampled too. The ring number shifts
        // the noise, which keeps the two ridges from having the same outline.
        auto height = [&](float i) {
            const float a = i / segments;
            float h = (0.65f * Mathf::PerlinNoise(a * 7.0f + ring * 5.0f, 3.3f) +
                       0.35f * Mathf::PerlinNoise(a * 31.0f + ring * 2.0f, 8.1f)) *
                      maxH;
            if (s == Scenery::Rock) h += 0.25f * maxH * std::fabs(std::sin(a * 97.0f + ring));
            // Pushes heights apart into flat tops and low ground. In the near desert ring maxH is
            // 42: a raw 25 is above 21 and becomes about 26 plus a little noise, while a raw 17
            // shrinks to 7.65.
            if (mesas) h = h > maxH * 0.5f ? maxH * 0.62f + 3.0f * Mathf::PerlinNoise(a * 50.0f, 1.0f) : h * 0.45f;
            return h + 8.0f;
        };
        // Each segment spans 3 degrees and is two upright quads that meet at its middle.
        // Neighbouring segments compute their common edge from the same index, so the ridge has no
        // gaps between them.
        for (int i = 0; i < segments; ++i) {
            const float a0 = i * 2.0f * Mathf::PI / segments, a1 = (i + 1) * 2.0f * Mathf::PI / segments;
            const float am = 0.5f * (a0 + a1);
            const Vector3 d0{std::sin(a0), 0, std::cos(a0)}, d1{std::sin(a1), 0, std::cos(a1)},
                dm{std::sin(am), 0, std::cos(am)};
            // The wall reaches far below the ridge so that its lower edge stays out of sight under
            // the horizon.
            const Vector3 down{0, -150, 0};
            const Vector3 t0 = d0 * radius + Vector3{0, height(i), 0},
                          t1 = d1 * radius + Vector3{0, height(i + 1.0f), 0};
            // Raising the middle by 8 percent makes the ridge jagged; mesas skip this to keep
            // their tops flat.
            const Vector3 tm = dm * radius + Vector3{0, height(i + 0.5f) * (mesas ? 1.0f : 1.08f), 0};
            const float v = 0.9f + 0.2f * Hash01(i, ring);
            const Vector3 centre = dm * (radius * 2.0f);  // faces the viewer at the centre
            batch.Triangle(d0 * radius + down, t0, tm, c * v, centre);
            batch.Triangle(d0 * radius + down, tm, dm * radius + down, c * v, centre);
            // The second half is 5 percent darker, which gives the hills visible facets although
            // the material is unlit.
            batch.Triangle(dm * radius + down, tm, t1, c * (v * 0.95f), centre);
            batch.Triangle(dm * radius + down, t1, d1 * radius + down, c * (v * 0.95f), centre);
        }
    }
    GameObject* go = GameObject::Create("Backdrop", parent);
    auto mat = std::make_shared<engine::Material>(engine::Material::Shading::Unlit);
    mat->name = "Env/Backdrop";
    auto* r = go->AddComponent<engine::MeshRenderer>(batch.Build("Backdrop"), mat);
    r->castShadows = false;
    r->receiveShadows = false;
    auto* follow = go->AddComponent<FollowCamera>();
    // Puts the zero height of the ridge 30 below the camera, so a hill of height 50 rises 20 above
    // eye level.
    follow->heightOffset = 30.0f;
    return go;
}

void FillEnvironment(GameObject* root, Scenery s) {
    const Look look = LookOf(s);
    // The backdrop first: the Environment may add a sun under the same root.
    Backdrop(look, s, &root->transform());
    auto* env = root->AddComponent<Environment>();
    env->skyTop = look.skyTop;
    env->skyHorizon = look.skyHorizon;
    env->skyGround = look.skyGround;
    env->fogColor = look.fog;
    env->fogStart = look.fogStart;
    env->fogEnd = look.fogEnd;
    env->ambientSky = look.ambientSky;
    env->ambientGround = look.ambientGround;
    env->sunColor = look.sun;
    env->sunEuler = look.sunEuler;
}

void FillDesertDust(GameObject* root) {
    root->AddComponent<FollowCamera>()->heightOffset = 1.0f;
    auto* e = root->AddComponent<engine::ParticleEmitter>();
    e->boxSize = {70.0f, 3.0f, 70.0f};
    e->emissionRate = 40.0f;
    // Emission settles at 40 per second times 6 seconds, or 240 live particles, which leaves room
    // below this cap.
    e->maxParticles = 360;
    e->lifetime = 6.0f;
    e->startVelocity = {3.0f, 0.2f, 0.8f};
    e->velocityVariation = {1.0f, 0.2f, 0.6f};
    e->startSize = 1.0f;
    e->endSize = 4.0f;
    e->startColor = {0.90f, 0.78f, 0.58f, 0.35f};
    // Alpha ends at zero, so a particle has faded out by the time its life is over and does not
    // pop away.
    e->endColor = {0.92f, 0.82f, 0.66f, 0.0f};
    e->fadeIn = 0.25f;
    e->prewarm = true;
    e->seed = 11;
}

}  // namespace

void RegisterSceneryHooks() {
    engine::SceneLoader::RegisterHook("scenery.environment", [](GameObject& object, const engine::Json& args) {
        Scenery s = Scenery::Forest;
        // The order of the tests matters: the key is looked up only in an object that has it, and
        // read as text only if it is a string. A bad value stops the load with an exception
        // instead of picking a default.
        if (!args.is_object() || !args.contains("scenery") || !args["scenery"].is_string() ||
            !ParseScenery(args["scenery"].get<std::string>(), s))
            throw std::runtime_error("scenery.environment: \"scenery\" must be forest, rock or desert");
        // The dirt variant differs in its road, not in its surroundings, so it shares the forest
        // look.
        FillEnvironment(&object, s == Scenery::ForestDirt ? Scenery::Forest : s);
    });
    // Takes no settings; the arguments are ignored.
    engine::SceneLoader::RegisterHook("scenery.dust",
                                      [](GameObject& object, const engine::Json&) { FillDesertDust(&object); });
}

}  // namespace game
