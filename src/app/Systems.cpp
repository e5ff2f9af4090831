// The engine systems of the program, installed once before the first scene. One line per module.
#include "Systems.h"

#include "engine/core/Engine.h"

namespace app {

void InstallSystems(engine::Engine& engine, const AppOptions& options) {
    (void)engine;
    (void)options;
}

}  // namespace app
