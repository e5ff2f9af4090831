/*
 * Forwards simulation log messages to the engine's debug log at the matching severity, with a
 * static flag making repeated calls to Install harmless.
 */
#include "vehicle/components/SimLogRoute.h"

#include "engine/core/Debug.h"
#include "vehicle/sim/SimLog.h"

#include <string>

namespace vehicle {

void SimLogRoute::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SimLog::SetSink([](SimLogLevel level, std::string_view message) {
        // The view is copied into an owned string before being passed on.
        const std::string text(message);
        switch (level) {
            case SimLogLevel::Info: engine::Debug::Log(text); break;
            case SimLogLevel::Warning: engine::Debug::LogWarning(text); break;
            case SimLogLevel::Error: engine::Debug::LogError(text); break;
        }
    });
}

}  // namespace vehicle
