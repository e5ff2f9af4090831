// The cost of the developer displays: building the telemetry table (once per physics step while it
// shows), projecting and clipping a frame's debug lines, and drawing the trace picture.
//
//   build/bench/bench_diagnostics
//
// Counter allocs_per_call: heap allocations per call (it should be 0).
#include "CountingNew.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Matrix4x4.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/RenderBackend.h"
#include "game/proving/TestCar.h"
#include "vehicle/diagnostics/DrawCanvas.h"
#include "vehicle/diagnostics/KzTelemetry.h"

#include <benchmark/benchmark.h>

namespace {

using engine::Vector3;

// Runs a car on a floor for one simulated second, then times DoTelemetry alone. The driver does
// not run inside the loop, so simulated time stands still between calls.
void BM_TelemetryTable(benchmark::State& state) {
    // Declared first so that it is destroyed last, after the driver that was built on it.
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, 0.02);
    engine::Physics::Install(engine);
    engine::GameObject* floor = engine::GameObject::Create("Floor");
    // A box 2 high centred at y = -1 puts the floor's surface at y = 0.
    floor->transform().SetPosition({0, -1, 0});
    floor->AddComponent<engine::BoxCollider>()->size = {400, 2, 400};
    engine::GameObject* car =
        game::TestCar::Spawn({}, {0, game::TestCar::RestHeight, 0}, engine::Quaternion::identity());
    auto* t = car->AddComponent<vehicle::KzTelemetry>();
    t->showData = true;
    driver.RunSeconds(1.0);
    // Read after the warm-up second, so allocations from building the scene stay out of the
    // figure.
    const std::int64_t before = rbtest::ThreadAllocations();
    for (auto _ : state) {
        t->DoTelemetry();
        benchmark::DoNotOptimize(t->text().data());
    }
    // A mean over the iterations: one allocation in 1000 calls shows as 0.001.
    state.counters["allocs_per_call"] =
        static_cast<double>(rbtest::ThreadAllocations() - before) / static_cast<double>(state.iterations());
    state.counters["table_bytes"] = static_cast<double>(t->text().size());
}
BENCHMARK(BM_TelemetryTable);

// A frame of lines in front of the eye (about the telemetry's 4 wheels × 9 lines, then many more).
void BM_CanvasProject(benchmark::State& state) {
    const auto lines = static_cast<int>(state.range(0));
    // Projection times view, so a point goes through the view first. The eye is at z = -8 and
    // looks along +z.
    const engine::Matrix4x4 vp = engine::Matrix4x4::Perspective(60.0f, 16.0f / 9.0f, 0.3f, 1000.0f) *
                                 engine::ViewMatrixFromPose({0, 2, -8}, engine::Quaternion::identity());
    vehicle::DrawCanvas canvas;
    // No warm-up pass comes before this reading, so any buffer growth in the first frames is
    // counted and spread over the iterations.
    const std::int64_t before = rbtest::ThreadAllocations();
    for (auto _ : state) {
        canvas.Clear();
        for (int i = 0; i < lines; ++i) {
            const float x = static_cast<float>(i % 40) * 0.5f - 10.0f;
            canvas.Line({x, 0, static_cast<float>(i / 40) - 9.0f}, {x, 1, 5}, engine::Color::white());
        }
        canvas.Project(vp, {1280, 720});
        benchmark::DoNotOptimize(canvas.projected().data());
    }
    state.counters["allocs_per_call"] =
        static_cast<double>(rbtest::ThreadAllocations() - before) / static_cast<double>(state.iterations());
    // Lines are the items, so the item rate can be compared between the three sizes.
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_CanvasProject)->Arg(36)->Arg(1000)->Arg(4000);

void BM_TelemetryTrace(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, 0.02);
    engine::Physics::Install(engine);
    engine::GameObject* car =
        game::TestCar::Spawn({}, {0, game::TestCar::RestHeight, 0}, engine::Quaternion::identity());
    auto* t = car->AddComponent<vehicle::KzTelemetry>();
    t->showData = true;
    driver.RunSeconds(6.0);  // a full five-second trace
    const std::int64_t before = rbtest::ThreadAllocations();
    // No physics step runs between calls, so the recorded trace is not extended while it is timed.
    for (auto _ : state) t->DrawTrace();
    state.counters["allocs_per_call"] =
        static_cast<double>(rbtest::ThreadAllocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TelemetryTrace);

}  // namespace

BENCHMARK_MAIN();
