#pragma once
// DevDiagnostics: puts the tuner's displays on every car — a KzTelemetry (its hot key B shows the
// table and the contact lines) and KzForceCones, shown together with the table — in --dev runs
// and in the scenes named (the proving ground), and nowhere else. Cars that appear later (a level
// loading its car, a reset) get them within a few frames.
//
//   vehicle::DevDiagnostics::Install(engine, engine::CommandLine::dev(), {"ProvingGround"});

#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"

#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace vehicle {

class KzForceCones;
class KzTelemetry;

class DevDiagnostics final : public engine::EngineSystem {
public:
    static constexpr int kOrder = 60;

    /// Adds the system to `engine` (once): on every car when `everywhere`, else only in `scenes`.
    static DevDiagnostics& Install(engine::Engine& engine, bool everywhere, std::vector<std::string> scenes);

    void BeforeUpdate() override;
    void OnSceneUnloaded() override;

private:
    bool ActiveHere() const;

    struct Car {
        engine::Ref<KzTelemetry> telemetry;
        engine::Ref<KzForceCones> cones;
    };
    bool m_everywhere = false;
    std::vector<std::string> m_scenes;
    std::vector<Car> m_cars;
    int m_searchWait = 0;
};

}  // namespace vehicle
