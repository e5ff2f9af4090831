// The engine systems of the program, installed once before the first scene. One line per module.
#include "Systems.h"

#include <cstdlib>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/net/WebRequest.h"
#include "engine/net/Network.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/store/DataDirectory.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "vehicle/diagnostics/DevDiagnostics.h"

namespace app {

void InstallSystems(engine::Engine& engine, const AppOptions& options) {
    (void)engine;
    (void)options;
    engine::InstallAudio(engine, /*openDevice=*/!options.headless);  // a window run opens the sound device
    engine::InstallUi(engine);  // canvases at order 100; pointer events before Update
    engine::Physics::Install(engine);
    engine::RenderSystem::Install(engine);  // cameras at order 0; draws only in a window, idle headless
    // Telemetry table (hot key B) and force cones on every car with --dev, and on the proving ground.
    vehicle::DevDiagnostics::Install(engine, options.dev, {"ProvingGround"});
    // Network: the setting, then --offline over it (scripts override both with "network on|off").
    engine::Network::SetMode(options.network == "on"    ? engine::Network::Mode::On
                             : options.network == "off" ? engine::Network::Mode::Off
                                                        : engine::Network::Mode::Auto);
    engine::Network::SetOffline(options.offline);
    engine::WebRequest::Install(engine);  // finished web requests reach the game at each frame start
    // End-to-end tests trust their own certificate authority, and only through this variable.
    if (const char* ca = std::getenv("RIDGEBACK_TEST_CA_BUNDLE"); ca && *ca) engine::WebRequest::SetCaBundle(ca);
    // The desktop publisher service writes the game's bridge messages beside the saved progress.
    if (auto dir = engine::DataDirectory(options.dataDir); !dir.empty())
        engine::DesktopAdService::SetEventFile(dir / "bridge-events.jsonl");
}

}  // namespace app
