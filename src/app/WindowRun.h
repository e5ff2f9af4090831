#pragma once
// The windowed run: called by main with the Engine already constructed (Engine::Current()), its
// systems installed and the first scene load pending. Returns the process exit code.

#include "AppOptions.h"

namespace app {
class ScriptSession;
}

namespace app {

int RunWindowed(const AppOptions& options, ScriptSession& session);

}  // namespace app
