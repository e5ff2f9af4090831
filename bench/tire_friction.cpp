// Cost of the tire model and of the wheel block: one friction query per curve type, building a
// Pacejka curve (its characteristic-point march), and one physics step of four free wheels.
//
//     build/bench/bench_tire_friction

#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzTireFriction.h"
#include "vehicle/sim/KzWheel.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {

using vehicle::KzTireFriction;

void BM_GetForce(benchmark::State& state) {
    KzTireFriction tire(static_cast<KzTireFriction::Type>(state.range(0)));
    KzTireFriction::ContactPatch cp;
    cp.load = 4000.0f;
    float slip = 0.0f;
    for (auto _ : state) {
        slip = slip > 8.0f ? 0.0f : slip + 0.013f;  // sweeps every segment of the curve
        cp.slip = {0.3f * slip, slip};
        benchmark::DoNotOptimize(tire.GetForce(cp));
    }
    static const char* const names[] = {"Constant", "Lineal", "Smooth", "Parametric", "Pacejka"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_GetForce)->DenseRange(0, 4);

void BM_BuildPacejkaCurve(benchmark::State& state) {
    KzTireFriction tire(KzTireFriction::Type::Pacejka);
    for (auto _ : state) {
        tire.SetupFrictionCurves();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildPacejkaCurve);

void BM_FourWheelStep(benchmark::State& state) {
    std::array<vehicle::KzWheel, 4> wheels;
    auto tire = std::make_shared<KzTireFriction>();
    vehicle::KzSolver solver;
    for (auto& w : wheels) {
        w.tireFriction = tire;
        w.load = 3000.0f;
        w.V = {0.2f, 15.0f};
        w.Fext = {-50.0f, 100.0f};
        w.Tbrake = 200.0f;
    }
    solver.Initialize({&wheels[0], &wheels[1], &wheels[2], &wheels[3]}, true);
    const bool rk4 = state.range(0) == 0;
    const int steps = rk4 ? 1 : static_cast<int>(state.range(0));
    float t = 0.0f;
    for (auto _ : state) {
        solver.Integrate(t, 0.02f, steps, rk4);
        t += 0.02f;
    }
    state.SetLabel(rk4 ? "RK4" : steps == 1 ? "Euler x1" : "Euler x4");
}
BENCHMARK(BM_FourWheelStep)->Arg(1)->Arg(4)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
