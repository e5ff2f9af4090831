#include <functional>

#include "PhysicsFixture.h"
#include "engine/physics/SphereCollider.h"

namespace engine::testing {
namespace {

using RaycastTest = PhysicsTest;

GameObject* Wall(const char* name, float z, int layer = 0, bool trigger = false) {
    GameObject* g = GameObject::Create(name);
    g->transform().SetPosition({0.0f, 0.0f, z});
    auto* box = g->AddComponent<BoxCollider>();
    box->size = {4.0f, 4.0f, 1.0f};
    box->isTrigger = trigger;
    g->SetLayer(layer);
    return g;
}

TEST_F(RaycastTest, MasksLayerTwoAndTriggers) {
    Wall("Trigger", 2.0f, 0, /*trigger=*/true);  // never hit
    Wall("Hidden", 4.0f, Physics::IgnoreRaycastLayer);
    Wall("Layer5", 6.0f, 5);
    Wall("Back", 8.0f, 0);
    const Vector3 origin{0.0f, 0.0f, 0.0f}, ahead{0.0f, 0.0f, 1.0f};
    struct Case {
        int mask;
        float maxDistance;
        const char* expected;  // null: no hit
    } cases[] = {
        {Physics::DefaultRaycastLayers, Mathf::Infinity, "Layer5"},  // layer 2 skipped, trigger ignored
        {Physics::AllLayers, Mathf::Infinity, "Hidden"},             // asked for: layer 2 is hit
        {1 << 0, Mathf::Infinity, "Back"},                           // only layer 0
        {1 << 5, Mathf::Infinity, "Layer5"},
        {Physics::DefaultRaycastLayers, 5.0f, nullptr},  // Layer5's face at 5.5 is beyond reach
        {0, Mathf::Infinity, nullptr},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool got = Physics::Raycast(origin, ahead, hit, c.maxDistance, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(got) << c.mask;
            continue;
        }
        ASSERT_TRUE(got) << c.expected;
        EXPECT_EQ(hit.collider->name(), c.expected);
        EXPECT_NEAR(hit.distance, hit.collider->transform().position().z - 0.5f, 1e-5f);
        EXPECT_NEAR(hit.point.z, hit.distance, 1e-5f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-6f);
        EXPECT_EQ(hit.rigidbody(), nullptr);
    }
}

TEST_F(RaycastTest, HitsBodiesShapesAndRejectsBadRays) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = CreateBox({0.0f, 0.0f, 10.0f});
    GameObject* ball = GameObject::Create("Ball", &rb->transform());
    ball->transform().SetLocalPosition({0.0f, 3.0f, 0.0f});
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    RaycastHit hit;
    // A collider on a child object is part of the body; a sphere is hit on its surface.
    ASSERT_TRUE(Physics::Raycast({0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, hit));
    EXPECT_EQ(hit.collider->name(), "Ball");
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);
    // Moving the body moves its colliders for the next query.
    rb->transform().SetPosition({0.0f, 0.0f, 20.0f});
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-5f);
    // So does a static collider moved by its Transform (from the next step or SyncTransforms).
    GameObject* wall = Wall("Wall", 30.0f);
    wall->transform().SetPosition({0.0f, 0.0f, 12.0f});
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit));
    EXPECT_EQ(hit.collider->name(), "Wall");
    EXPECT_NEAR(hit.distance, 11.5f, 1e-5f);
    // No direction, no length, or NaN: no hit rather than nonsense.
    EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, Vector3::zero(), hit));
    EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit, 0.0f));
    EXPECT_FALSE(Physics::Raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit, std::nanf("")));
    EXPECT_FALSE(Physics::Raycast({std::nanf(""), 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, hit));
}

