#include "game/content/LevelMovers.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/content/LevelData.h"
#include "game/content/MeshBatch.h"
#include "game/props/Props.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Quaternion;
using engine::Vector3;

namespace {

using MaterialPtr = std::shared_ptr<Material>;

struct MoverMaterials {
    MaterialPtr stripes, batched, lamp;
    static const MoverMaterials& Get() {
        static const MoverMaterials m = [] {
            MoverMaterials x;
            x.stripes = std::make_shared<Material>(Material::Shading::Lit, Color::white());
            x.stripes->mainTexture = engine::Resources::Load<engine::Texture>("Textures/Props/barrier");
            x.batched = std::make_shared<Material>(Material::Shading::Lit, Color::white());
            x.lamp = std::make_shared<Material>(Material::Shading::SelfLit, Color{1.0f, 0.55f, 0.1f});
            x.lamp->emission = 1.2f;
            return x;
        }();
        return m;
    }
};

GameObject* Child(const std::string& name, engine::Transform& parent, const Vector3& pos,
                  const Quaternion& rot = Quaternion::identity()) {
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalRotation(rot);
    return go;
}

void Render(GameObject* go, std::shared_ptr<engine::Mesh> mesh, MaterialPtr mat) {
    go->AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(mat));
}

// --- sliders ---

void BuildSlider(const LevelData& d, const LevelMover& m, engine::Transform& group) {
    const auto& mats = MoverMaterials::Get();
    const Quaternion yaw = Quaternion::Euler(0, m.yaw, 0);
    // The block: its object's origin is the middle of its bottom, so its travel is the data's.
    GameObject* block = Child("Slider", group, m.position, yaw);
    block->SetTag("Accident");
    Render(Child("SliderMesh", block->transform(), {0, m.size.y * 0.5f, 0}), engine::MeshBuilder::Box(m.size),
           mats.stripes);
    auto* box = block->AddComponent<engine::BoxCollider>();
    box->size = m.size;
    box->center = {0, m.size.y * 0.5f, 0};
    auto* rb = block->AddComponent<engine::Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    rb->mass = 400.0f;
    rb->interpolation = engine::RigidbodyInterpolation::Interpolate;
    auto* mover = block->AddComponent<MovableObject>();
    mover->direction = m.direction;
    mover->autoMode = MovableObject::AutoMovement::Sine;
    mover->autoAmplitude = m.amplitude;
    mover->autoFrequency = m.frequency;
    mover->min = m.min;
    mover->max = m.max;
    mover->keyIncrement = mover->keyDecrement = engine::KeyCode::None;  // no player nudges it

    // A post with an orange lamp just beyond the outer end of the travel, where the block comes
    // from (the end of the travel farther from the road's middle).
    Vector3 at = m.position + m.direction * (m.max + m.size.x * 0.5f + 0.6f);
    at.y = std::max(at.y, d.TerrainHeight(at.x, at.z)) - 0.1f;
    GameObject* post = Child("SliderPost", group, at, yaw);
    MeshBatch b;
    b.Box({0, 1.1f, 0}, {0.22f, 2.2f, 0.22f}, Color{0.22f, 0.23f, 0.26f});
    b.Box({0, 0.04f, 0}, {0.6f, 0.08f, 0.6f}, Color{0.3f, 0.3f, 0.32f});
    Render(post, b.Build("SliderPost"), mats.batched);
    Render(Child("Lamp", post->transform(), {0, 2.32f, 0}), engine::MeshBuilder::Sphere(0.16f, 10, 6), mats.lamp);
}

// --- scenery on paths ---

// The path's way points are written in the level's own coordinates; the path moves its object in
// world coordinates. Once the level stands where it was placed (Awake comes after the placing),
// this turns the points into world points.
class LevelPathAnchor final : public engine::Component {
public:
    void Awake() override {
        auto* path = GetComponent<OrvoPath>();
        const engine::Transform* level = transform().parent();
        if (!path || !level) return;
        for (WayPoint& w : path->WayPoints) w.position = level->TransformPoint(w.position);
        path->CalculateTangents();
    }
};

