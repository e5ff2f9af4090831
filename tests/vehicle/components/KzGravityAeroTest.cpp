// KzGravity replaces the world's gravity by a pull per body; KzAeroSurface adds drag and
// downforce. Both are checked by what they do to bodies in a few physics steps.

#include "VehicleFixture.h"

#include "engine/core/Debug.h"
#include "vehicle/components/KzAeroSurface.h"
#include "vehicle/components/KzGravity.h"

#include <gtest/gtest.h>

namespace vehicle {
namespace {

using engine::Vector3;
using testing::VehicleWorld;

// Vertical acceleration of a body over one second, after the world has taken it in.
float FallAcceleration(VehicleWorld& world, engine::Rigidbody& rb) {
    world.driver().RunFrame();
    const float v0 = rb.velocity().y;
    const std::int64_t steps0 = world.engine().fixedSteps();
    world.Simulate(1.0);
    const float seconds = static_cast<float>(world.engine().fixedSteps() - steps0) * 0.02f;
    return (rb.velocity().y - v0) / seconds;
}

TEST(KzGravity, FirstGravityObjectSwitchesWorldGravityOffAndEquipsFallingBodies) {
    VehicleWorld world;
    engine::GameObject* falling = world.CreateBox(Vector3(0.0f, 100.0f, 0.0f), 10.0f);
    engine::GameObject* kinematic = world.CreateBox(Vector3(5.0f, 100.0f, 0.0f), 10.0f);
    kinematic->GetComponent<engine::Rigidbody>()->isKinematic = true;
    engine::GameObject* floating = world.CreateBox(Vector3(10.0f, 100.0f, 0.0f), 10.0f);
    floating->GetComponent<engine::Rigidbody>()->useGravity = false;

    engine::GameObject::Create("KzGravity")->AddComponent<KzGravity>();

    EXPECT_EQ(engine::Physics::gravity(), Vector3::zero());
    ASSERT_NE(falling->GetComponent<KzGravity>(), nullptr);
    EXPECT_FALSE(falling->GetComponent<engine::Rigidbody>()->useGravity);
    EXPECT_EQ(kinematic->GetComponent<KzGravity>(), nullptr);
    EXPECT_EQ(floating->GetComponent<KzGravity>(), nullptr);

    // The equipped body still falls at 9.81 m/s²; the one without gravity stays put.
    EXPECT_NEAR(FallAcceleration(world, *falling->GetComponent<engine::Rigidbody>()), -9.81f, 0.01f);
    EXPECT_NEAR(floating->GetComponent<engine::Rigidbody>()->velocity().y, 0.0f, 1e-6f);
}

TEST(KzGravity, PullScalesWithGAndNeverPushesUp) {
    struct Case {
        float g;
        float expected;  // vertical speed after 1 s (m/s)
    };
    const Case cases[] = {
        {0.5f, -4.905f},  // half gravity, whatever the mass
        {-1.0f, 0.0f},    // a negative factor is no pull at all, not an upward push
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        VehicleWorld world;
        engine::GameObject::Create("KzGravity")->AddComponent<KzGravity>();
        engine::GameObject* box = world.CreateBox(Vector3(0.0f, 100.0f, 0.0f), 250.0f);
        KzGravity::ConfigureRigidbodies();
        ASSERT_NE(box->GetComponent<KzGravity>(), nullptr);
        box->GetComponent<KzGravity>()->g = c.g;
        EXPECT_NEAR(FallAcceleration(world, *box->GetComponent<engine::Rigidbody>()), c.expected, 0.01f);
    }
}

TEST(KzGravity, ABodyAtRestFallsAsleepAndWakesWhenHit) {
    VehicleWorld world;
    world.CreateFloor();
    engine::GameObject::Create("KzGravity")->AddComponent<KzGravity>();
    engine::GameObject* crate = world.CreateBox(Vector3(0.0f, 0.5f, 0.0f), 30.0f);
    KzGravity::ConfigureRigidbodies();
    auto* rb = crate->GetComponent<engine::Rigidbody>();
    ASSERT_NE(crate->GetComponent<KzGravity>(), nullptr);
    world.Simulate(3.0);  // the world lets a body sleep after 2 s at rest
    EXPECT_TRUE(rb->IsSleeping());
    const Vector3 resting = crate->transform().position();
    world.Simulate(1.0);
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(crate->transform().position(), resting);

    // A ball rolled into it wakes it and pushes it; it still falls under its pull when lifted.
    engine::GameObject* ball = world.CreateBox(Vector3(-3.0f, 0.5f, 0.0f), 30.0f);
    KzGravity::ConfigureRigidbodies();
    world.driver().RunFrame();
    ball->GetComponent<engine::Rigidbody>()->SetVelocity(Vector3(6.0f, 0.0f, 0.0f));
    world.Simulate(1.0);
    EXPECT_GT(crate->transform().position().x, resting.x + 0.2f);
    crate->transform().SetPosition(Vector3(0.0f, 20.0f, 10.0f));
    EXPECT_NEAR(FallAcceleration(world, *rb), -9.81f, 0.05f);
}

TEST(KzAeroSurface, DragOpposesMotionAndDownforcePullsAlongDown) {
    VehicleWorld world;
    engine::Physics::SetGravity(Vector3::zero());
    engine::GameObject* body = world.CreateBox(Vector3(0.0f, 50.0f, 0.0f), 100.0f);
    auto* rb = body->GetComponent<engine::Rigidbody>();
    rb->angularDrag = 0.0f;
    // The surface sits on a child at the centre of mass: it finds the body on its ancestor.
    engine::GameObject* child = engine::GameObject::Create("Aero", &body->transform());
    child->AddComponent<KzAeroSurface>();  // both coefficients 1 kg/m
    world.Simulate(0.1);
    rb->SetVelocity(Vector3(0.0f, 0.0f, 20.0f));
    rb->SetAngularVelocity(Vector3::zero());

    world.driver().RunFrame();  // one physics step of 0.02 s
    // 400 N of drag and 400 N of downforce on 100 kg for 0.02 s: 0.08 m/s each.
    EXPECT_NEAR(rb->velocity().z, 20.0f - 0.08f, 0.004f);
    EXPECT_NEAR(rb->velocity().y, -0.08f, 0.004f);
}

TEST(KzAeroSurface, WithoutRigidBodyReportsAndDoesNothing) {
    VehicleWorld world;
    engine::LogCapture log;
    engine::GameObject::Create("Loose")->AddComponent<KzAeroSurface>();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "KzAeroSurface needs a Rigidbody"));
    world.Simulate(0.1);
}

}  // namespace
}  // namespace vehicle
