// The engine systems of the program, installed once before the first scene. One line per module.
#include "Systems.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

namespace app {

void InstallSystems(engine::Engine& engine, const AppOptions& options) {
    (void)engine;
    (void)options;
    engine::InstallAudio(engine, /*openDevice=*/!options.headless);  // a window run opens the sound device
    engine::InstallUi(engine);  // canvases at order 100; pointer events before Update
    engine::Physics::Install(engine);
    engine::RenderSystem::Install(engine);  // cameras at order 0; draws only in a window, counts headless
}

}  // namespace app
