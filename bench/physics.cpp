// Cost of one physics step: N dynamic boxes piled on the ground, and N four-wheeled bodies on
// raycast suspension driving over a height field. The world is stepped directly (no frame loop);
// the figure is wall time per step and per body.
//
//   build/bench/bench_physics
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HeightFieldCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace {

using namespace engine;

// Simulated seconds per step, so 50 steps make one second.
constexpr float kDt = 0.02f;

// The collider gets no Rigidbody, so it stays fixed. It is 2 high with its centre at y = -1, which
// puts the surface at y = 0.
void Ground() {
    auto* g = GameObject::Create("Ground");
    auto* box = g->AddComponent<BoxCollider>();
    box->size = {2000.0f, 2.0f, 2000.0f};
    box->center = {0.0f, -1.0f, 0.0f};
}

// Size is the full edge length, not half of it. The returned body lets the caller add wheels and
// forces.
Rigidbody* Box(const Vector3& p, const Vector3& size, float mass) {
    auto* g = GameObject::Create("Box");
    g->transform().SetPosition(p);
    g->AddComponent<BoxCollider>()->size = size;
    auto* rb = g->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
}

void BM_Boxes(benchmark::State& state) {
    Engine engine;
    PhysicsWorld& world = Physics::Install(engine);
    Ground();
    const int n = static_cast<int>(state.range(0));
    // Layers of 10 by 10 unit boxes, with gaps of 0.5 sideways and 0.1 between layers. Box 237
    // goes to x = 10.5, y = 2.7, z = 4.5. The lowest layer starts with its underside on the
    // ground.
    for (int i = 0; i < n; ++i)
        Box({static_cast<float>(i % 10) * 1.5f, 0.5f + static_cast<float>(i / 100) * 1.1f,
             static_cast<float>((i / 10) % 10) * 1.5f},
            Vector3::one(), 1.0f);
    // 200 steps are 4 simulated seconds, left untimed so that the drop does not enter the figure.
    for (int i = 0; i < 200; ++i) world.Step(kDt);  // land and settle
    for (auto _ : state) world.Step(kDt);
    state.counters["bodies"] = n;
    // The inverted rate is step time divided by n: a 2 ms step with 1000 boxes gives 0.000002.
    state.counters["perBody"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);  // seconds
}
BENCHMARK(BM_Boxes)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_WheeledBodies(benchmark::State& state) {
    Engine engine;
    PhysicsWorld& world = Physics::Install(engine);
    Ground();
    // A bumpy height field under everything.
    const int cells = 129;
    std::vector<float> h(static_cast<std::size_t>(cells * cells));
    // Heights lie between 0.05 and 0.35, so the bumps stay above the flat ground at y = 0. Samples
    // are stored row by row, with i running fastest.
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i)
            h[static_cast<std::size_t>(j * cells + i)] = 0.15f * std::sin(0.7f * i) * std::cos(0.5f * j) + 0.2f;
    auto* hf = GameObject::Create("Bumps")->AddComponent<HeightFieldCollider>();
    hf->transform().SetPosition({-100.0f, 0.0f, -100.0f});
    // The heights are moved in, so h must not be read after this call.
    hf->SetHeights(cells, cells, 2.0f, 2.0f, std::move(h));
    const int n = static_cast<int>(state.range(0));
    std::vector<Rigidbody*> cars;
    for (int c = 0; c < n; ++c) {
        // Rows of 20 cars, 8 apart in x and 12 apart in z, which keeps the 1.8 by 4 bodies clear
        // of each other. Car 45 starts at x = -40, z = -56.
        Rigidbody* rb =
            Box({-80.0f + static_cast<float>(c % 20) * 8.0f, 1.2f, -80.0f + static_cast<float>(c / 20) * 12.0f},
                {1.8f, 0.6f, 4.0f}, 1200.0f);
        rb->SetCenterOfMass({0.0f, -0.2f, 0.0f});
        const float xs[4] = {-0.8f, 0.8f, -0.8f, 0.8f}, zs[4] = {1.3f, 1.3f, -1.3f, -1.3f};
        // xs and zs are paired by index: wheels 0 and 1 are the front pair at z = 1.3, wheels 2
        // and 3 the rear pair. As children of the body they move with it.
        for (int i = 0; i < 4; ++i) {
            auto* w = GameObject::Create("Wheel", &rb->transform());
            w->transform().SetLocalPosition({xs[i], -0.3f, zs[i]});
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = 0.3f;
            wc->suspensionDistance = 0.25f;
            wc->suspensionSpring = {30000.0f, 3000.0f, 0.0f};
        }
        cars.push_back(rb);
    }
    for (int i = 0; i < 100; ++i) world.Step(kDt);
    for (auto _ : state) {
        // The push is applied again before each step, along the car's current heading. 1500 N on
        // 1200 kg is at most 1.25 m/s² of acceleration. This loop is part of the timed work.
        for (Rigidbody* rb : cars) rb->AddForce(rb->transform().forward() * 1500.0f);
        world.Step(kDt);
    }
    const PhysicsWorld::Stats& s = world.stats();
    state.counters["cars"] = n;
    // Both percentages are shares of the same step time, and they need not add up to 100.
    state.counters["suspension%"] = 100.0 * s.suspensionSeconds / s.stepSeconds;
    state.counters["bullet%"] = 100.0 * s.simulateSeconds / s.stepSeconds;
    // Simulated time per unit of running time: a step that takes 1 ms gives 20.
    state.counters["simSec/wallSec"] = benchmark::Counter(kDt, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WheeledBodies)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
