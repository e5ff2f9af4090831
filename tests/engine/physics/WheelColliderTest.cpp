#include <cmath>

#include "PhysicsFixture.h"

namespace engine::testing {
namespace {

using WheelColliderTest = PhysicsTest;

// One wheel on a fixed (kinematic) body over flat ground: the ray, the compression and the
// spring force follow the formulas exactly.
TEST_F(WheelColliderTest, CompressionAndForceOnFlatGround) {
    CreateFloor(0.0f);
    Rigidbody* body = CreateBox({0.0f, 0.75f, 0.0f}, {0.5f, 0.1f, 0.5f}, 100.0f);
    body->isKinematic = true;
    GameObject* w = GameObject::Create("Wheel", &body->transform());
    auto* wheel = w->AddComponent<WheelCollider>();
    wheel->radius = 0.3f;
    wheel->suspensionDistance = 0.5f;
    wheel->suspensionSpring = {20000.0f, 1000.0f, 0.0f};
    Steps(1);
    // Centre at 0.75: hit distance 0.75, x = 0.5 − (0.75 − 0.3) = 0.05 m.
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_NEAR(wheel->compression(), 0.05f, 1e-5f);
    EXPECT_NEAR(hit.force, 20000.0f * 0.05f, 0.5f);  // first step: no damper history
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-5f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-6f);
    EXPECT_NEAR(hit.forwardDir.z, 1.0f, 1e-6f);
    EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-6f);
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.collider->name(), "Floor");

    // Lower the body by 5 cm: the ray sees the move one step later (a step starts from its pose
    // at the start); then x has grown by 0.05 within one step and the damper adds c·dx/dt.
    body->MovePosition({0.0f, 0.70f, 0.0f});
    Steps(2);
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_NEAR(wheel->compression(), 0.10f, 1e-5f);
    EXPECT_NEAR(hit.force, 20000.0f * 0.10f + 1000.0f * 0.05f / kDt, 0.5f);
    Steps(1);
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_NEAR(hit.force, 20000.0f * 0.10f, 0.5f);  // still: the spring alone
    // Rising as fast: 1000 N of spring against 2500 N of damper; the wheel never pulls.
    body->MovePosition({0.0f, 0.75f, 0.0f});
    Steps(2);
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_NEAR(wheel->compression(), 0.05f, 1e-5f);
    EXPECT_EQ(hit.force, 0.0f);

    // Out of reach: centre 0.85 above ground > 0.5 + 0.3.
    body->MovePosition({0.0f, 0.85f, 0.0f});
    Steps(2);
    EXPECT_FALSE(wheel->GetGroundHit(hit));
    EXPECT_FALSE(wheel->isGrounded());
    EXPECT_EQ(wheel->compression(), 0.0f);
}

TEST_F(WheelColliderTest, SteerAndSlopeShapeTheContactFrame) {
    const float slope = 20.0f;  // ground rises toward +z (nose-up about −x)
    CreateFloor(0.0f, -slope);
    Rigidbody* body = CreateBox({0.0f, 0.6f, 0.0f}, {0.5f, 0.1f, 0.5f}, 100.0f);
    body->isKinematic = true;
    auto* wheel = GameObject::Create("Wheel", &body->transform())->AddComponent<WheelCollider>();
    wheel->radius = 0.3f;
    wheel->suspensionDistance = 0.5f;
    wheel->steerAngle = 90.0f;  // turned fully right
    Steps(1);
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    const float s = std::sin(slope * Mathf::Deg2Rad), c = std::cos(slope * Mathf::Deg2Rad);
    EXPECT_NEAR(hit.normal.y, c, 1e-5f);
    EXPECT_NEAR(hit.normal.z, -s, 1e-5f);
    // Heading +x lies in the slope plane already; sideways = normal × forward points down the slope's back.
    EXPECT_NEAR(hit.forwardDir.x, 1.0f, 1e-5f);
    const Vector3 expectedSide = Vector3::Cross(hit.normal, hit.forwardDir);
    EXPECT_NEAR((hit.sidewaysDir - expectedSide).magnitude(), 0.0f, 1e-6f);
    EXPECT_NEAR(Vector3::Dot(hit.sidewaysDir, hit.normal), 0.0f, 1e-6f);

    wheel->steerAngle = 0.0f;  // straight ahead: up the slope, along the ground
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_NEAR(hit.forwardDir.y, s, 1e-5f);
    EXPECT_NEAR(hit.forwardDir.z, c, 1e-5f);
    EXPECT_NEAR(hit.sidewaysDir.x, 1.0f, 1e-5f);
}

