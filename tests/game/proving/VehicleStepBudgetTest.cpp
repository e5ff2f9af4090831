// The vehicle phase of a physics step (every component's FixedUpdate: the cars, their keyboard
// input, gravity) allocates nothing once the cars are under way, with one, a hundred and a thousand cars:
// driving off, shifting up, braking to a stop, backing up and turning, on manual and automatic
// boxes. (The physics world's own step is held to the same by StepBudgetTest.)

#include "CountingNew.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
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
    }

private:
    PhaseCount& m_count;
};

std::int64_t VehiclePhaseAllocations(int cars) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, 0.1);  // five physics steps per frame
    PhaseCount count;
    engine::GameObject::Create("PhaseStart")->AddComponent<PhaseStart>(count);
    engine::Physics::Install(engine);
    PhaseEnd end(count);
    engine.AddSystem(end, -1000);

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
    count.counting = true;
    driver.RunFrames(130);
    count.counting = false;
    engine.RemoveSystem(end);
    return count.allocations;
}

TEST(VehicleStepBudget, VehiclePhaseAllocatesNothingWithOneCar) { EXPECT_EQ(VehiclePhaseAllocations(1), 0); }

TEST(VehicleStepBudget, VehiclePhaseAllocatesNothingWithAHundredCars) { EXPECT_EQ(VehiclePhaseAllocations(100), 0); }

TEST(VehicleStepBudget, VehiclePhaseAllocatesNothingWithAThousandCars) { EXPECT_EQ(VehiclePhaseAllocations(1000), 0); }

}  // namespace
}  // namespace game
