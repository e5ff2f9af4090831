#include "game/proving/ProvingGround.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HeightFieldCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "game/proving/ChaseCamera.h"
#include "game/proving/ScenarioRunner.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzGravity.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace game {

using engine::GameObject;
using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {

std::shared_ptr<engine::Material> Paint(float r, float g, float b)
{
    auto m = std::make_shared<engine::Material>();
    m->color = engine::Color(r, g, b, 1.0f);
    return m;
}

// The site's colours, shared by every piece of one kind.
struct Paints {
    std::shared_ptr<engine::Material> ground = Paint(0.42f, 0.50f, 0.33f);
    std::shared_ptr<engine::Material> concrete = Paint(0.62f, 0.60f, 0.56f);
    std::shared_ptr<engine::Material> bumps = Paint(0.85f, 0.70f, 0.20f);
    std::shared_ptr<engine::Material> wall = Paint(0.70f, 0.25f, 0.20f);
    std::shared_ptr<engine::Material> ramp = Paint(0.85f, 0.45f, 0.15f);
    std::shared_ptr<engine::Material> hill = Paint(0.55f, 0.47f, 0.33f);
};

const Paints& SitePaints()
{
    static const Paints paints;
    return paints;
}

void Show(GameObject* go, std::shared_ptr<engine::Mesh> mesh, const std::shared_ptr<engine::Material>& paint)
{
    go->AddComponent<engine::MeshRenderer>(std::move(mesh), paint);
}

struct SlopeSite {
    float grade;    ///< rise / run
    float x;        ///< lane centre (m)
    float z0;       ///< foot of the up side (m)
    float length;   ///< length of each inclined face (m)
    float plateau;  ///< length of the flat top (m)
    float width;    ///< (m)
};

constexpr SlopeSite kSlopes[] = {
    {0.1f, 60.0f, 20.0f, 40.0f, 15.0f, 10.0f},
    {0.3f, 90.0f, 20.0f, 35.0f, 15.0f, 10.0f},
};

const SlopeSite& SlopeFor(float grade)
{
    return grade < 0.2f ? kSlopes[0] : kSlopes[1];
}

// An inclined box whose top face starts at `foot` (the low edge for an up face, the high edge for
// a down face) and runs `length` metres along `dir`.
GameObject* AddInclinedBox(const char* name, const Vector3& foot, const Vector3& dir, const Vector3& normal,
                           float length, float width, float thickness, engine::Transform* parent = nullptr)
{
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetPositionAndRotation(foot + dir * (length * 0.5f) - normal * (thickness * 0.5f),
                                           Quaternion::LookRotation(dir, normal));
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = Vector3(width, thickness, length);
    return go;
}

GameObject* AddBox(const char* name, const Vector3& center, const Vector3& size, engine::Transform* parent = nullptr)
{
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetPosition(center);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = size;
    return go;
}

void BuildSlope(const SlopeSite& s, const char* name)
{
    const float theta = std::atan(s.grade);
    const float sn = std::sin(theta), cs = std::cos(theta);
    const float thickness = 1.0f;
    const Vector3 up(0.0f, sn, cs), upNormal(0.0f, cs, -sn);
    const Vector3 down(0.0f, -sn, cs), downNormal(0.0f, cs, sn);
    const Vector3 foot(s.x, 0.0f, s.z0);
    const Vector3 top = foot + up * s.length;
    const float h = top.y;

    // The group sits at the origin, so its children's world poses are their local ones.
    engine::Transform* root = &GameObject::Create(name)->transform();
    const auto& paint = SitePaints().concrete;
    Show(AddInclinedBox("Up", foot, up, upNormal, s.length, s.width, thickness, root),
         engine::MeshBuilder::Box(Vector3(s.width, thickness, s.length)), paint);
    Show(AddBox("Top", Vector3(s.x, h * 0.5f, top.z + s.plateau * 0.5f), Vector3(s.width, h, s.plateau), root),
         engine::MeshBuilder::Box(Vector3(s.width, h, s.plateau)), paint);
    Show(AddInclinedBox("Down", Vector3(s.x, h, top.z + s.plateau), down, downNormal, s.length, s.width, thickness, root),
         engine::MeshBuilder::Box(Vector3(s.width, thickness, s.length)), paint);
}

// Low triangular ridges across the lane, laid out by a fixed sequence so every run meets the
// same field.
void BuildBumps()
{
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> triangles;
    std::uint32_t seed = 12345u;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (float z = 25.0f; z < 215.0f; z += next(2.5f, 5.0f)) {
        const float height = next(0.06f, 0.18f);
        const float halfBase = next(0.3f, 0.6f);
        const float xa = next(200.0f, 215.0f);
        const float xb = Mathf::Min(240.0f, xa + next(6.0f, 25.0f));
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (float x : {xa, xb}) {
            vertices.emplace_back(x, -0.02f, z - halfBase);
            vertices.emplace_back(x, height, z);
            vertices.emplace_back(x, -0.02f, z + halfBase);
        }
        const std::uint32_t tris[] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 0, 2, 1, 3, 4, 5};
        for (std::uint32_t t : tris)
            triangles.push_back(base + t);
    }
    GameObject* go = GameObject::Create("Bumps");
    auto visual = std::make_shared<engine::Mesh>();
    visual->vertices = vertices;
    visual->SetTriangles(triangles);
    visual->RecalculateNormals();
    visual->RecalculateBounds();
    Show(go, visual, SitePaints().bumps);
    auto* mesh = go->AddComponent<engine::MeshCollider>();
    mesh->SetMesh(std::move(vertices), std::move(triangles));
}

