#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Debug.h"
#include "engine/physics/SphereCollider.h"

namespace engine::testing {
namespace {

using RigidbodyTest = PhysicsTest;

TEST_F(RigidbodyTest, FreeFallFollowsHalfGTSquared) {
    Rigidbody* rb = CreateBox({0.0f, 100.0f, 0.0f});
    const float t = 2.0f;
    Simulate(t);
    const float g = 9.81f;
    const float drop = 100.0f - rb->transform().position().y;
    // Semi-implicit Euler drops g·dt·t/2 more than the exact parabola.
    EXPECT_NEAR(drop, 0.5f * g * t * t, g * kDt * t * 0.5f + 1e-3f);
    EXPECT_NEAR(rb->velocity().y, -g * t, 1e-3f);
    EXPECT_NEAR(rb->position().y, rb->transform().position().y, 1e-6f);
}

TEST_F(RigidbodyTest, GravityIsSettableAndUseGravityOptsOut) {
    EXPECT_EQ(Physics::gravity(), Vector3(0.0f, -9.81f, 0.0f));
    Rigidbody* floating = CreateBox({0.0f, 10.0f, 0.0f});
    floating->useGravity = false;
    Rigidbody* sideways = CreateBox({10.0f, 10.0f, 0.0f});
    Physics::SetGravity({2.0f, 0.0f, 0.0f});
    Simulate(1.0f);
    EXPECT_EQ(floating->transform().position(), Vector3(0.0f, 10.0f, 0.0f));
    EXPECT_NEAR(sideways->velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(sideways->velocity().y, 0.0f, 1e-6f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsDocumented) {
    Physics::SetGravity(Vector3::zero());
    struct Case {
        ForceMode mode;
        float expectedDv;  // after one step, for a push of 10 on a 4 kg body
    } cases[] = {
        {ForceMode::Force, 10.0f / 4.0f * kDt},  // N over one step
        {ForceMode::Acceleration, 10.0f * kDt},  // m/s² over one step, mass-free
        {ForceMode::Impulse, 10.0f / 4.0f},      // N·s at once
        {ForceMode::VelocityChange, 10.0f},      // m/s at once, mass-free
    };
    for (const Case& c : cases) {
        Rigidbody* rb = CreateBox({0.0f, 0.0f, 0.0f}, Vector3::one(), 4.0f);
        Steps(1);
        rb->AddForce({10.0f, 0.0f, 0.0f}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
        Steps(1);  // forces last one step; impulses do not repeat
        EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
        Destroy(&rb->gameObject());
        Steps(1);
    }
}

TEST_F(RigidbodyTest, ForceAtCentreOfMassOnlyPushesForceOffItAlsoTurns) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = CreateBox({0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, 6.0f);  // I = m·(2²+2²)/12 = 4 kg·m²
    Steps(1);
    rb->SetCenterOfMass({0.0f, -0.5f, 0.0f});
    EXPECT_EQ(rb->worldCenterOfMass(), Vector3(0.0f, -0.5f, 0.0f));
    rb->AddForceAtPosition({0.0f, 0.0f, 12.0f}, {0.0f, -0.5f, 0.0f}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 2.0f, 1e-5f);
    EXPECT_NEAR(rb->angularVelocity().magnitude(), 0.0f, 1e-6f);
    // 1 m above the centre of mass: torque r × J = (0,1,0) × (0,0,12) = (12,0,0); ω = 12/4.
    rb->AddForceAtPosition({0.0f, 0.0f, 12.0f}, {0.0f, 0.5f, 0.0f}, ForceMode::Impulse);
    EXPECT_NEAR(rb->angularVelocity().x, 3.0f, 1e-4f);
    const Vector3 top = rb->GetPointVelocity({0.0f, 0.5f, 0.0f});
    EXPECT_NEAR(top.z, 4.0f + 3.0f * 1.0f, 1e-4f);  // v + ω × r
}

TEST_F(RigidbodyTest, LowCentreOfMassRightsATiltedBox) {
    CreateFloor();
    auto run = [&](bool low) {
        Rigidbody* rb = CreateBox({0.0f, 0.6f, 0.0f}, {0.4f, 1.0f, 0.4f}, 10.0f);
        rb->transform().SetRotation(Quaternion::Euler(0.0f, 0.0f, 30.0f));
        if (low) rb->SetCenterOfMass({0.0f, -0.45f, 0.0f});
        Simulate(3.0f);
        const float tilt = Vector3::Angle(rb->transform().up(), Vector3::up());
        Destroy(&rb->gameObject());
        Steps(1);
        return tilt;
    };
    EXPECT_LT(run(true), 2.0f);    // ballast at the base: stands up again
    EXPECT_GT(run(false), 60.0f);  // centred mass: a tall thin box at 30° falls over
}

TEST_F(RigidbodyTest, TransformMovesTeleportKinematicMovesHaveVelocity) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = CreateBox({0.0f, 0.0f, 0.0f});
    rb->SetVelocity({1.0f, 0.0f, 0.0f});
    Steps(1);
    rb->transform().SetPosition({5.0f, 5.0f, 5.0f});
    Steps(1);
    EXPECT_NEAR(rb->position().x, 5.0f + kDt, 1e-5f);  // teleported, velocity kept
    EXPECT_NEAR(rb->position().y, 5.0f, 1e-6f);

    Rigidbody* platform = CreateBox({0.0f, -10.0f, 0.0f}, {4.0f, 0.2f, 4.0f}, 1.0f, "Platform");
    platform->isKinematic = true;
    Steps(1);
    platform->MovePosition({0.5f, -10.0f, 0.0f});
    Steps(1);
    EXPECT_NEAR(platform->velocity().x, 0.5f / kDt, 1e-3f);
    EXPECT_NEAR(platform->transform().position().x, 0.5f, 1e-6f);
    Steps(1);
    EXPECT_NEAR(platform->transform().position().x, 0.5f, 1e-6f);  // no drift after the move
}

TEST_F(RigidbodyTest, SleepersWakeWhenTheirGroundGoesOrMoves) {
    GameObject* shelf = CreateFloor(1.0f, 0.0f, {4.0f, 0.2f, 4.0f});
    CreateFloor(-5.0f);
    Rigidbody* box = CreateBox({0.0f, 1.5f, 0.0f});
    Simulate(4.0f);
    ASSERT_TRUE(box->IsSleeping());
    shelf->transform().SetPosition({0.0f, 1.05f, 0.0f});  // lifted 5 cm into the box: it is pushed up
    Simulate(1.0f);
    EXPECT_NEAR(box->transform().position().y, 1.55f, 0.01f);
    Simulate(4.0f);
    ASSERT_TRUE(box->IsSleeping());
    shelf->SetActive(false);  // gone: the box falls to the floor below
    Simulate(2.0f);
    EXPECT_NEAR(box->transform().position().y, -4.5f, 0.02f);
}

// Sleep() puts a body to rest at once (also one not yet in the world); what moves into it, a
// force or WakeUp wakes it; a trigger that goes away beside a sleeper leaves it asleep.
TEST_F(RigidbodyTest, SleepPutsABodyToRestUntilSomethingWakesIt) {
    CreateFloor(0.0f);
    Rigidbody* crate = CreateBox({0.0f, 0.5f, 0.0f});
    Rigidbody* later = CreateBox({3.0f, 0.5f, 0.0f});
    later->enabled = false;
    later->Sleep();  // not in the world: it falls asleep when it enters
    later->enabled = true;
    Steps(1);  // the boxes take their places (a body put somewhere by its Transform wakes)
    const Vector3 at = crate->transform().position();
    crate->Sleep();
    EXPECT_TRUE(crate->IsSleeping());
    EXPECT_TRUE(later->IsSleeping());
    GameObject* coin = GameObject::Create("Coin");
    coin->transform().SetPosition({0.0f, 0.5f, 1.1f});  // 10 cm beside the crate
    auto* zone = coin->AddComponent<BoxCollider>();
    zone->isTrigger = true;
    Steps(5);
    coin->SetActive(false);
    Steps(5);
    EXPECT_TRUE(crate->IsSleeping());
    EXPECT_EQ(crate->transform().position(), at);  // not a hair of settling

    later->AddForce(Vector3(50.0f, 0.0f, 0.0f));
    EXPECT_FALSE(later->IsSleeping());
    crate->WakeUp();
    EXPECT_FALSE(crate->IsSleeping());
    crate->Sleep();
    CreateBox({0.0f, 3.0f, 0.0f});  // dropped on it
    Simulate(1.0f);
    EXPECT_GT(crate->transform().position().y, 0.4f);
    EXPECT_FALSE(crate->IsSleeping());
}

TEST_F(RigidbodyTest, BouncinessSetsTheReboundSpeed) {
    GameObject* floor = CreateFloor(0.0f);
    floor->GetComponent<BoxCollider>()->bounciness = 1.0f;
    auto* g = GameObject::Create("Ball");
    g->transform().SetPosition({0.0f, 5.5f, 0.0f});
    auto* ball = g->AddComponent<SphereCollider>();
    ball->radius = 0.5f;
    ball->bounciness = 0.8f;  // × 1 for the floor
    Rigidbody* rb = g->AddComponent<Rigidbody>();
    float fastestDown = 0.0f, fastestUp = 0.0f;
    for (int i = 0; i < 75; ++i) {  // the first impact comes after about 1 s
        Steps(1);
        fastestDown = std::min(fastestDown, rb->velocity().y);
        if (fastestDown < -9.0f) fastestUp = std::max(fastestUp, rb->velocity().y);
    }
    EXPECT_NEAR(fastestUp, -0.8f * fastestDown, 0.05f * -fastestDown);
}

TEST_F(RigidbodyTest, KinematicPlatformCarriesWhatStandsOnIt) {
    Rigidbody* platform = CreateBox({0.0f, 0.0f, 0.0f}, {6.0f, 0.2f, 6.0f}, 1.0f, "Platform");
    platform->isKinematic = true;
    Rigidbody* crate = CreateBox({0.0f, 0.6f, 0.0f}, Vector3::one(), 10.0f, "Crate");
    Simulate(1.0f);                   // settles on the platform
    for (int i = 1; i <= 100; ++i) {  // 1 m/s along x for 2 s
        platform->MovePosition({0.02f * static_cast<float>(i), 0.0f, 0.0f});
        Steps(1);
    }
    // It slips while friction (0.6 × 0.6) brings it up to speed: v² / (2 μ g) behind.
    EXPECT_NEAR(crate->transform().position().x, 2.0f - 1.0f / (2.0f * 0.36f * 9.81f), 0.03f);
    EXPECT_NEAR(crate->velocity().x, 1.0f, 0.05f);
}

TEST_F(RigidbodyTest, DragAndConstraints) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = CreateBox({0.0f, 0.0f, 0.0f});
    rb->drag = 1.0f;
    rb->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY;
    Steps(1);  // settings reach Bullet at the step
    rb->SetVelocity({10.0f, 10.0f, 0.0f});
    rb->AddTorque({0.0f, 100.0f, 0.0f}, ForceMode::Impulse);
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, 10.0f / (1.0f + kDt), 1e-3f);
    EXPECT_EQ(rb->transform().position().y, 0.0f);
    EXPECT_EQ(rb->transform().rotation(), Quaternion::identity());
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// Checks in FixedUpdate that the Transform holds the physics pose while the step's code runs.
class PoseProbe : public Component {
public:
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        if (transform().position() != rb->position()) ++mismatches;
        ++steps;
    }
    int mismatches = 0, steps = 0;
};

TEST_F(RigidbodyTest, InterpolationShowsPosesBetweenSteps) {
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = CreateBox({0.0f, 0.0f, 0.0f});
    rb->interpolation = RigidbodyInterpolation::Interpolate;
    auto* probe = rb->gameObject().AddComponent<PoseProbe>();
    driver_.SetFrameTime(1.0 / 60.0);  // 3 frames per 2.5 steps: some frames have no step
    Steps(2);
    rb->SetVelocity({6.0f, 0.0f, 0.0f});
    float last = rb->transform().position().x;
    int between = 0;
    for (int frame = 0; frame < 60; ++frame) {
        Steps(1);
        const float shown = rb->transform().position().x;
        const float physics = rb->position().x;
        EXPECT_GE(shown, last);                          // never jumps back
        EXPECT_LE(shown, physics + 1e-5f);               // at most the latest step's pose
        EXPECT_GE(shown, physics - 6.0f * kDt - 1e-5f);  // at most one step behind
        if (shown < physics - 1e-4f) ++between;
        last = shown;
    }
    EXPECT_GT(between, 30);
    EXPECT_GT(probe->steps, 40);
    EXPECT_EQ(probe->mismatches, 0);
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

TEST_F(RigidbodyTest, NonFiniteInputsAreRefusedAndRunawayBodiesRecover) {
    LogCapture log;
    Physics::SetGravity(Vector3::zero());
    Rigidbody* rb = CreateBox({1.0f, 2.0f, 3.0f});
    Steps(1);
    const float nan = std::nanf("");
    rb->AddForce({nan, 0.0f, 0.0f});
    rb->SetVelocity({0.0f, Mathf::Infinity, 0.0f});
    rb->MovePosition({nan, nan, nan});
    Steps(1);
    EXPECT_EQ(rb->transform().position(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(log.Count(LogLevel::Error,
                        "Rigidbody \"Box\": AddForce was given a value that is not a finite number; ignored"),
              1u);

    // Finite but absurd: the step overflows; the body comes back to its last pose, at rest.
    rb->SetVelocity({3e38f, 0.0f, 0.0f});
    rb->AddForce({3e38f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    Steps(2);
    EXPECT_EQ(rb->transform().position(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(rb->velocity(), Vector3::zero());
}

}  // namespace
}  // namespace engine::testing
