// Cost of the UI per frame: layout and pointer events headless (with a pointer moving and
// without pointer input), and layout plus draw-list building with an ImGui context (no GPU), for
// canvases of 10 to 1000 elements; and best fit of a long Chinese text when its rectangle changes.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiFonts.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Utf8.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <string>

namespace {

using namespace engine;

// Panels of ten children (alternating images and labels) on one canvas.
void BuildCanvas(int elements) {
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    Transform* panel = nullptr;
    for (int i = 0; i < elements; ++i) {
        if (i % 10 == 0) {
            GameObject* p = GameObject::Create("Panel", &root->transform());
            p->transform().rect().anchoredPosition = Vector2(static_cast<float>((i / 10) % 8) * 200 - 700, 0);
            p->transform().rect().sizeDelta = Vector2(180, 900);
            p->AddComponent<Image>()->color = Color(0, 0, 0, 0.5f);
            panel = &p->transform();
        }
        GameObject* e = GameObject::Create("Element", panel);
        e->transform().rect().anchoredPosition = Vector2(0, static_cast<float>(i % 10) * 80 - 400);
        e->transform().rect().sizeDelta = Vector2(160, 60);
        if (i % 2 == 0) {
            e->AddComponent<Image>();
        } else {
            auto* t = e->AddComponent<Text>();
            t->text = "金币 " + std::to_string(i);
            t->fontSize = 40;
        }
    }
}

void BM_UiFrameHeadless(benchmark::State& state) {
    Engine engine;
    HeadlessDriver driver(engine);
    BuildCanvas(static_cast<int>(state.range(0)));
    driver.SetInputScript([](std::int64_t frame, InputState& in) {
        in.AddPointerEvent({-1, Vector2(static_cast<float>(frame % 1280), 360), PointerPhase::Move});
    });
    driver.RunFrames(2);
    for (auto _ : state) driver.RunFrame();
    state.counters["nodes"] = static_cast<double>(UiSystem::Get()->nodes().size());
}
BENCHMARK(BM_UiFrameHeadless)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same without pointer input, as in a level driven by keys or the autopilot.
void BM_UiFrameHeadlessNoPointer(benchmark::State& state) {
    Engine engine;
    HeadlessDriver driver(engine);
    BuildCanvas(static_cast<int>(state.range(0)));
    driver.RunFrames(2);
    for (auto _ : state) driver.RunFrame();
    state.counters["nodes"] = static_cast<double>(UiSystem::Get()->nodes().size());
}
BENCHMARK(BM_UiFrameHeadlessNoPointer)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_UiDrawLists(benchmark::State& state) {
    ImGui::CreateContext();
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    ImGui::GetIO().IniFilename = nullptr;
    InstallUiFonts();
    {
        Engine engine;
        HeadlessDriver driver(engine);
        BuildCanvas(static_cast<int>(state.range(0)));
        int vertices = 0;
        for (auto _ : state) {
            ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
            ImGui::NewFrame();
            driver.RunFrame();
            vertices = ImGui::GetBackgroundDrawList()->VtxBuffer.Size;
            ImGui::EndFrame();
        }
        state.counters["vertices"] = vertices;
        state.counters["graphics"] = UiSystem::Get()->drawnGraphics();
    }
    ImGui::DestroyContext();
}
BENCHMARK(BM_UiDrawLists)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_TextBestFit(benchmark::State& state) {
    const std::u32string text =
        DecodeUtf8("你没有足够的机油玩! 点击按钮为 70 金币加油! 你的车需要修理才能玩, 点击按钮 30 金币修车。");
    std::vector<TextLine> scratch;
    TextLayoutSettings s;
    s.height = 200;
    float width = 400;
    for (auto _ : state) {
        s.width = width;
        width = width >= 800 ? 400 : width + 1;  // a new rectangle every time: no cache
        benchmark::DoNotOptimize(TextLayout::BestFitSize(text, s, 10, 80, nullptr, scratch));
    }
}
BENCHMARK(BM_TextBestFit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
