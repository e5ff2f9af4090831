// The frame loop's own cost per frame: N objects, each with one component that does almost
// nothing in Update, FixedUpdate and LateUpdate, run by the headless driver at 50 frames per
// second (one fixed step per frame). The figure is the engine's overhead per frame.
//
//   build/bench/bench_frame_loop
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessDriver.h"

#include <benchmark/benchmark.h>

namespace {

class Ticker : public engine::Component {
public:
    void FixedUpdate() override { ++fixed; }
    void Update() override { ++frames; }
    void LateUpdate() override { ++late; }
    int fixed = 0, frames = 0, late = 0;
};

/// A component with no hooks: the cost of skipping it.
class Idle : public engine::Component {};

template <typename T>
void BM_Frame(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine, 0.02);
    const auto n = state.range(0);
    for (std::int64_t i = 0; i < n; ++i) engine::GameObject::Create("ticker")->AddComponent<T>();
    driver.RunFrames(2);  // Start everything
    for (auto _ : state) driver.RunFrame();
    state.counters["components"] = static_cast<double>(n);
    state.counters["ns/component"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * n);
}

/// Invokes and coroutines in flight, one per component.
class Waiter : public engine::Component {
public:
    void Start() override {
        InvokeRepeating("Tick", 0.02f, 0.02f);
        StartCoroutine(Loop());
    }
    void Tick() { ++ticks; }
    engine::Coroutine Loop() {
        for (;;) co_await engine::NextFrame{};
    }
    const engine::OperationTable& Operations() const override {
        static const auto table = engine::OperationTable::Of<Waiter>({{"Tick", &Waiter::Tick}});
        return table;
    }
    int ticks = 0;
};

}  // namespace

BENCHMARK_TEMPLATE(BM_Frame, Ticker)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Frame, Idle)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Frame, Waiter)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
