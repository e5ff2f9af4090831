// The render system's CPU cost per frame without a GPU: walking N mesh renderers spread over a
// 400 m field, testing each against the view and the shadow reach, sorting what is left, and
// counting the draw calls (the null back end). Half the boxes lie behind the camera. This is
// the CPU part of every windowed frame before OpenGL (headless runs skip it); allocsPerFrame is
// the heap allocations of a steady frame (0).
//
//   build/bench/bench_render
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

#include <benchmark/benchmark.h>

#include "CountingNew.h"

#include <cmath>

namespace {

void BM_RenderFrame(benchmark::State& state) {
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    engine::RenderSystem& render = engine::RenderSystem::Install(engine);
    render.SetCountWithoutGpu(true);  // the CPU side of a frame, counted by the null back end
    engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
    auto* sun = engine::GameObject::Create("Sun");
    sun->transform().SetRotation(engine::Quaternion::Euler(40, 30, 0));
    sun->AddComponent<engine::Light>();
    auto box = engine::MeshBuilder::Box();
    const auto n = state.range(0);
    std::vector<std::shared_ptr<engine::Material>> mats;
    for (int m = 0; m < 8; ++m)
        mats.push_back(std::make_shared<engine::Material>(engine::Material::Shading::Lit, engine::Color::white()));
    // A square grid over x -200..200, z -200..200 (the camera at the origin looks along +z).
    const auto side = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(n))));
    const float spacing = 400.0f / static_cast<float>(side);
    for (std::int64_t i = 0; i < n; ++i) {
        auto* go = engine::GameObject::Create("box");
        const float x = static_cast<float>(i % side) * spacing - 200.0f;
        const float z = static_cast<float>(i / side) * spacing - 200.0f;
        go->transform().SetPosition({x, 0.0f, z});
        go->AddComponent<engine::MeshRenderer>(box, mats[static_cast<std::size_t>(i % 8)]);
    }
    driver.RunFrames(2);
    const std::int64_t allocationsBefore = rbtest::ThreadAllocations();
    for (auto _ : state) driver.RunFrame();
    state.counters["allocsPerFrame"] =
        static_cast<double>(rbtest::ThreadAllocations() - allocationsBefore) / static_cast<double>(state.iterations());
    state.counters["renderers"] = static_cast<double>(n);
    state.counters["drawCalls"] = render.stats().drawCalls;
    state.counters["visible"] = render.stats().visibleRenderers;
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_RenderFrame)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