TEST_F(WheelColliderTest, PushesDownTheBodyItStandsOn) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rig = CreateBox({0.0f, 2.0f, 0.0f}, {0.5f, 0.1f, 0.5f}, 100.0f, "Rig");
    rig->isKinematic = true;
    auto* wheel = GameObject::Create("Wheel", &rig->transform())->AddComponent<WheelCollider>();
    wheel->radius = 0.3f;
    wheel->suspensionDistance = 0.5f;
    wheel->suspensionSpring = {20000.0f, 0.0f, 0.0f};
    Rigidbody* crate = CreateBox({0.0f, 0.75f, 0.0f}, Vector3::one(), 50.0f, "Crate");  // top at 1.25
    Steps(1);
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_EQ(hit.collider->attachedRigidbody(), crate);
    // Wheel centre at 2, crate top at 1.25: x = 0.5 − (0.75 − 0.3) = 0.05 m, so 1000 N; the crate
    // gets the same force downward.
    EXPECT_NEAR(hit.force, 1000.0f, 0.5f);
    EXPECT_NEAR(crate->velocity().y, -1000.0f / 50.0f * kDt, 1e-3f);
}

TEST_F(WheelColliderTest, RaysPassThroughTheirOwnBody) {
    // The wheel's ray starts inside the body's own collider: it must pass through it.
    CreateFloor(0.0f);
    Car car = CreateCar({0.0f, 0.6f, 0.0f});
    Steps(1);
    for (WheelCollider* w : car.wheels) {
        WheelHit hit;
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_EQ(hit.collider->name(), "Floor");
    }
}

TEST_F(WheelColliderTest, ATeleportLeavesTheOldContactBehind) {
    CreateFloor(0.0f);
    Car car = CreateCar({0.0f, 0.75f, 0.0f});
    Simulate(2.0f);
    WheelHit hit;
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    const float restForce = hit.force;
    // Moved through the body or through its Transform: no contact until the next step's ray.
    car.body->SetPosition({50.0f, 0.7519f, 30.0f});
    EXPECT_FALSE(car.wheels[0]->GetGroundHit(hit));
    Steps(1);
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
    EXPECT_NEAR(hit.point.x, 50.0f - 0.8f, 1e-3f);
    EXPECT_NEAR(hit.force, restForce, 0.02f * restForce);  // no damper kick from the jump
    car.body->transform().SetPosition({-40.0f, 0.7519f, 0.0f});
    EXPECT_FALSE(car.wheels[0]->GetGroundHit(hit));
}

