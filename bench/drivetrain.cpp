// One physics step (KzSolver::Integrate) of a four-wheel car with engine, gearbox and the default
// two-axle torque-splitter layout, with Euler (1 and 4 sub-steps) and RK4: time per step and heap
// allocations per step (counted by the replaced global operator new; it must read 0).

#include "CountingNew.h"

#include "vehicle/sim/KzCEngine.h"
#include "vehicle/sim/KzCGearbox.h"
#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzTransmission.h"
#include "vehicle/sim/KzWheel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace vehicle;

/// The standard car's drivetrain with its wheels on the ground at 15 m/s, in third gear.
struct Car {
    std::array<KzWheel, 4> wheel;
    KzCEngine engine;
    KzCGearbox gearbox;
    KzTransmission transmission;
    KzSolver solver;
    float time = 0.0f;

    explicit Car(bool rk4) {
        KzComponent::Connect(gearbox, 0, engine, 0);
        transmission.SetVehicleDefaults();
        const std::vector<KzComponent*> wheels{&wheel[0], &wheel[1], &wheel[2], &wheel[3]};
        transmission.SetupTransmission(wheels, gearbox);
        gearbox.settings->autoShift = false;
        gearbox.manualGearInput = 3;
        gearbox.stateVehicleSpeed = 15.0f;
        engine.throttleInput = 0.6f;
        for (KzWheel& w : wheel) {
            w.RecalculateConstants();
            w.load = 3000.0f;
            w.V = {0.0f, 15.0f};
            w.L = 15.0f / w.radius * w.I;
            w.RecalculateVars();
        }
        engine.L = 2200.0f * KzComponent::RpmToW * engine.settings->inertia;
        if (!solver.Initialize(wheels, rk4)) std::abort();
        for (int i = 0; i < 50; ++i) Step(1, rk4);  // engage the gear, settle the clutch
    }
    void Step(int32_t steps, bool rk4) {
        solver.Integrate(time, 0.02f, steps, rk4);
        time += 0.02f;
    }
};

void Integrate(benchmark::State& state, int32_t steps, bool rk4) {
    Car car(rk4);
    const std::int64_t before = rbtest::ThreadAllocations();
    for (auto _ : state) {
        car.Step(steps, rk4);
        // Read-only use: the read-write form of DoNotOptimize may write a float back from a
        // general register and corrupt it with this compiler and library.
        const float L = car.engine.L;
        benchmark::DoNotOptimize(L);
    }
    const std::int64_t allocations = rbtest::ThreadAllocations() - before;
    state.counters["allocs_per_step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["engine_rpm"] = car.engine.sensorRpm();
    if (!std::isfinite(car.engine.L)) state.SkipWithError("the drivetrain state is not finite");
}

void BM_Integrate_Euler1(benchmark::State& state) { Integrate(state, 1, false); }
void BM_Integrate_Euler4(benchmark::State& state) { Integrate(state, 4, false); }
void BM_Integrate_RK4(benchmark::State& state) { Integrate(state, 1, true); }

BENCHMARK(BM_Integrate_Euler1);
BENCHMARK(BM_Integrate_Euler4);
BENCHMARK(BM_Integrate_RK4);

}  // namespace

BENCHMARK_MAIN();