void BuildHill()
{
    constexpr int count = 81;
    constexpr float spacing = 2.5f;
    constexpr float half = (count - 1) * spacing * 0.5f;
    constexpr float peak = 15.0f;
    constexpr float sigma = 35.0f;
    const float edge = std::exp(-(half * half) / (2.0f * sigma * sigma));
    std::vector<float> heights(static_cast<size_t>(count * count));
    for (int j = 0; j < count; ++j) {
        for (int i = 0; i < count; ++i) {
            const float dx = static_cast<float>(i) * spacing - half;
            const float dz = static_cast<float>(j) * spacing - half;
            const float g = std::exp(-(dx * dx + dz * dz) / (2.0f * sigma * sigma));
            heights[static_cast<size_t>(j * count + i)] = Mathf::Max(0.0f, peak * (g - edge) / (1.0f - edge));
        }
    }
    GameObject* go = GameObject::Create("Hill");
    go->transform().SetPosition(Vector3(-460.0f, 0.0f, 150.0f));
    auto* field = go->AddComponent<engine::HeightFieldCollider>();
    field->SetHeights(count, count, spacing, spacing, std::move(heights));
    // The visible terrain samples the collider, so that what is seen is what is driven on.
    GameObject* view = GameObject::Create("HillView", &go->transform());
    view->transform().SetLocalPosition(Vector3(half, 0.0f, half));
    Show(view,
         engine::MeshBuilder::Terrain(2.0f * half, 2.0f * half, count - 1, count - 1,
                                      [field](float x, float z) { return field->SampleHeight(x + half, z + half); }),
         SitePaints().hill);
}

}  // namespace

void RegisterProvingScenes()
{
    TestCar::Register();
    engine::SceneManager::RegisterScene(ProvingGround::SceneName, [] { ProvingGround::Build(); });
}

