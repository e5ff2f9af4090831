// Load time of each level as the level scene loads it (the level, its objects and both decoration
// sets, the gravity object and the starter car), headless, with the level's size and what it
// holds. Prints one row per level and the slowest and mean times; asserts nothing.
//   build/bench/bench_level_load [first [last]]

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/cars/CarLineup.h"
#include "game/content/LevelContent.h"
#include "game/content/LevelRoad.h"
#include "vehicle/components/KzGravity.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

// With no arguments it covers levels 1 to kLevelCount; "3" starts at level 3, and "3 3" loads that
// level alone. If first is above last, just the heading is printed.
int main(int argc, char** argv) {
    const int first = argc > 1 ? std::atoi(argv[1]) : 1;
    const int last = argc > 2 ? std::atoi(argv[2]) : game::kLevelCount;
    engine::Engine engine;
    engine::HeadlessDriver driver(engine);
    engine::Physics::Install(engine);
    engine::RenderSystem::Install(engine);
    game::RegisterLevelContent();
    game::RegisterCarContent();
    using Clock = std::chrono::steady_clock;
    std::printf("level  road m  grid      load ms (file  build)  renderers  triangles  colliders  car\n");
    double worst = 0, sum = 0;
    int count = 0;
    for (int n = first; n <= last; ++n) {
        // Emptied before the clock starts, so a level loaded earlier cannot shorten this one's
        // file time.
        game::ClearLevelDataCache();
        const std::string id = std::to_string(n);
        const auto t0 = Clock::now();
        const auto data = game::LoadLevelData(n);
        const auto t1 = Clock::now();
        // A level without data gets no row and does not enter the count, the sum or the mean.
        // Nothing has been instantiated yet, so there is nothing to remove.
        if (!data) continue;
        auto make = [](const std::string& path) {
            return engine::Instantiate(engine::Resources::Load<engine::Template>(path), engine::Vector3::zero(),
                                       engine::Quaternion::identity());
        };
        // The level must stay the first root: the start position and the road are looked up on
        // roots[0] below.
        std::vector<engine::GameObject*> roots{make("Levels/Level" + id)};
        // Later levels get no extra sets. Level 7 of the main series would add
        // L_Objects/Level7Objects, Ins/Level7Ex and Ins2/Level7Ek.
        if (n <= game::kMainSeriesLevels)
            for (const std::string& p :
                 {"L_Objects/Level" + id + "Objects", "Ins/Level" + id + "Ex", "Ins2/Level" + id + "Ek"})
                roots.push_back(make(p));
        roots.push_back(make("KzGravity"));
        const engine::Transform* start = roots[0] ? roots[0]->transform().Find("StartPosition") : nullptr;
        // The car needs both its template and a StartPosition; without either, the row ends in
        // "-". It is not added to roots, so its renderers, triangles and colliders are left out of
        // the counts.
        engine::GameObject* car = engine::Resources::TryLoad<engine::Template>("Cars/Car1") && start
                                      ? engine::Instantiate(engine::Resources::Load<engine::Template>("Cars/Car1"),
                                                            start->position(), start->rotation())
                                      : nullptr;
        vehicle::KzGravity::ConfigureRigidbodies();
        // The clock stops before the counting below, which is therefore not part of the load time.
        const auto t2 = Clock::now();
        std::size_t renderers = 0, triangles = 0, colliders = 0;
        for (auto* r : roots) {
            if (!r) continue;
            for (auto* m : r->GetComponentsInChildren<engine::MeshRenderer>(true)) {
                ++renderers;
                // Triangles are summed per renderer, so a 12-triangle mesh used by two renderers
                // adds 24. A renderer without a mesh still counts as a renderer.
                if (m->mesh) triangles += m->mesh->triangleCount();
            }
            colliders += r->GetComponentsInChildren<engine::Collider>(true).size();
        }
        const double ms = std::chrono::duration<double, std::milli>(t2 - t0).count();
        worst = std::max(worst, ms);
        sum += ms;
        ++count;
        auto* road = roots[0] ? roots[0]->GetComponent<game::LevelRoad>() : nullptr;
        std::printf("%5d  %6.0f  %3dx%-3d@%.0f  %7.1f  (%4.1f %6.1f)  %9zu  %9zu  %9zu  %s\n", n,
                    road ? road->length() : 0.0f, data->countX, data->countZ, data->cell, ms,
                    std::chrono::duration<double, std::milli>(t1 - t0).count(),
                    std::chrono::duration<double, std::milli>(t2 - t1).count(), renderers, triangles, colliders,
                    car ? "Car1" : "-");
        // Comes after the row is printed, because the road and the roots are read until then. The
        // clean-up and the frame after it fall outside the timed span.
        engine.DestroyAllObjects();
        driver.RunFrame();
    }
    // The check avoids dividing by zero when no level was loaded.
    if (count > 0) std::printf("levels %d  mean %.1f ms  slowest %.1f ms\n", count, sum / count, worst);
    return 0;
}
