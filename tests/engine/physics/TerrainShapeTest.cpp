// The height field's short cuts (a ray above one cell, a box out of reach of every sample under
// it, a compound's contact test skipped when it could change nothing) against Bullet's own grid
// walk and compound test: the same hits, triangles and motion bit for bit.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>

#include <random>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/physics/HeightFieldCollider.h"
#include "engine/physics/PhysicsObjects.h"
#include "engine/physics/TerrainShape.h"

namespace engine::testing {
namespace {

using TerrainShapeTest = PhysicsTest;

/// Rough ground, turned and scaled, so that no sum is trivially exact.
HeightFieldCollider* RoughField(std::mt19937& rng) {
    const int nx = 23, nz = 17;
    std::uniform_real_distribution<float> h(-2.0f, 2.0f);
    std::vector<float> heights;
    for (int i = 0; i < nx * nz; ++i) heights.push_back(h(rng));
    heights[5] = heights[6] = heights[7] = 0.75f;  // a flat strip: ties on shared edges
    GameObject* g = GameObject::Create("Rough");
    g->transform().SetPosition({3.25f, -1.5f, -7.0f});
    g->transform().SetRotation(Quaternion::Euler(0.0f, 33.0f, 0.0f));
    g->transform().SetLocalScale({1.0f, 1.3f, 1.0f});
    auto* field = g->AddComponent<HeightFieldCollider>();
    EXPECT_TRUE(field->SetHeights(nx, nz, 0.7f, 1.3f, std::move(heights)));
    return field;
}

TEST_F(TerrainShapeTest, RaysHitWhereBulletsOwnTestHits) {
    std::mt19937 rng(17);
    HeightFieldCollider* field = RoughField(rng);
    Physics::SyncTransforms();
    btCollisionObject* object = PhysicsAccess::ObjectOf(*field);
    ASSERT_NE(object, nullptr);

    // Bullet alone: the same shape at the same place in a world of its own, its own ray test.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld reference(&dispatcher, &broadphase, &config);
    btCollisionObject copy;
    copy.setCollisionShape(object->getCollisionShape());
    copy.setWorldTransform(object->getWorldTransform());
    reference.addCollisionObject(&copy);

    // Over the grid and a little beside it (the grid is 15.4 m x 20.8 m in its own frame).
    std::uniform_real_distribution<float> alongX(-1.0f, 16.5f), alongZ(-1.0f, 22.0f), up(-1.0f, 4.0f),
        tilt(-0.08f, 0.08f), any(-1.0f, 1.0f), length(0.2f, 4.0f);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        const Vector3 origin = field->transform().TransformPoint({alongX(rng), up(rng), alongZ(rng)});
        // Mostly short rays straight down or nearly (as a wheel's), some in any direction.
        const Vector3 direction =
            i % 4 == 3 ? Vector3{any(rng), any(rng), any(rng)} : Vector3{tilt(rng), -1.0f, tilt(rng)};
        const float distance = length(rng);
        RaycastHit hit;
        const bool ours = Physics::Raycast(origin, direction, hit, distance);

        const float magnitude = direction.magnitude();
        if (!(magnitude > 1e-12f)) continue;
        const btVector3 from = bullet::ToBt(origin), to = bullet::ToBt(origin + direction / magnitude * distance);
        btCollisionWorld::ClosestRayResultCallback theirs(from, to);
        reference.rayTest(from, to, theirs);
        ASSERT_EQ(ours, theirs.hasHit()) << "ray " << i;
        if (!ours) continue;
        ++hits;
        EXPECT_EQ(hit.point, bullet::FromBt(theirs.m_hitPointWorld)) << "ray " << i;
        EXPECT_EQ(hit.normal, bullet::FromBt(theirs.m_hitNormalWorld).normalized()) << "ray " << i;
        EXPECT_EQ(hit.distance, theirs.m_closestHitFraction * distance) << "ray " << i;
    }
    EXPECT_GT(hits, 3000);
    reference.removeCollisionObject(&copy);
}

/// Records the triangles a query hands out that touch its box.
struct Touching final : btTriangleCallback {
    btVector3 lo, hi;
    std::vector<int> cells;  // partId, triangleIndex and the triangle's first height, per triangle
    void processTriangle(btVector3* t, int part, int index) override {
        if (!TestTriangleAgainstAabb2(t, lo, hi)) return;
        cells.push_back(part);
        cells.push_back(index);
        cells.push_back(static_cast<int>(t[0].y() * 1e6f));
    }
};

TEST_F(TerrainShapeTest, BoxesGetTheTrianglesBulletWouldGive) {
    std::mt19937 rng(5);
    HeightFieldCollider* field = RoughField(rng);
    Physics::SyncTransforms();
    const auto& shape = *static_cast<const TerrainShape*>(PhysicsAccess::ObjectOf(*field)->getCollisionShape());
    std::uniform_real_distribution<float> at(-14.0f, 14.0f), height(-5.0f, 5.0f), size(0.05f, 4.0f);
    int skipped = 0, touched = 0;
    for (int i = 0; i < 5000; ++i) {
        const btVector3 centre(at(rng), height(rng), at(rng)), half(size(rng), size(rng) * 0.3f, size(rng));
        Touching fast, full;
        fast.lo = full.lo = centre - half;
        fast.hi = full.hi = centre + half;
        shape.processAllTriangles(&fast, fast.lo, fast.hi);
        shape.btHeightfieldTerrainShape::processAllTriangles(&full, full.lo, full.hi);
        ASSERT_EQ(fast.cells, full.cells) << "box " << i;
        if (shape.OutOfReach(fast.lo, fast.hi)) ++skipped;
        if (!full.cells.empty()) ++touched;
    }
    EXPECT_GT(skipped, 500);  // the short cut is taken often
    EXPECT_GT(touched, 500);  // and the boxes meet the ground often
}

/// A world of Bullet's own with the terrain shape in it, and car-like compound bodies above it;
/// `shortCuts` gives its dispatcher the terrain's compound test.
struct CompoundWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btCollisionObject ground;
    btBoxShape chassis{btVector3(0.8f, 0.3f, 2.0f)}, cabin{btVector3(0.7f, 0.25f, 1.0f)};
    btSphereShape ball{0.4f};
    std::vector<std::unique_ptr<btCompoundShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    static btDefaultCollisionConstructionInfo Info() {
        btDefaultCollisionConstructionInfo info;
        info.m_customCollisionAlgorithmMaxElementSize = static_cast<int>(TerrainShape::ContactTestSize());
        return info;
    }
    CompoundWorld(const btCollisionObject& field, bool shortCuts) : config(Info()) {
        if (shortCuts) TerrainShape::RegisterContactTests(dispatcher);
        ground.setCollisionShape(const_cast<btCollisionShape*>(field.getCollisionShape()));
        ground.setWorldTransform(field.getWorldTransform());
        world.addCollisionObject(&ground);
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> at(-6.0f, 6.0f), height(0.0f, 3.0f), speed(-2.0f, 2.0f),
            turn(-0.3f, 0.3f);
        for (int i = 0; i < 12; ++i) {
            auto& shape = *shapes.emplace_back(std::make_unique<btCompoundShape>(true, 2));
            btTransform local;
            local.setIdentity();
            shape.addChildShape(local, &chassis);
            local.setOrigin(btVector3(0.0f, 0.55f, -0.2f));
            shape.addChildShape(local, i % 4 == 3 ? static_cast<btCollisionShape*>(&ball) : &cabin);
            btVector3 inertia;
            shape.calculateLocalInertia(1000.0f, inertia);
            btTransform start;
            start.setIdentity();
            start.setOrigin(btVector3(at(rng), 2.5f + height(rng), at(rng)));
            start.setRotation(btQuaternion(turn(rng), turn(rng), turn(rng)));
            auto& body = *bodies.emplace_back(std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1000.0f, nullptr, &shape, inertia)));
            body.setWorldTransform(start);
            body.setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(&body);
            // Some sink slowly, some slide over the bumps, some fall.
            body.setLinearVelocity(btVector3(speed(rng), -0.5f * static_cast<float>(i % 3), speed(rng)));
            if (i % 3 == 0) body.setGravity(btVector3(0.0f, -0.5f, 0.0f));
        }
    }
    /// Every body's pose and velocities, as bits.
    std::vector<std::uint32_t> State() const {
        std::vector<std::uint32_t> bits;
        auto add = [&](const btVector3& v) {
            for (int k = 0; k < 3; ++k) {
                std::uint32_t b;
                std::memcpy(&b, &v[k], sizeof b);
                bits.push_back(b);
            }
        };
        for (const auto& b : bodies) {
            const btTransform& t = b->getWorldTransform();
            add(t.getOrigin());
            for (int r = 0; r < 3; ++r) add(t.getBasis()[r]);
            add(b->getLinearVelocity());
            add(b->getAngularVelocity());
        }
        return bits;
    }
};

TEST_F(TerrainShapeTest, CompoundBodiesMoveAsUnderBulletsOwnCompoundTest) {
    std::mt19937 rng(11);
    HeightFieldCollider* field = RoughField(rng);
    Physics::SyncTransforms();
    const btCollisionObject& object = *PhysicsAccess::ObjectOf(*field);
    CompoundWorld fast(object, true), full(object, false);
    int touching = 0;
    for (int step = 0; step < 300; ++step) {
        fast.world.stepSimulation(0.02f, 0, 0.02f);
        full.world.stepSimulation(0.02f, 0, 0.02f);
        ASSERT_EQ(fast.State(), full.State()) << "step " << step;
        for (int m = 0; m < full.dispatcher.getNumManifolds(); ++m)
            touching += full.dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0;
    }
    EXPECT_GT(touching, 100);  // the bodies did meet the ground
}

}  // namespace
}  // namespace engine::testing
