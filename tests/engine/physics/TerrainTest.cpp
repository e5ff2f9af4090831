/*
 * Checks that collision shapes lie where their input data puts them, using rays and bodies that
 * fall and settle. CreateHill builds the terrain for the first two tests: one compares ray hits
 * with the collider's own height lookup, the other lets bodies come to rest on the hill and on a
 * flat mesh. Further tests feed in malformed heights and indices, reading back both the collider's
 * state and the captured log, and drop a row of differently shaped bodies whose resting heights
 * follow from their dimensions.
 */
#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Debug.h"
#include <functional>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HeightFieldCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine::testing {
namespace {

using TerrainTest = PhysicsTest;

// The object's position is the grid's corner sample, not its middle: 33 samples at 1 m spacing
// span 32 m, so the 3 m summit lies at local (16, 16).
HeightFieldCollider* CreateHill(const Vector3& at) {
    const int n = 33;
    std::vector<float> heights;
    // x runs fastest, so sample (i, j) lands at index j * 33 + i.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float dx = static_cast<float>(i - 16), dz = static_cast<float>(j - 16);
            heights.push_back(3.0f * std::exp(-(dx * dx + dz * dz) / 60.0f));
        }
    GameObject* g = GameObject::Create("Hill");
    g->transform().SetPosition(at);
    auto* hf = g->AddComponent<HeightFieldCollider>();
    EXPECT_TRUE(hf->SetHeights(n, n, 1.0f, 1.0f, std::move(heights)));
    return hf;
}

TEST_F(TerrainTest, HeightFieldIsWhereItsSamplesSay) {
    const Vector3 at{-10.0f, 1.0f, 5.0f};
    HeightFieldCollider* hill = CreateHill(at);
    // The summit sample, a point inside a cell, the grid's corner, a spot just inside the far x
    // edge, and a point with equal fractions in x and z.
    for (const Vector3 local : {Vector3{16.0f, 0, 16.0f}, Vector3{3.3f, 0, 20.7f}, Vector3{0.0f, 0, 0.0f},
                                Vector3{31.9f, 0, 0.2f}, Vector3{10.6f, 0, 10.6f}}) {
        RaycastHit hit;
        const Vector3 origin = at + Vector3{local.x, 20.0f, local.z};
        // No step has run since the hill was created, so the query itself has to see the new
        // collider and its position.
        ASSERT_TRUE(Physics::Raycast(origin, Vector3::down(), hit)) << local.x << "," << local.z;
        EXPECT_NEAR(hit.point.y, at.y + hill->SampleHeight(local.x, local.z), 1e-4f) << local.x << "," << local.z;
        EXPECT_EQ(hit.collider, hill);
    }
    EXPECT_NEAR(hill->SampleHeight(16.0f, 16.0f), 3.0f, 1e-6f);
    RaycastHit miss;
    EXPECT_FALSE(Physics::Raycast(at + Vector3{-1.0f, 20.0f, 5.0f}, Vector3::down(), miss));  // beside the grid
}

TEST_F(TerrainTest, BodiesRestOnHeightFieldAndMesh) {
    CreateHill({0.0f, 0.0f, 0.0f});
    // A flat mesh square (two triangles) 2 m up, 40 m away.
    GameObject* deck = GameObject::Create("Deck");
    deck->transform().SetPosition({40.0f, 2.0f, 0.0f});
    // Both triangles are wound so that (second - first) × (third - first) points up, towards the
    // falling bodies.
    deck->AddComponent<MeshCollider>()->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});

    Rigidbody* onHill = CreateBox({16.0f, 6.0f, 16.0f}, {0.5f, 0.5f, 0.5f}, 5.0f);  // the summit
    Rigidbody* onDeck = CreateBox({40.0f, 5.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 5.0f);
    auto* ball = GameObject::Create("Ball");
    ball->transform().SetPosition({40.0f, 20.0f, 3.0f});
    ball->AddComponent<SphereCollider>()->radius = 0.25f;
    Rigidbody* falling = ball->AddComponent<Rigidbody>();  // falls 18 m: fast, must not pass through
    Simulate(3.0f);
    // Summit height plus half the 0.5 m box. The neighbouring samples are about 0.05 m lower, so
    // the box sits on a slight peak rather than a flat top.
    EXPECT_NEAR(onHill->transform().position().y, 3.0f + 0.25f, 0.05f);
    EXPECT_NEAR(onDeck->transform().position().y, 2.0f + 0.25f, 0.02f);
    EXPECT_NEAR(falling->transform().position().y, 2.0f + 0.25f, 0.02f);
}

