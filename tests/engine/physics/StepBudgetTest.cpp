// What a physics step may not do: allocate memory, or give different results for the same inputs.
#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "PhysicsFixture.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HeightFieldCollider.h"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* CountedMalloc(std::size_t size) {
    if (g_counting) ++g_allocations;
    return std::malloc(size);
}
void CountedFree(void* p) { std::free(p); }

// Bullet's allocations go through its own hook; set it before Bullet allocates anything.
const bool g_bulletHooked = [] {
    btAlignedAllocSetCustom(CountedMalloc, CountedFree);
    return true;
}();

}  // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
    /// Pushes the car and steps the world directly (counting only what the physics step does).
    void Drive(int steps, bool count = false) {
        for (int i = 0; i < steps; ++i) {
            car_.body->AddForceAtPosition(car_.body->transform().forward() * 1500.0f,
                                          car_.body->worldCenterOfMass());
            g_counting = count;
            world_.Step(kDt);
            g_counting = false;
        }
    }
    Car car_{};
    Hits* hits_ = nullptr;
    Rigidbody* boxes_[6]{};
};

// Bullet allocates when a new pair of bodies starts to touch (its collision algorithm for the
// pair) and when a body comes to rest or moves again (a node of its broad-phase tree);
// everything else — contacts that go on, the wheels' rays, the solver, events — runs in memory
// set aside before.
TEST_F(StepBudgetTest, StepsAllocateNothingOnceContactsAreEstablished) {
    Build();
    Drive(300);  // the boxes land and settle, the car crosses the trigger: every pair has met
    const int triggersBefore = hits_->triggers;
    g_allocations = 0;
    Drive(100, /*count=*/true);
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GE(triggersBefore, 1);
    EXPECT_GE(world_.stats().contactPairs, 6);
    for (WheelCollider* w : car_.wheels) EXPECT_TRUE(w->isGrounded());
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
