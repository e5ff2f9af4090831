// The vehicle phase of a physics step (every component's FixedUpdate: the cars, their keyboard
// input, gravity) and the physics world's own step after it allocate nothing once the cars are
// under way, with one, a hundred and a thousand cars: driving off, shifting up, braking to a
// stop, backing up and turning, on manual and automatic boxes. (StepBudgetTest holds the world's
// step to the same in a scene of falling boxes, triggers and sleep.)

#include "CountingNew.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Physics.h"
#include "engine/platform/HeadlessDriver.h"
#include "game/proving/ProvingGround.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzGravity.h"
#include "vehicle/components/KzVehicleController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace game {
namespace {

using engine::KeyCode;

struct PhaseCount {
    std::int64_t atStart = 0;
    std::int64_t allocations = 0;
    std::int64_t atWorldStart = 0;
    std::int64_t worldAllocations = 0;  ///< in the physics world's step
    bool counting = false;
};

/// Created before everything else, so its FixedUpdate opens each step's vehicle phase.
class PhaseStart : public engine::Component {
public:
    explicit PhaseStart(PhaseCount& count) : m_count(count) {}
    void FixedUpdate() override { m_count.atStart = rbtest::ThreadAllocations(); }

private:
    PhaseCount& m_count;
};

/// Runs after every FixedUpdate and before the physics world's step: closes the phase.
class PhaseEnd : public engine::EngineSystem {
public:
    explicit PhaseEnd(PhaseCount& count) : m_count(count) {}
    void FixedStep(float) override {
        if (m_count.counting) m_count.allocations += rbtest::ThreadAllocations() - m_count.atStart;
        m_count.atWorldStart = rbtest::ThreadAllocations();
    }

private:
    PhaseCount& m_count;
};

/// Runs after the physics world's step: closes it.
class WorldStepEnd : public engine::EngineSystem {
public:
    explicit WorldStepEnd(PhaseCount& count) : m_count(count) {}
    void FixedStep(float) override {
        if (m_count.counting) m_count.worldAllocations += rbtest::ThreadAllocations() - m_count.atWorldStart;
    }

private:
    PhaseCount& m_count;
};

struct StepAllocations {
    std::int64_t vehicles = 0;  ///< operator new in the vehicle phase
    std::int64_t world = 0;     ///< operator new in the physics world's step
    std::int64_t bullet = 0;    ///< system allocations of Bullet's allocator
};

StepAllocations Allocations(int cars) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, 0.1);  // five physics steps per frame
    PhaseCount count;
    engine::GameObject::Create("PhaseStart")->AddComponent<PhaseStart>(count);
    engine::Physics::Install(engine);
    PhaseEnd end(count);
    engine.AddSystem(end, -1000);
    WorldStepEnd worldEnd(count);
    engine.AddSystem(worldEnd, 1000);  // after the physics world

    ProvingGround::BuildSite();
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cars))));
    const float spacing = side > 10 ? 25.0f : 60.0f;  // a thousand cars still on the site's ground
    for (int i = 0; i < cars; ++i) {
        const float x = -300.0f + spacing * static_cast<float>(i % side);
        const float z = 500.0f + spacing * static_cast<float>(i / side);
        engine::GameObject* car =
            TestCar::Spawn({}, engine::Vector3(x, TestCar::RestHeight, z), engine::Quaternion::identity());
        if (i % 2 == 1)
            car->GetComponent<vehicle::KzVehicleController>()->gearbox->type = vehicle::KzCGearbox::Type::Automatic;
    }
    vehicle::KzGravity::ConfigureRigidbodies();

    // Gas for 6 s (through the first gears), brake to a stop and on into reverse, then gas while
    // steering; frames of 0.1 s.
    driver.SetInputScript([](std::int64_t frame, engine::InputState& in) {
        const bool gas = frame < 60 || frame >= 100;
        in.SetKey(KeyCode::UpArrow, gas);
        in.SetKey(KeyCode::DownArrow, !gas);
        in.SetKey(KeyCode::LeftArrow, frame >= 100 && frame % 20 < 10);
        in.SetKey(KeyCode::RightArrow, frame >= 100 && frame % 20 >= 10);
    });
    driver.RunFrames(10);  // under way: first contacts, first gear
    const std::uint64_t bulletBefore = engine::BulletMemory::systemAllocations();
    count.counting = true;
    driver.RunFrames(130);
    count.counting = false;
    engine.RemoveSystem(end);
    engine.RemoveSystem(worldEnd);
    return {count.allocations, count.worldAllocations,
            static_cast<std::int64_t>(engine::BulletMemory::systemAllocations() - bulletBefore)};
}

void ExpectNoAllocation(int cars) {
    const StepAllocations a = Allocations(cars);
    EXPECT_EQ(a.vehicles, 0);
    EXPECT_EQ(a.world, 0);
    // Bullet's own allocator goes to the system only when more pairs touch at once than ever
    // before (its lists are refilled then); with many cars spreading over the site's tiles that
    // still happens in the counted frames, so it is reported rather than held to 0.
    if (cars == 1)
        EXPECT_EQ(a.bullet, 0);
    else
        ::testing::Test::RecordProperty("bulletSystemAllocations", static_cast<int>(a.bullet));
}

TEST(VehicleStepBudget, StepAllocatesNothingWithOneCar) { ExpectNoAllocation(1); }

TEST(VehicleStepBudget, StepAllocatesNothingWithAHundredCars) { ExpectNoAllocation(100); }

TEST(VehicleStepBudget, StepAllocatesNothingWithAThousandCars) { ExpectNoAllocation(1000); }

}  // namespace
}  // namespace game