// A ray cast ahead of the step (what the vehicle's contact refinement does) is the step's own
// suspension ray; whatever moves into it before the step (a platform, a collider placed by hand)
// makes the step cast again, so the spring never works from a stale ray.
TEST_F(WheelColliderTest, ARayCastAheadOfTheStepIsTheStepsRayUntilSomethingMoves) {
    CreateFloor(0.0f);
    Rigidbody* body = CreateBox({0.0f, 0.75f, 0.0f}, {0.5f, 0.1f, 0.5f}, 100.0f);
    body->isKinematic = true;
    auto* wheel = GameObject::Create("Wheel", &body->transform())->AddComponent<WheelCollider>();
    wheel->radius = 0.3f;
    wheel->suspensionDistance = 0.5f;
    Rigidbody* lift = CreateBox({0.0f, 0.05f, 0.0f}, {1.0f, 0.1f, 1.0f}, 10.0f, "Lift");
    lift->isKinematic = true;
    Steps(1);

    RaycastHit ahead;
    ASSERT_TRUE(wheel->CastGroundRay(ahead));
    EXPECT_NEAR(ahead.distance, 0.65f, 1e-5f);
    EXPECT_EQ(ahead.collider->name(), "Lift");
    Steps(1);
    float stepDistance = 0.0f;
    ASSERT_TRUE(wheel->GetStepRayDistance(stepDistance));
    EXPECT_EQ(stepDistance, ahead.distance);
    EXPECT_NEAR(wheel->compression(), 0.15f, 1e-5f);

    // The lift slides away after the early ray: the step meets the floor again.
    ASSERT_TRUE(wheel->CastGroundRay(ahead));
    EXPECT_EQ(ahead.collider->name(), "Lift");
    lift->MovePosition({5.0f, 0.05f, 0.0f});
    Steps(1);
    ASSERT_TRUE(wheel->GetStepRayDistance(stepDistance));
    EXPECT_NEAR(stepDistance, 0.75f, 1e-5f);
    EXPECT_NEAR(wheel->compression(), 0.05f, 1e-5f);

    // A static collider put in the way by hand counts the same.
    GameObject* plank = GameObject::Create("Plank");
    plank->AddComponent<BoxCollider>()->size = {1.0f, 0.1f, 1.0f};
    plank->transform().SetPosition({0.0f, -5.0f, 0.0f});
    Steps(1);
    ASSERT_TRUE(wheel->CastGroundRay(ahead));
    EXPECT_EQ(ahead.collider->name(), "Floor");
    plank->transform().SetPosition({0.0f, 0.25f, 0.0f});
    Steps(1);
    WheelHit hit;
    ASSERT_TRUE(wheel->GetGroundHit(hit));
    EXPECT_EQ(hit.collider->name(), "Plank");
    ASSERT_TRUE(wheel->GetStepRayDistance(stepDistance));
    EXPECT_NEAR(stepDistance, 0.45f, 1e-5f);
}

TEST_F(WheelColliderTest, FourWheelBoxRestsOnItsSprings) {
    struct Case {
        float slopeDeg;
        float mass;
    } cases[] = {
        {0.0f, 1200.0f},  // flat: each spring carries a quarter
        {0.0f, 600.0f},
        {5.7f, 1200.0f},  // a 10 % slope, held by a side force on the body
    };
    for (const Case& k : cases) {
        GameObject* floor = CreateFloor(0.0f, -k.slopeDeg);
        Car car = CreateCar({0.0f, 0.75f, 0.0f}, k.mass);
        car.body->transform().SetRotation(Quaternion::Euler(-k.slopeDeg, 0.0f, 0.0f));
        car.body->SetCenterOfMass({0.0f, -0.2f, 0.0f});
        const float g = 9.81f;
        // Hold the car on the slope as tyres would: cancel gravity's pull along the ground.
        auto hold = [&] {
            const Vector3 n = floor->transform().up();
            const Vector3 along = Vector3::ProjectOnPlane({0.0f, -g * k.mass, 0.0f}, n);
            car.body->AddForce(-along);
        };
        for (int i = 0; i < 250; ++i) {
            hold();
            Steps(1);
        }
        float load = 0.0f;
        for (WheelCollider* w : car.wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->GetGroundHit(hit));
            load += hit.force;
        }
        const float weightNormal = k.mass * g * std::cos(k.slopeDeg * Mathf::Deg2Rad);
        EXPECT_NEAR(load, weightNormal, 0.02f * weightNormal) << k.slopeDeg << " " << k.mass;
        EXPECT_LT(car.body->velocity().magnitude(), 0.01f);
        EXPECT_NEAR(car.wheels[0]->compression(), weightNormal / 4.0f / 30000.0f, 0.01f);
        Destroy(&car.body->gameObject());
        Destroy(floor);
        Steps(1);
    }
}

}  // namespace
}  // namespace engine::testing