std::shared_ptr<engine::Mesh> BalloonMesh(std::uint32_t seed) {
    MeshBatch b;
    static const Color gores[4] = {
        {0.93f, 0.27f, 0.2f}, {1.0f, 0.78f, 0.2f}, {0.2f, 0.55f, 0.9f}, {0.98f, 0.96f, 0.9f}};
    // The envelope: eight coloured gores, a frustum under a round top.
    const int sides = 8;
    for (int i = 0; i < sides; ++i) {
        const float a0 = engine::Mathf::PI * 2.0f * static_cast<float>(i) / sides;
        const float a1 = engine::Mathf::PI * 2.0f * static_cast<float>(i + 1) / sides;
        const Color c = gores[(i + seed) % 4];
        auto ring = [](float a, float r, float y) { return Vector3(std::sin(a) * r, y, std::cos(a) * r); };
        const float rows[5][2] = {{0.9f, 0.0f}, {3.2f, 2.6f}, {4.0f, 5.0f}, {3.4f, 7.2f}, {0.0f, 8.4f}};
        for (int k = 0; k < 4; ++k) {
            const Vector3 p0 = ring(a0, rows[k][0], rows[k][1]), p1 = ring(a1, rows[k][0], rows[k][1]);
            const Vector3 q0 = ring(a0, rows[k + 1][0], rows[k + 1][1]), q1 = ring(a1, rows[k + 1][0], rows[k + 1][1]);
            b.Quad(p0, p1, q1, q0, c, {0, 4.5f, 0});
        }
    }
    // Ropes and the basket under it.
    for (int i = 0; i < 4; ++i) {
        const float a = engine::Mathf::PI * 0.5f * static_cast<float>(i) + 0.4f;
        b.Box({std::sin(a) * 0.55f, -0.9f, std::cos(a) * 0.55f}, {0.05f, 1.8f, 0.05f}, Color{0.25f, 0.2f, 0.15f});
    }
    b.Box({0, -2.2f, 0}, {1.2f, 0.9f, 1.2f}, Color{0.55f, 0.38f, 0.2f});
    return b.Build("Balloon");
}

std::shared_ptr<engine::Mesh> BirdMesh() {
    // A gull seen from afar: two swept wings and a small body, nose along +z.
    MeshBatch b;
    const Color wing{0.92f, 0.92f, 0.9f}, tip{0.25f, 0.25f, 0.28f};
    b.TriangleAsIs({0, 0, 0.25f}, {0.9f, 0.25f, -0.1f}, {0, 0, -0.15f}, wing, true);
    b.TriangleAsIs({0, 0, 0.25f}, {0, 0, -0.15f}, {-0.9f, 0.25f, -0.1f}, wing, true);
    b.TriangleAsIs({0.9f, 0.25f, -0.1f}, {1.25f, 0.1f, -0.3f}, {0.6f, 0.18f, -0.2f}, tip, true);
    b.TriangleAsIs({-0.9f, 0.25f, -0.1f}, {-0.6f, 0.18f, -0.2f}, {-1.25f, 0.1f, -0.3f}, tip, true);
    b.Box({0, 0, 0}, {0.14f, 0.12f, 0.6f}, wing);
    return b.Build("Bird");
}

void BuildPath(const LevelPath& p, engine::Transform& group, std::uint32_t seed) {
    const auto& mats = MoverMaterials::Get();
    GameObject* traveller = Child(p.kind == "birds" ? "Birds" : "Balloon", group, p.points.front());
    // (The anchor is added first: its Awake turns the points into world points before the path uses them.)
    if (p.kind == "birds") {
        // A loose V of five birds.
        auto mesh = BirdMesh();
        const Vector3 places[5] = {
            {0, 0, 0}, {-1.8f, 0.3f, -1.6f}, {1.9f, -0.2f, -1.5f}, {-3.5f, 0.5f, -3.1f}, {3.4f, 0.1f, -3.3f}};
        for (const Vector3& at : places) Render(Child("Bird", traveller->transform(), at), mesh, mats.batched);
    } else {
        Render(Child("Envelope", traveller->transform(), Vector3::zero()), BalloonMesh(seed), mats.batched);
    }
    traveller->AddComponent<LevelPathAnchor>();
    auto* path = traveller->AddComponent<OrvoPath>();
    path->closed = true;
    path->positionMode = OrvoPath::PositionMode::Distance;
    path->SetPoints(p.points);
    path->position = p.start;
    path->autoPlay = true;
    path->autoPlaySpeed = p.speed;
    path->autoPlaySetOrientation = p.kind == "birds";  // a balloon drifts without turning
}

}  // namespace

void BuildMovers(const LevelData& d, GameObject* group) {
    for (const LevelMover& m : d.movers)
        if (m.kind == "slider") BuildSlider(d, m, group->transform());
    std::uint32_t seed = d.seed;
    for (const LevelPath& p : d.paths) BuildPath(p, group->transform(), seed++);
}

}  // namespace game