TEST_F(TerrainTest, BadShapesAreRefusedOrMadeConvex) {
    LogCapture log;
    auto* hf = GameObject::Create("Bad")->AddComponent<HeightFieldCollider>();
    EXPECT_FALSE(hf->SetHeights(3, 3, 1.0f, 1.0f, {0, 0, 0}));     // too few heights
    EXPECT_FALSE(hf->SetHeights(2, 2, 0.0f, 1.0f, {0, 0, 0, 0}));  // no spacing
    EXPECT_FALSE(hf->SetHeights(2, 2, 1.0f, 1.0f, {0, 0, std::nanf(""), 0}));
    // Refused calls leave the collider empty; no partial grid is kept.
    EXPECT_EQ(hf->countX(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the number of heights is not countX x countZ"));

    // A mesh on a moving body collides as its hull; out-of-range indices are dropped.
    Rigidbody* rb = CreateBox({0.0f, 5.0f, 0.0f});
    auto* mesh = rb->gameObject().AddComponent<MeshCollider>();
    // Seven indices for four vertices: (0, 1, 2) is valid, (0, 1, 9) goes as a whole because of
    // the 9, and the last 3 has no partners.
    mesh->SetMesh({{-1, -1, -1}, {1, -1, -1}, {0, -1, 1}, {0, 1, 0}}, {0, 1, 2, 0, 1, 9, 3});
    // Counts indices, not triangles: one triangle remains.
    EXPECT_EQ(mesh->triangles().size(), 3u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "indices out of range or incomplete were dropped"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "collides as the convex hull of its vertices"));
    // The box from CreateBox plus the mesh, both belonging to the same body.
    EXPECT_EQ(rb->colliders().size(), 2u);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Each collider kind, dropped on the ground, comes to rest with its lowest point on it: the shape
// has the size (and object scale) it was given.
TEST_F(TerrainTest, EveryShapeRestsOnItsLowestPoint) {
    CreateFloor(0.0f);
    struct Case {
        const char* what;
        float restHeight;  // of the object's origin
        std::function<void(GameObject&)> build;
    };
    const std::vector<Vector3> cube{{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                    {-0.5f, 0.5f, -0.5f},  {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f},
                                    {0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f}};
    // restHeight is the distance from the origin down to the shape's lowest point: half the height
    // of 2 for the upright capsule, but only its radius of 0.5 when it lies along x.
    std::vector<Case> cases = {
        {"box 1 m", 0.5f, [](GameObject& g) { g.AddComponent<BoxCollider>(); }},
        {"box, object scaled 2", 1.0f,
         [](GameObject& g) {
             g.transform().SetLocalScale({2.0f, 2.0f, 2.0f});
             g.AddComponent<BoxCollider>();
         }},
        {"box with centre offset", 0.3f,
         [](GameObject& g) {
             auto* b = g.AddComponent<BoxCollider>();
             b->size = {1.0f, 0.4f, 1.0f};
             // The lowest point is -0.1 - 0.4 / 2 = -0.3, hence the 0.3 above.
             b->center = {0.0f, -0.1f, 0.0f};
         }},
        {"sphere r 0.4", 0.4f, [](GameObject& g) { g.AddComponent<SphereCollider>()->radius = 0.4f; }},
        {"capsule upright", 1.0f, [](GameObject& g) { g.AddComponent<CapsuleCollider>(); }},  // height 2
        {"capsule along x", 0.5f, [](GameObject& g) { g.AddComponent<CapsuleCollider>()->direction = 0; }},
        {"convex hull of a cube", 0.51f,
         [&](GameObject& g) {  // the hull keeps a 1 cm margin
             auto* m = g.AddComponent<MeshCollider>();
             m->convex = true;
             // No indices are passed: the hull is built from the vertices alone.
             m->SetMesh(cube, {});
         }},
    };
    float x = 0.0f;
    std::vector<Rigidbody*> bodies;
    for (const Case& c : cases) {
        GameObject* g = GameObject::Create(c.what);
        g->transform().SetPosition({x, 3.0f, 0.0f});
        c.build(*g);
        auto* rb = g->AddComponent<Rigidbody>();
        rb->constraints = RigidbodyConstraints::FreezeRotation;  // a capsule on its side would roll away
        bodies.push_back(rb);
        // The widest shapes are 2 m across, so neighbours 4 m apart never touch.
        x += 4.0f;
    }
    Simulate(3.0f);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(bodies[i]->transform().position().y, cases[i].restHeight, 0.01f) << cases[i].what;
}

}  // namespace
}  // namespace engine::testing
