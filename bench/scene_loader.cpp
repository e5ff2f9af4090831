// Loading cost of scene files: a level-sized tree of 5 000 objects (50 groups of 99 props, each
// with a pose, a box collider, a mesh renderer with a material, every tenth with references to
// other props) read from text, built, its references resolved, awoken, and removed again.
// Prints kobjects_per_s (thousands of objects per second = objects per millisecond); a level with
// its car (a few thousand objects) should load in well under 100 ms. The same tree with its props
// as template instances (the usual form of a level: a few hundred bytes per object instead of
// six hundred) and the parse alone and the same objects made in C++ are printed beside it.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderComponents.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

using namespace engine;

/// A prop that points at its neighbours, like a level's markers and locks.
class Marker : public Component {
public:
    Ref<Transform> next;
    std::array<Transform*, 4> around{};
    const FieldTable& Fields() const override {
        static const auto table =
            FieldTable::Of<Marker>({{"next", &Marker::next}, {"around", &Marker::around}}, &Component::Fields());
        return table;
    }
};

std::string LevelText(int groups, int perGroup) {
    Json objects = Json::array();
    for (int g = 0; g < groups; ++g) {
        Json children = Json::array();
        for (int i = 0; i < perGroup; ++i) {
            Json comps = Json::array();
            comps.push_back(
                {{"class", "BoxCollider"}, {"fields", {{"size", {1.0, 2.0, 1.5}}, {"center", {0.0, 1.0, 0.0}}}}});
            comps.push_back(
                {{"class", "MeshRenderer"},
                 {"fields", {{"mesh", "Bench/box"}, {"materials", {"Bench/rock"}}, {"castShadows", i % 3 != 0}}}});
            if (i % 10 == 0 && i + 4 < perGroup) {
                std::string group = "@/Group" + std::to_string(g) + "/Prop";
                comps.push_back({{"class", "Marker"},
                                 {"fields",
                                  {{"next", group + std::to_string(i + 1)},
                                   {"around",
                                    {group + std::to_string(i + 1), group + std::to_string(i + 2),
                                     "@Prop" + std::to_string(i + 3), "@."}}}}});
            }
            children.push_back({{"name", "Prop" + std::to_string(i)},
                                {"position", {static_cast<double>(i) * 2.5, 0.0, static_cast<double>(g) * 3.0}},
                                {"rotation", {0.0, static_cast<double>(i * 7 % 360), 0.0}},
                                {"components", comps}});
        }
        objects.push_back({{"name", "Group" + std::to_string(g)}, {"children", children}});
    }
    return Json{{"scene", "Bench"}, {"objects", objects}}.dump(1);
}

std::string TemplatedLevelText(int groups, int perGroup) {
    Json objects = Json::array();
    for (int g = 0; g < groups; ++g) {
        Json children = Json::array();
        for (int i = 0; i < perGroup; ++i)
            children.push_back({{"template", "Bench/Rock"},
                                {"name", "Prop" + std::to_string(i)},
                                {"position", {static_cast<double>(i) * 2.5, 0.0, static_cast<double>(g) * 3.0}},
                                {"rotation", {0.0, static_cast<double>(i * 7 % 360), 0.0}}});
        objects.push_back({{"name", "Group" + std::to_string(g)}, {"children", children}});
    }
    return Json{{"scene", "Bench"}, {"objects", objects}}.dump(1);
}

void Setup() {
    ComponentRegistry& r = ComponentRegistry::Global();
    RegisterRenderComponents(r);
    RegisterPhysicsComponents(r);
    r.Register<Marker>("Marker");
    Resources::Register("Bench/box", MeshBuilder::Box({1, 1, 1}));
    Resources::Register("Bench/rock", std::make_shared<Material>());
}

void Run(benchmark::State& state, const std::string& text) {
    Engine engine;
    HeadlessDriver driver(engine);
    Setup();
    std::size_t objects = 0;
    for (auto _ : state) {
        SceneLoader::Result result = SceneLoader::LoadSceneText(text, "Scenes/Bench.scene.json");
        objects = result.objects;
        if (!result.ok()) state.SkipWithError(result.errors.front().c_str());
        state.PauseTiming();
        for (GameObject* g : result.roots) Destroy(g);
        driver.RunFrame();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["kobjects_per_s"] =
        benchmark::Counter(static_cast<double>(objects) / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
}

void BM_LoadLevelSizedSceneOfTemplates(benchmark::State& state) {
    Setup();
    // A template file as a registered one: the loader builds it in place like a file's.
    Json rock = {{"name", "Rock"},
                 {"components",
                  {{{"class", "BoxCollider"}, {"fields", {{"size", {1.0, 2.0, 1.5}}, {"center", {0.0, 1.0, 0.0}}}}},
                   {{"class", "MeshRenderer"}, {"fields", {{"mesh", "Bench/box"}, {"materials", {"Bench/rock"}}}}}}}};
    auto templ = std::make_shared<Template>([] { return nullptr; }, "Bench/Rock");
    templ->SetSource(std::make_shared<const Json>(rock));
    Resources::Register<Template>("Bench/Rock", templ);
    Run(state, TemplatedLevelText(50, 99));
}
BENCHMARK(BM_LoadLevelSizedSceneOfTemplates)->Unit(benchmark::kMillisecond);

void BM_LoadLevelSizedScene(benchmark::State& state) { Run(state, LevelText(50, 99)); }

BENCHMARK(BM_LoadLevelSizedScene)->Unit(benchmark::kMillisecond);

// The JSON parse alone, for comparison.
void BM_ParseLevelSizedScene(benchmark::State& state) {
    const std::string text = LevelText(50, 99);
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
    state.counters["kobjects_per_s"] =
        benchmark::Counter(4950.0 / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseLevelSizedScene)->Unit(benchmark::kMillisecond);

// The same objects made in C++, for comparison: what the loader adds on top.
void BM_BuildLevelSizedSceneInCode(benchmark::State& state) {
    Engine engine;
    HeadlessDriver driver(engine);
    auto box = MeshBuilder::Box({1, 1, 1});
    auto rock = std::make_shared<Material>();
    for (auto _ : state) {
        std::vector<GameObject*> roots;
        SceneLoader::WithAwakeDeferred([&] {
            for (int g = 0; g < 50; ++g) {
                GameObject* group = GameObject::Create("Group" + std::to_string(g));
                roots.push_back(group);
                for (int i = 0; i < 99; ++i) {
                    GameObject* p = GameObject::Create("Prop" + std::to_string(i), &group->transform());
                    p->transform().SetLocalPosition({i * 2.5f, 0, g * 3.0f});
                    p->transform().SetLocalRotation(Quaternion::Euler(0, static_cast<float>(i * 7 % 360), 0));
                    auto* c = p->AddComponent<BoxCollider>();
                    c->size = {1, 2, 1.5f};
                    c->center = {0, 1, 0};
                    auto* m = p->AddComponent<MeshRenderer>(box, rock);
                    m->castShadows = i % 3 != 0;
                }
            }
        });
        state.PauseTiming();
        for (GameObject* g : roots) Destroy(g);
        driver.RunFrame();
        state.ResumeTiming();
    }
    state.counters["kobjects_per_s"] =
        benchmark::Counter(5000.0 / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BuildLevelSizedSceneInCode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
