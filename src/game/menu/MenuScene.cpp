/*
 * Fills the global component registry with the menu's classes, then registers the menu pictures
 * and the showroom, all in one call.
 */
#include "game/menu/MenuScene.h"

#include "engine/core/ComponentRegistry.h"
#include "game/menu/MenuArt.h"
#include "game/menu/MenuComponents.h"
#include "game/menu/MenuShowroom.h"

namespace game {

void RegisterMenuScene() {
    RegisterMenuComponents(engine::ComponentRegistry::Global());
    engine::ComponentRegistry::Global().Register<RoundedPanel>("RoundedPanel");
    RegisterMenuArt();
    RegisterMenuShowroom();
}

}  // namespace game
