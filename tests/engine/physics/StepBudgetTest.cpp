// What a physics step may not do: allocate memory, or give different results for the same inputs.

#include "CountingNew.h"
#include "PhysicsFixture.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HeightFieldCollider.h"

namespace engine::testing {
namespace {

class Hits : public Component {
public:
    void OnCollisionEnter(Collision&) override { ++collisions; }
    void OnTriggerEnter(Collider&) override { ++triggers; }
    int collisions = 0, triggers = 0;
};

class StepBudgetTest : public PhysicsTest {
protected:
    // A busy little scene: ground, a hill, a trigger, a car on four wheels being pushed, boxes
    // dropping in one after another.
    void Build() {
        CreateFloor(0.0f);
        auto* hill = GameObject::Create("Hill")->AddComponent<HeightFieldCollider>();
        std::vector<float> h(16 * 16);
        for (std::size_t i = 0; i < h.size(); ++i) h[i] = 0.1f * static_cast<float>(i % 7);
        hill->transform().SetPosition({20.0f, 0.0f, 0.0f});
        hill->SetHeights(16, 16, 1.0f, 1.0f, std::move(h));
        GameObject* zone = GameObject::Create("Zone");
        zone->transform().SetPosition({0.0f, 0.5f, 3.0f});
        auto* trigger = zone->AddComponent<BoxCollider>();
        trigger->isTrigger = true;
        trigger->size = {6.0f, 1.0f, 2.0f};
        car_ = CreateCar({0.0f, 0.8f, 0.0f});
        car_.body->SetCenterOfMass({0.0f, -0.2f, 0.0f});
        car_.body->interpolation = RigidbodyInterpolation::Interpolate;
        hits_ = car_.body->gameObject().AddComponent<Hits>();
        for (int i = 0; i < 6; ++i)
            boxes_[i] = CreateBox({-5.0f - 2.0f * static_cast<float>(i), 1.0f + 3.0f * static_cast<float>(i), 0.0f});
    }
    /// Pushes the car and steps the world directly; returns the allocations of the steps alone.
    std::int64_t Drive(int steps) {
        std::int64_t allocations = 0;
        for (int i = 0; i < steps; ++i) {
            car_.body->AddForceAtPosition(car_.body->transform().forward() * 1500.0f, car_.body->worldCenterOfMass());
            const std::int64_t before = rbtest::ThreadAllocations();
            world_.Step(kDt);
            allocations += rbtest::ThreadAllocations() - before;
        }
        return allocations;
    }
    Car car_{};
    Hits* hits_ = nullptr;
    Rigidbody* boxes_[6]{};
};

// Counted: operator new, and every call Bullet's allocator makes to the system. The counted steps
// see boxes land on the ground and on each other, bodies fall asleep, the car cross a trigger.
TEST_F(StepBudgetTest, StepsAllocateNothingOnceTheSceneIsBuilt) {
    Build();
    Drive(5);  // the first contacts of the car and the ground
    const std::uint64_t bulletBefore = BulletMemory::systemAllocations();
    EXPECT_EQ(Drive(300), 0);
    EXPECT_EQ(BulletMemory::systemAllocations(), bulletBefore);
    EXPECT_GE(hits_->triggers, 1);
    EXPECT_GE(world_.stats().contactPairs, 6);
    for (Rigidbody* box : boxes_) EXPECT_LT(box->velocity().magnitude(), 0.05f);  // all landed
}

TEST_F(StepBudgetTest, SameInputsGiveBitIdenticalResults) {
    auto run = [&] {
        Build();
        Drive(200);
        std::vector<float> state;
        for (Rigidbody* rb : {car_.body, boxes_[0], boxes_[5]}) {
            const Vector3 p = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
            const Quaternion q = rb->rotation();
            state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z});
        }
        engine_.DestroyAllObjects();
        return state;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;  // exact
}

}  // namespace
}  // namespace engine::testing
