// Test cars on the proving ground: simulated seconds per wall second with 1 and with 100 cars,
// and how each physics step divides between the vehicle code (every component's FixedUpdate:
// vehicles, their input and gravity) and the physics world (Bullet, suspension rays, events).
//
//   build/bench/bench_vehicles
//
// Counters: sim_s_per_wall_s (simulated seconds per wall-clock second), vehicle_share and
// physics_share (fractions of the fixed-step time), us_per_step, and vehicle_allocs_per_step
// (heap allocations during the FixedUpdates of a step; it should be 0).
#include "CountingNew.h"

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/platform/HeadlessDriver.h"
#include "game/proving/ProvingCar.h"
#include "game/proving/ProvingGround.h"
#include "game/proving/TestCar.h"
#include "vehicle/components/KzGravity.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct PhaseClock {
    Clock::time_point stepStart, updatesEnd;
    double vehicleSeconds = 0.0, physicsSeconds = 0.0;
    std::int64_t allocationsAtStart = 0, vehicleAllocations = 0;
};

/// Created before everything else, so its FixedUpdate runs first in each step.
class StepStartMark : public engine::Component {
public:
    explicit StepStartMark(PhaseClock& c) : m_clock(c) {}
    void FixedUpdate() override {
        m_clock.allocationsAtStart = rbtest::ThreadAllocations();
        m_clock.stepStart = Clock::now();
    }

private:
    PhaseClock& m_clock;
};

/// Runs before the physics world's step (end of the FixedUpdates) or after it.
class PhaseMark : public engine::EngineSystem {
public:
    PhaseMark(PhaseClock& c, bool afterPhysics) : m_clock(c), m_after(afterPhysics) {}
    void FixedStep(float) override {
        const auto now = Clock::now();
        if (!m_after) {
            m_clock.updatesEnd = now;
            m_clock.vehicleAllocations += rbtest::ThreadAllocations() - m_clock.allocationsAtStart;
            m_clock.vehicleSeconds += std::chrono::duration<double>(now - m_clock.stepStart).count();
        } else {
            m_clock.physicsSeconds += std::chrono::duration<double>(now - m_clock.updatesEnd).count();
        }
    }

private:
    PhaseClock& m_clock;
    bool m_after;
};

/// Drives one car in wide, changing circles.
class CircleDriver : public engine::Component {
public:
    CircleDriver(engine::GameObject* car, float phase) : m_car(car), m_phase(phase) {}
    void FixedUpdate() override {
        m_time += 0.02f;
        const float steer = 0.25f * std::sin(0.2f * m_time + m_phase);
        game::ProvingCar(m_car).Drive(0.6f, 0.0f, 0.0f, steer);
    }

private:
    engine::GameObject* m_car;
    float m_phase;
    float m_time = 0.0f;
};

void BM_ProvingGround(benchmark::State& state) {
    const auto cars = static_cast<int>(state.range(0));
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, 0.1);  // five physics steps per frame
    PhaseClock clock;
    engine::GameObject::Create("StepStart")->AddComponent<StepStartMark>(clock);
    engine::Physics::Install(engine);
    PhaseMark beforePhysics(clock, false), afterPhysics(clock, true);
    engine.AddSystem(beforePhysics, -1000);
    engine.AddSystem(afterPhysics, 1000);

    game::ProvingGround::BuildSite();
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cars))));
    for (int i = 0; i < cars; ++i) {
        const float x = -300.0f + 60.0f * static_cast<float>(i % side);
        const float z = 500.0f + 60.0f * static_cast<float>(i / side);
        game::TestCar::Options options;
        options.keyboardInput = false;
        engine::GameObject* car = game::TestCar::Spawn(options, engine::Vector3(x, game::TestCar::RestHeight, z),
                                                       engine::Quaternion::identity());
        engine::GameObject::Create("Driver")->AddComponent<CircleDriver>(car, static_cast<float>(i));
    }
    vehicle::KzGravity::ConfigureRigidbodies();
    driver.RunSeconds(2.0);  // settle and get going
    clock.vehicleSeconds = clock.physicsSeconds = 0.0;
    clock.vehicleAllocations = 0;

    const std::int64_t steps0 = engine.fixedSteps();
    for (auto _ : state) driver.RunFrame();  // 0.1 s of simulated time
    const double steps = static_cast<double>(engine.fixedSteps() - steps0);
    const double stepTime = clock.vehicleSeconds + clock.physicsSeconds;
    state.counters["cars"] = cars;
    state.counters["sim_s_per_wall_s"] = benchmark::Counter(0.1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["vehicle_share"] = stepTime > 0.0 ? clock.vehicleSeconds / stepTime : 0.0;
    state.counters["physics_share"] = stepTime > 0.0 ? clock.physicsSeconds / stepTime : 0.0;
    state.counters["us_per_step"] = steps > 0.0 ? 1e6 * stepTime / steps : 0.0;
    state.counters["vehicle_allocs_per_step"] =
        steps > 0.0 ? static_cast<double>(clock.vehicleAllocations) / steps : 0.0;
    engine.RemoveSystem(beforePhysics);
    engine.RemoveSystem(afterPhysics);
}

}  // namespace

BENCHMARK(BM_ProvingGround)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