// Short rays (wheels) against one huge ground box far from its centre land exactly on its face.
// A static collider is given to Bullet again only when its world pose changed: moving an
// ancestor counts, as does resizing it; between changes it stays where it was put.
TEST_F(RaycastTest, StaticCollidersFollowTheirAncestorsAndSettings) {
    GameObject* yard = GameObject::Create("Yard");
    GameObject* wall = Wall("Wall", 5.0f);
    wall->transform().SetParent(&yard->transform());
    const Vector3 origin{0.0f, 0.0f, 0.0f}, ahead{0.0f, 0.0f, 1.0f};
    RaycastHit hit;
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(origin, ahead, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);

    yard->transform().SetPosition({0.0f, 0.0f, 2.0f});  // the wall's own Transform is untouched
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(origin, ahead, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);

    Steps(3);  // nothing moved: the same answer
    ASSERT_TRUE(Physics::Raycast(origin, ahead, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);

    wall->GetComponent<BoxCollider>()->size = {4.0f, 4.0f, 3.0f};  // thicker toward the origin too
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(origin, ahead, hit));
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);

    yard->transform().SetLocalScale({1.0f, 1.0f, 2.0f});  // the wall at z 12, 6 thick
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(origin, ahead, hit));
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
}

// The colliders of a moving body (one on a child object, one on the body's own) take a change of
// their place, size or scale, or of the body's scale, at the next step; the body is written back
// and shown interpolated at every frame meanwhile.
TEST_F(RaycastTest, BodyCollidersFollowTheirPlaceSizeAndScale) {
    GameObject* crate = GameObject::Create("Crate");
    auto* own = crate->AddComponent<BoxCollider>();
    own->center = {5.0f, 0.0f, 0.0f};
    GameObject* part = GameObject::Create("Part", &crate->transform());
    auto* box = part->AddComponent<BoxCollider>();
    box->size = {2.0f, 1.0f, 2.0f};
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    rb->SetVelocity({1.0f, 0.0f, 0.0f});
    auto top = [&](float dx) {
        RaycastHit hit;
        const Vector3 from{rb->position().x + dx, 10.0f, 0.0f};
        return Physics::Raycast(from, Vector3::down(), hit, 20.0f) ? 10.0f - hit.distance : -1.0f;
    };
    struct Case {
        const char* change;
        std::function<void()> apply;
        float partTop, ownTop;  // heights of the two boxes' top faces after the next step
    } cases[] = {
        {"nothing", [] {}, 0.5f, 0.5f},
        {"part moved up",
         [&] {
             part->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
         },
         1.5f, 0.5f},
        {"part taller",
         [&] {
             box->size = {2.0f, 2.0f, 2.0f};
         },
         2.0f, 0.5f},
        {"body scaled",
         [&] {
             crate->transform().SetLocalScale({1.0f, 2.0f, 1.0f});
         },
         4.0f, 1.0f},
        {"part scaled",
         [&] {
             part->transform().SetLocalScale({1.0f, 0.5f, 1.0f});
         },
         3.0f, 1.0f},
        {"own box taller",
         [&] {
             own->size = {1.0f, 3.0f, 1.0f};
         },
         3.0f, 3.0f},
        {"nothing again", [] {}, 3.0f, 3.0f},
    };
    for (const Case& c : cases) {
        c.apply();
        Steps(1);
        EXPECT_NEAR(top(0.0f), c.partTop, 1e-3f) << c.change;
        EXPECT_NEAR(top(5.0f), c.ownTop, 1e-3f) << c.change;
    }
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);  // it moved all along
}

TEST_F(RaycastTest, ShortRaysOnAHugeBoxAreExact) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().SetPosition({0.0f, -1.0f, 2000.0f});
    ground->AddComponent<BoxCollider>()->size = {1000.0f, 2.0f, 5000.0f};
    for (float z : {0.0f, 13.7f, -401.3f, 2499.0f}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({3.3f, 0.45f, z}, Vector3::down(), hit, 0.55f)) << z;
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f) << z;
        EXPECT_NEAR(hit.distance, 0.45f, 1e-4f) << z;
    }
}

}  // namespace
}  // namespace engine::testing
