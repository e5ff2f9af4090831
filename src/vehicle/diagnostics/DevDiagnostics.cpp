#include "vehicle/diagnostics/DevDiagnostics.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "vehicle/components/KzVehicleBase.h"
#include "vehicle/diagnostics/KzForceCones.h"
#include "vehicle/diagnostics/KzTelemetry.h"

#include <algorithm>

namespace vehicle {

namespace {
// Frames between two searches for new cars (a search walks every object).
constexpr int kSearchEvery = 30;
}  // namespace

DevDiagnostics& DevDiagnostics::Install(engine::Engine& engine, bool everywhere, std::vector<std::string> scenes) {
    DevDiagnostics* d = engine.FindSystem<DevDiagnostics>();
    if (d == nullptr) d = &engine.EmplaceSystem<DevDiagnostics>(kOrder);
    d->m_everywhere = everywhere;
    d->m_scenes = std::move(scenes);
    return *d;
}

bool DevDiagnostics::ActiveHere() const {
    if (m_everywhere) return true;
    const engine::Engine* e = engine::Engine::CurrentOrNull();
    return e != nullptr && std::find(m_scenes.begin(), m_scenes.end(), e->activeScene().name) != m_scenes.end();
}

void DevDiagnostics::OnSceneUnloaded() {
    m_cars.clear();
    m_searchWait = 0;
}

void DevDiagnostics::BeforeUpdate() {
    if (!ActiveHere()) return;
    if (m_searchWait-- <= 0) {
        m_searchWait = kSearchEvery;
        std::erase_if(m_cars, [](const Car& c) { return !c.telemetry; });
        for (KzVehicleBase* v : engine::FindObjectsOfType<KzVehicleBase>()) {
            if (v->gameObject().GetComponent<KzTelemetry>() != nullptr) continue;
            Car car;
            car.telemetry = v->gameObject().AddComponent<KzTelemetry>();
            auto* cones = v->gameObject().GetComponent<KzForceCones>();
            if (cones == nullptr) {
                cones = v->gameObject().AddComponent<KzForceCones>();
                cones->SetEnabled(false);  // shown with the table
            }
            car.cones = cones;
            m_cars.push_back(std::move(car));
        }
    }
    // The cones come and go with the table (its hot key is read in the telemetry's LateUpdate, so
    // they follow in the next frame).
    for (const Car& c : m_cars) {
        KzTelemetry* t = c.telemetry.get();
        KzForceCones* f = c.cones.get();
        if (t != nullptr && f != nullptr && f->enabled != t->showData) f->SetEnabled(t->showData);
    }
}

}  // namespace vehicle
