#pragma once
// The menu scene "Menu": what it needs registered before it loads.

namespace game {

/// Registers the menu's component classes, its drawn pictures and the showroom template, and
/// the scene "Menu" read from content/Scenes/Menu.scene.json.
void RegisterMenuScene();

}  // namespace game
