#pragma once

#include "AppOptions.h"

namespace engine {
class Engine;
}

namespace app {

/// Installs the engine systems of the program (physics, store, audio …; one line per module in
/// Systems.cpp), before the first scene loads.
void InstallSystems(engine::Engine& engine, const AppOptions& options);

}  // namespace app
