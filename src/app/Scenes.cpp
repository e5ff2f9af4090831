// Every scene the program can load, registered once at start. One line per module.
#include "Scenes.h"

#include "engine/core/SceneManager.h"
#include "game/cars/CarLineup.h"
#include "game/proving/ProvingGround.h"
#include "game/showcase/Showcase.h"

namespace app {

void RegisterScenes() {
    // A scene with nothing in it, for smoke runs.
    engine::SceneManager::RegisterScene("Empty", [] {});
    game::RegisterShowcaseScenes();
    game::RegisterProvingScenes();
    game::RegisterCarContent();
}

}  // namespace app
