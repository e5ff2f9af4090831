#pragma once

namespace app {

/// Registers every scene of the game with engine::SceneManager (one line per module in Scenes.cpp).
void RegisterScenes();

}  // namespace app
