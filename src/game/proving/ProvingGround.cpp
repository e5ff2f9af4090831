/*
 * Builds the test site from scene files plus pieces computed in code. RegisterProvingComponents
 * gives the scene loader a named hook for each computed piece, and BuildSite runs it and registers
 * the wall resources before loading the site file. Most hooks pair a collider with a separately
 * built mesh, so the dimensions of both have to change together. The slope and ramp poses come
 * from the same table and constants as the geometry, while the lane, circle and bump starts are
 * plain coordinates to keep in line by hand.
 */
#include "game/proving/ProvingGround.h"

#include "engine/core/CommandLine.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HeightFieldCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"
#include "game/proving/ChaseCamera.h"
#include "game/proving/ScenarioRunner.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/VehicleComponents.h"

#include <stdexcept>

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

std::shared_ptr<engine::Material> Paint(float r, float g, float b) {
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

// Created on the first call and kept for the life of the process, so pieces of one kind share a
// material and a colour change on it shows on them all.
const Paints& SitePaints() {
    static const Paints paints;
    return paints;
}

void Show(GameObject* go, std::shared_ptr<engine::Mesh> mesh, const std::shared_ptr<engine::Material>& paint) {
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

// Splits at 0.2 instead of comparing floats for equality, so 0.1 or 0.3 read from JSON finds its
// entry whatever the rounding. Other grades also land on one of the two slopes.
const SlopeSite& SlopeFor(float grade) { return grade < 0.2f ? kSlopes[0] : kSlopes[1]; }

// An inclined box whose top face starts at `foot` (the low edge for an up face, the high edge for
// a down face) and runs `length` metres along `dir`.
void PlaceInclinedBox(GameObject& box, const Vector3& foot, const Vector3& dir, const Vector3& normal, float length,
                      float width, float thickness) {
    GameObject* go = &box;
    // A box is placed by its centre: half the length along the face, then half the thickness down
    // from it. For 40 m by 1 m that is 20 m along and 0.5 m below the surface, which leaves the
    // top face passing through foot. LookRotation turns local z onto dir, which is why length is
    // the z size.
    go->transform().SetPositionAndRotation(foot + dir * (length * 0.5f) - normal * (thickness * 0.5f),
                                           Quaternion::LookRotation(dir, normal));
    go->AddComponent<engine::BoxCollider>()->size = Vector3(width, thickness, length);
}

GameObject* AddInclinedBox(const char* name, const Vector3& foot, const Vector3& dir, const Vector3& normal,
                           float length, float width, float thickness, engine::Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    PlaceInclinedBox(*go, foot, dir, normal, length, width, thickness);
    return go;
}

GameObject* AddBox(const char* name, const Vector3& center, const Vector3& size, engine::Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetPosition(center);
    auto* box = go->AddComponent<engine::BoxCollider>();
    box->size = size;
    return go;
}

void BuildSlope(const SlopeSite& s, engine::Transform& group) {
    const float theta = std::atan(s.grade);
    const float sn = std::sin(theta), cs = std::cos(theta);
    const float thickness = 1.0f;
    // Both directions point towards +z, and each normal is perpendicular to its direction with a
    // positive y, so the boxes keep their top faces upwards.
    const Vector3 up(0.0f, sn, cs), upNormal(0.0f, cs, -sn);
    const Vector3 down(0.0f, -sn, cs), downNormal(0.0f, cs, sn);
    const Vector3 foot(s.x, 0.0f, s.z0);
    const Vector3 top = foot + up * s.length;
    const float h = top.y;

    // The group sits at the origin, so its children's world poses are their local ones.
    engine::Transform* root = &group;
    const auto& paint = SitePaints().concrete;
    Show(AddInclinedBox("Up", foot, up, upNormal, s.length, s.width, thickness, root),
         engine::MeshBuilder::Box(Vector3(s.width, thickness, s.length)), paint);
    // Centred at h / 2 with height h, the plateau block stands on the ground and its top meets the
    // upper edges of both faces.
    Show(AddBox("Top", Vector3(s.x, h * 0.5f, top.z + s.plateau * 0.5f), Vector3(s.width, h, s.plateau), root),
         engine::MeshBuilder::Box(Vector3(s.width, h, s.plateau)), paint);
    Show(AddInclinedBox("Down", Vector3(s.x, h, top.z + s.plateau), down, downNormal, s.length, s.width, thickness,
                        root),
         engine::MeshBuilder::Box(Vector3(s.width, thickness, s.length)), paint);
}

// Low triangular ridges across the lane, laid out by a fixed sequence so every run meets the
// same field.
void BuildBumps(GameObject& bumps) {
    std::vector<Vector3> vertices;
    std::vector<std::uint32_t> triangles;
    std::uint32_t seed = 12345u;
    auto next = [&seed](float lo, float hi) {
        // Unsigned overflow wraps by definition, so the sequence repeats exactly. The upper 24
        // bits divided by 2^24 give a fraction from 0 up to but not including 1, which a float
        // holds exactly.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    // The ridges depend on the order of the next() calls: height, half base, xa, xb, then the gap
    // to the next ridge. Adding, removing or swapping a draw changes the field and makes earlier
    // results incomparable.
    for (float z = 25.0f; z < 215.0f; z += next(2.5f, 5.0f)) {
        const float height = next(0.06f, 0.18f);
        const float halfBase = next(0.3f, 0.6f);
        const float xa = next(200.0f, 215.0f);
        // xa stays within 215, so even after the cut at 240 a ridge is at least about 6 m wide.
        const float xb = Mathf::Min(240.0f, xa + next(6.0f, 25.0f));
        const auto base = static_cast<std::uint32_t>(vertices.size());
        for (float x : {xa, xb}) {
            // The feet lie 2 cm under the ground top, so the slopes rise out of it without a gap
            // or an exposed lower edge.
            vertices.emplace_back(x, -0.02f, z - halfBase);
            vertices.emplace_back(x, height, z);
            vertices.emplace_back(x, -0.02f, z + halfBase);
        }
        // Vertices 0 to 2 are the near foot, crest and far foot at xa, and 3 to 5 the same at xb.
        // Two quads form the slopes and two triangles close the ends; the underside stays open
        // because it is below ground.
        const std::uint32_t tris[] = {0, 1, 4, 0, 4, 3, 1, 2, 5, 1, 5, 4, 0, 2, 1, 3, 4, 5};
        for (std::uint32_t t : tris) triangles.push_back(base + t);
    }
    GameObject* go = &bumps;
    auto visual = std::make_shared<engine::Mesh>();
    // Copied here because the collider takes both arrays by move at the end.
    visual->vertices = vertices;
    visual->SetTriangles(triangles);
    visual->RecalculateNormals();
    visual->RecalculateBounds();
    Show(go, visual, SitePaints().bumps);
    auto* mesh = go->AddComponent<engine::MeshCollider>();
    mesh->SetMesh(std::move(vertices), std::move(triangles));
}

void BuildHill(GameObject& hill) {
    constexpr int count = 81;
    constexpr float spacing = 2.5f;
    constexpr float half = (count - 1) * spacing * 0.5f;
    constexpr float peak = 15.0f;
    constexpr float sigma = 35.0f;
    // The bell's value at the middle of a side, exp(-10000 / 2450) = 0.017. Subtracting it and
    // rescaling brings the sides down to 0 while the centre keeps the full 15 m; the corners would
    // fall below 0, so Max holds them there.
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
    GameObject* go = &hill;  // placed by the scene file (x -460, z 150)
    auto* field = go->AddComponent<engine::HeightFieldCollider>();
    field->SetHeights(count, count, spacing, spacing, std::move(heights));
    // The visible terrain samples the collider, so that what is seen is what is driven on.
    GameObject* view = GameObject::Create("HillView", &go->transform());
    // The collider's samples start at its corner and span 80 × 2.5 = 200 m, while the view is
    // centred, hence the 100 m shift here and again in the sampling function.
    view->transform().SetLocalPosition(Vector3(half, 0.0f, half));
    Show(view,
         engine::MeshBuilder::Terrain(2.0f * half, 2.0f * half, count - 1, count - 1,
                                      [field](float x, float z) { return field->SampleHeight(x + half, z + half); }),
         SitePaints().hill);
}

}  // namespace

// --- the computed parts of the site, named for the scene file ---
namespace {

void GroundHook(GameObject& ground, const engine::Json&) {
    // The flat ground in tiles of 200 m: ray casts against one box kilometres long lose precision.
    using PG = ProvingGround;
    constexpr float tile = 200.0f;
    // Gives 5 × 25 = 125 tiles. Each is 2 m thick and centred at y = -1, which puts its top at 0.
    // The limits have to stay whole multiples of the tile size apart, or the last row would reach
    // past the edge.
    for (float x = PG::MinX; x < PG::MaxX; x += tile)
        for (float z = PG::MinZ; z < PG::MaxZ; z += tile)
            AddBox("Tile", Vector3(x + tile * 0.5f, -1.0f, z + tile * 0.5f), Vector3(tile, 2.0f, tile),
                   &ground.transform());
    // One plane at y = 0 shows the ground for all the tiles, which have no renderers of their own.
    GameObject* groundView = GameObject::Create("GroundView", &ground.transform());
    groundView->transform().SetPosition(Vector3((PG::MinX + PG::MaxX) * 0.5f, 0.0f, (PG::MinZ + PG::MaxZ) * 0.5f));
    Show(groundView, engine::MeshBuilder::Plane(PG::MaxX - PG::MinX, PG::MaxZ - PG::MinZ, 10, 50), SitePaints().ground);
}

void SlopeHook(GameObject& slope, const engine::Json& args) {
    // The checks run in this order because args may not be an object at all; a missing or
    // non-numeric grade stops the load with a message instead of picking a slope.
    if (!args.is_object() || !args.contains("grade") || !args["grade"].is_number())
        throw std::runtime_error("expected {\"grade\": 0.1 or 0.3}");
    BuildSlope(SlopeFor(args["grade"].get<float>()), slope.transform());
}

void BumpsHook(GameObject& bumps, const engine::Json&) { BuildBumps(bumps); }

void RampHook(GameObject& ramp, const engine::Json&) {
    using PG = ProvingGround;
    const float theta = PG::RampAngle * Mathf::Deg2Rad;
    const Vector3 dir(0.0f, std::sin(theta), std::cos(theta));
    const Vector3 normal(0.0f, std::cos(theta), -std::sin(theta));
    // The ramp's lip is 8 × sin(12°) = 1.66 m above the ground. The 6 m width and 0.4 m thickness
    // are repeated in the mesh below and must match it.
    PlaceInclinedBox(ramp, Vector3(PG::RampX, 0.0f, PG::RampFootZ), dir, normal, PG::RampLength, 6.0f, 0.4f);
    Show(&ramp, engine::MeshBuilder::Box(Vector3(6.0f, 0.4f, PG::RampLength)), SitePaints().ramp);
}

void HillHook(GameObject& hill, const engine::Json&) { BuildHill(hill); }

/// The test car: the scenario's (with its runner) given on the command line, else a keyboard car
/// at the start of the lane. Made at the top of the scene, beside the spawn point.
void CarHook(GameObject&, const engine::Json&) {
    // An empty name means that no scenario was asked for. The object passed to the hook is left
    // unused, so the car does not become its child here.
    const std::string& scenario = engine::CommandLine::scenario();
    if (!scenario.empty()) {
        ScenarioRunner::Attach(scenario);
    } else {
        const ProvingGround::Pose start = ProvingGround::LaneStart();
        TestCar::Spawn(TestCar::Options{}, start.position, start.rotation);
        vehicle::KzGravity::ConfigureRigidbodies();
    }
}

void RegisterSiteResources() {
    if (engine::Resources::TryLoad<engine::Mesh>("Proving/wall")) return;  // once per process
    // Mesh and material share one name and are told apart by type, so finding the mesh above
    // stands for both.
    engine::Resources::Register("Proving/wall", engine::MeshBuilder::Box(Vector3(30.0f, 2.5f, 1.0f)));
    engine::Resources::Register("Proving/wall", SitePaints().wall);
}

}  // namespace

void RegisterProvingComponents(engine::ComponentRegistry& r) {
    // ChaseCamera's entry marks a registry that has been through here, which lets BuildSite call
    // this on each build without registering twice.
    if (r.Has("ChaseCamera")) return;
    engine::RegisterRenderComponents(r);
    engine::RegisterPhysicsComponents(r);
    vehicle::RegisterVehicleComponents(r);
    r.Register<ChaseCamera>("ChaseCamera");
    engine::SceneLoader::RegisterHook("proving.ground", &GroundHook);
    engine::SceneLoader::RegisterHook("proving.slope", &SlopeHook);
    engine::SceneLoader::RegisterHook("proving.bumps", &BumpsHook);
    engine::SceneLoader::RegisterHook("proving.ramp", &RampHook);
    engine::SceneLoader::RegisterHook("proving.hill", &HillHook);
    engine::SceneLoader::RegisterHook("proving.car", &CarHook);
}

void RegisterProvingScenes() {
    TestCar::Register();
    engine::SceneManager::RegisterScene(ProvingGround::SceneName, [] { ProvingGround::Build(); });
}

void ProvingGround::BuildSite() {
    // Registration has to precede the load, since the site file refers to classes, hooks and
    // resources by name.
    RegisterProvingComponents(engine::ComponentRegistry::Global());
    RegisterSiteResources();
    engine::SceneLoader::LoadScene("Proving/Site.scene.json");
}

void ProvingGround::Build() {
    // The site comes first, so the ground is there before the second file is loaded.
    BuildSite();
    engine::SceneLoader::LoadScene("Scenes/ProvingGround.scene.json");
}

ProvingGround::Pose ProvingGround::LaneStart() {
    return {Vector3(0.0f, TestCar::RestHeight, 0.0f), Quaternion::identity()};
}

ProvingGround::Pose ProvingGround::CircleStart() {
    return {Vector3(-150.0f, TestCar::RestHeight, -250.0f), Quaternion::identity()};
}

// With the foot at z = 150 this is z = 0, and it follows along if RampFootZ or RampX changes.
ProvingGround::Pose ProvingGround::RampApproach() {
    return {Vector3(RampX, TestCar::RestHeight, RampFootZ - 150.0f), Quaternion::identity()};
}

ProvingGround::Pose ProvingGround::BumpsStart() {
    return {Vector3(225.0f, TestCar::RestHeight, 0.0f), Quaternion::identity()};
}

// Repeats the up face computed by BuildSlope. On the 30 % slope, along = 10 gives a surface point
// at y = 2.87 and z = 29.58; the rest height is then added along the face's normal, not straight
// up, so the wheels meet the incline squarely.
ProvingGround::Pose ProvingGround::OnSlope(float grade, float along) {
    const SlopeSite& s = SlopeFor(grade);
    const float theta = std::atan(s.grade);
    const Vector3 up(0.0f, std::sin(theta), std::cos(theta));
    const Vector3 normal(0.0f, std::cos(theta), -std::sin(theta));
    const Vector3 foot(s.x, 0.0f, s.z0);
    return {foot + up * along + normal * TestCar::RestHeight, Quaternion::LookRotation(up, normal)};
}

}  // namespace game