void ProvingGround::BuildSite()
{
    // The flat ground in tiles of 200 m: ray casts against one box kilometres long lose precision.
    engine::Transform* ground = &GameObject::Create("Ground")->transform();
    constexpr float tile = 200.0f;
    for (float x = MinX; x < MaxX; x += tile)
        for (float z = MinZ; z < MaxZ; z += tile)
            AddBox("Tile", Vector3(x + tile * 0.5f, -1.0f, z + tile * 0.5f), Vector3(tile, 2.0f, tile), ground);
    GameObject* groundView = GameObject::Create("GroundView", ground);
    groundView->transform().SetPosition(Vector3((MinX + MaxX) * 0.5f, 0.0f, (MinZ + MaxZ) * 0.5f));
    Show(groundView, engine::MeshBuilder::Plane(MaxX - MinX, MaxZ - MinZ, 10, 50), SitePaints().ground);
    BuildSlope(kSlopes[0], "Slope10");
    BuildSlope(kSlopes[1], "Slope30");
    BuildBumps();
    Show(AddBox("Wall", Vector3(220.0f, 1.25f, 240.0f), Vector3(30.0f, 2.5f, 1.0f)),
         engine::MeshBuilder::Box(Vector3(30.0f, 2.5f, 1.0f)), SitePaints().wall);
    {
        const float theta = RampAngle * Mathf::Deg2Rad;
        const Vector3 dir(0.0f, std::sin(theta), std::cos(theta));
        const Vector3 normal(0.0f, std::cos(theta), -std::sin(theta));
        Show(AddInclinedBox("Ramp", Vector3(RampX, 0.0f, RampFootZ), dir, normal, RampLength, 6.0f, 0.4f),
             engine::MeshBuilder::Box(Vector3(6.0f, 0.4f, RampLength)), SitePaints().ramp);
    }
    BuildHill();
    GameObject* gravity = GameObject::Create("KzGravity");
    gravity->AddComponent<vehicle::KzGravity>();
}

void ProvingGround::Build()
{
    BuildSite();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetRotation(Quaternion::Euler(50.0f, 30.0f, 0.0f));
    sun->AddComponent<engine::Light>()->intensity = 1.1f;

    GameObject* car = nullptr;
    const std::string& scenario = engine::CommandLine::scenario();
    if (!scenario.empty()) {
        ScenarioRunner* runner = ScenarioRunner::Attach(scenario);
        car = runner ? runner->car() : nullptr;
    } else {
        const Pose start = LaneStart();
        car = TestCar::Spawn(TestCar::Options{}, start.position, start.rotation);
        vehicle::KzGravity::ConfigureRigidbodies();
    }
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform().SetPosition(Vector3(0.0f, 3.0f, -8.0f));
    camera->AddComponent<engine::Camera>()->farClipPlane = 2000.0f;
    if (car)
        camera->AddComponent<ChaseCamera>()->target = &car->transform();
}

ProvingGround::Pose ProvingGround::LaneStart()
{
    return {Vector3(0.0f, TestCar::RestHeight, 0.0f), Quaternion::identity()};
}

ProvingGround::Pose ProvingGround::CircleStart()
{
    return {Vector3(-150.0f, TestCar::RestHeight, -250.0f), Quaternion::identity()};
}

ProvingGround::Pose ProvingGround::RampApproach()
{
    return {Vector3(RampX, TestCar::RestHeight, RampFootZ - 150.0f), Quaternion::identity()};
}

ProvingGround::Pose ProvingGround::BumpsStart()
{
    return {Vector3(225.0f, TestCar::RestHeight, 0.0f), Quaternion::identity()};
}

ProvingGround::Pose ProvingGround::OnSlope(float grade, float along)
{
    const SlopeSite& s = SlopeFor(grade);
    const float theta = std::atan(s.grade);
    const Vector3 up(0.0f, std::sin(theta), std::cos(theta));
    const Vector3 normal(0.0f, std::cos(theta), -std::sin(theta));
    const Vector3 foot(s.x, 0.0f, s.z0);
    return {foot + up * along + normal * TestCar::RestHeight, Quaternion::LookRotation(up, normal)};
}

}  // namespace game
