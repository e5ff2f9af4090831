#include "game/proving/ProvingGround.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HeightFieldCollider.h"
#include "engine/physics/MeshCollider.h"
#include "game/proving/ScenarioRunner.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzGravity.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace game {

using engine::GameObject;
using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

namespace {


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
void AddInclinedBox(const char* name, const Vector3& foot, const Vector3& dir, const Vector3& normal,
                    float length, float width, float thickness, engine::Transform* parent = nullptr)
{
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetPositionAndRotation(foot + dir * (length * 0.5f) - normal * (thickness * 0.5f),
                                           Quaternion::LookRotation(dir, normal));
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = Vector3(width, thickness, length);
}

void AddBox(const char* name, const Vector3& center, const Vector3& size, engine::Transform* parent = nullptr)
{
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetPosition(center);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = size;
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
    AddInclinedBox("Up", foot, up, upNormal, s.length, s.width, thickness, root);
    AddBox("Top", Vector3(s.x, h * 0.5f, top.z + s.plateau * 0.5f), Vector3(s.width, h, s.plateau), root);
    AddInclinedBox("Down", Vector3(s.x, h, top.z + s.plateau), down, downNormal, s.length, s.width, thickness, root);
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
    BuildSlope(kSlopes[0], "Slope10");
    BuildSlope(kSlopes[1], "Slope30");
    BuildBumps();
    AddBox("Wall", Vector3(220.0f, 1.25f, 240.0f), Vector3(30.0f, 2.5f, 1.0f));
    {
        const float theta = RampAngle * Mathf::Deg2Rad;
        const Vector3 dir(0.0f, std::sin(theta), std::cos(theta));
        const Vector3 normal(0.0f, std::cos(theta), -std::sin(theta));
        AddInclinedBox("Ramp", Vector3(RampX, 0.0f, RampFootZ), dir, normal, RampLength, 6.0f, 0.4f);
    }
    BuildHill();
    GameObject* gravity = GameObject::Create("KzGravity");
    gravity->AddComponent<vehicle::KzGravity>();
}

void ProvingGround::Build()
{
    BuildSite();
    const std::string& scenario = engine::CommandLine::scenario();
    if (!scenario.empty()) {
        ScenarioRunner::Attach(scenario);
        return;
    }
    const Pose start = LaneStart();
    TestCar::Spawn(TestCar::Options{}, start.position, start.rotation);
    vehicle::KzGravity::ConfigureRigidbodies();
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
