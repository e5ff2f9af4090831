#pragma once

namespace app {

/// Registers every component class by name (engine::ComponentRegistry), for scene files.
void RegisterComponents();
/// Registers the component classes, then every scene of the game with engine::SceneManager (one line per module in
/// Scenes.cpp).
void RegisterScenes();

}  // namespace app
