#include <stdexcept>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "engine/core/Debug.h"
#include "engine/physics/Collision.h"

namespace engine::testing {
namespace {

// Writes down every event it receives: "trigger:<other tag>" or "collision:<other tag>".
class Recorder : public Component {
public:
    void OnTriggerEnter(Collider& other) override { events.push_back("trigger:" + other.tag()); }
    void OnCollisionEnter(Collision& c) override {
        events.push_back("collision:" + c.gameObject->tag());
        lastImpact = c.relativeVelocity;
        lastNormal = c.normal;
        lastOther = c.collider;
    }
    std::vector<std::string> events;
    Vector3 lastImpact, lastNormal;
    Collider* lastOther = nullptr;
};

using EventsTest = PhysicsTest;

TEST_F(EventsTest, TriggerEntersOncePerOverlapWithTags) {
    GameObject* floor = CreateFloor(-5.0f);
    floor->SetTag("Ground");
    GameObject* coin = GameObject::Create("Coin");
    coin->SetTag("Coin");
    coin->transform().SetPosition({0.0f, 0.0f, 0.0f});
    auto* zone = coin->AddComponent<BoxCollider>();
    zone->size = {3.0f, 1.0f, 3.0f};
    zone->isTrigger = true;
    auto* coinLog = coin->AddComponent<Recorder>();

    Rigidbody* car = CreateBox({0.0f, 3.0f, 0.0f}, Vector3::one(), 10.0f, "Car");
    car->gameObject().SetTag("Player");
    auto* carLog = car->gameObject().AddComponent<Recorder>();
    Simulate(3.0f);  // falls through the trigger and comes to rest on the floor

    EXPECT_EQ(carLog->events, (std::vector<std::string>{"trigger:Coin", "collision:Ground"}));
    EXPECT_EQ(coinLog->events, (std::vector<std::string>{"trigger:Player"}));
    RaycastHit hit;  // and the trigger did not get in the ray's way
    ASSERT_TRUE(Physics::Raycast({0.0f, 10.0f, 0.0f}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider->name(), "Car");

    // Lifted out and dropped in again: a new overlap, a new event.
    car->transform().SetPosition({0.0f, 3.0f, 0.0f});
    car->SetVelocity(Vector3::zero());
    Simulate(3.0f);
    EXPECT_EQ(coinLog->events.size(), 2u);
}

TEST_F(EventsTest, CollisionEntersOncePerPairOnBodyAndColliderObjects) {
    GameObject* floor = CreateFloor(0.0f);
    floor->SetTag("Accident");
    auto* floorLog = floor->AddComponent<Recorder>();
    // The body's collider sits on a child object: both objects hear of the contact.
    GameObject* root = GameObject::Create("Car");
    root->transform().SetPosition({0.0f, 2.0f + 0.5f, 0.0f});
    auto* rb = root->AddComponent<Rigidbody>();
    auto* rootLog = root->AddComponent<Recorder>();
    GameObject* shell = GameObject::Create("Shell", &root->transform());
    shell->AddComponent<BoxCollider>();
    auto* shellLog = shell->AddComponent<Recorder>();
    auto* muted = shell->AddComponent<Recorder>();
    muted->enabled = false;  // disabled components hear nothing

    Simulate(3.0f);  // lands after about 0.64 s and rests
    EXPECT_EQ(rootLog->events, std::vector<std::string>{"collision:Accident"});
    EXPECT_EQ(shellLog->events, std::vector<std::string>{"collision:Accident"});
    EXPECT_TRUE(muted->events.empty());
    ASSERT_EQ(floorLog->events, std::vector<std::string>{"collision:Untagged"});
    // Impact speed sqrt(2 g h) = 6.26 m/s: the ground comes up at the car.
    EXPECT_NEAR(rootLog->lastImpact.y, std::sqrt(2.0f * 9.81f * 2.0f), 0.25f);
    EXPECT_NEAR(rootLog->lastNormal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(floorLog->lastImpact.y, -rootLog->lastImpact.y, 1e-4f);
    EXPECT_EQ(floorLog->lastOther->name(), "Shell");
    EXPECT_LT(rb->velocity().magnitude(), 0.01f);
}

TEST_F(EventsTest, HandlerThatHidesAnObjectStopsItsEvents) {
    CreateFloor(0.0f);
    // Two boxes land in the same step; the first handler hides the second box.
    Rigidbody* a = CreateBox({-2.0f, 1.0f, 0.0f}, Vector3::one(), 1.0f, "A");
    Rigidbody* b = CreateBox({2.0f, 1.0f, 0.0f}, Vector3::one(), 1.0f, "B");
    struct Hider : Recorder {
        GameObject* target = nullptr;
        void OnCollisionEnter(Collision& c) override {
            Recorder::OnCollisionEnter(c);
            if (target) target->SetActive(false);
        }
    };
    auto* hider = a->gameObject().AddComponent<Hider>();
    hider->target = &b->gameObject();
    auto* bLog = b->gameObject().AddComponent<Recorder>();
    Simulate(1.0f);
    EXPECT_EQ(hider->events.size(), 1u);
    EXPECT_TRUE(bLog->events.empty());
    EXPECT_FALSE(b->gameObject().activeSelf());
}

TEST_F(EventsTest, AThrowingHandlerIsLoggedAndOthersStillHear) {
    LogCapture log;
    CreateFloor(0.0f);
    Rigidbody* box = CreateBox({0.0f, 1.0f, 0.0f});
    struct Thrower : Component {
        void OnCollisionEnter(Collision&) override { throw std::runtime_error("boom"); }
    };
    box->gameObject().AddComponent<Thrower>();
    auto* after = box->gameObject().AddComponent<Recorder>();
    Simulate(1.0f);
    EXPECT_EQ(after->events.size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "OnCollisionEnter"));
}

}  // namespace
}  // namespace engine::testing
