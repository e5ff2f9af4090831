#pragma once
// Values the menu scene and the level scene hand each other in memory, for the life of the
// process (never saved). The menu's and the level's controllers expose them under their own
// class names as references to these:
//   MenuManager::openModalFromGame, MenuManager::upgradeType   (set by the level before it loads "Menu")
//   GameManager::adTime                                        (advanced by both scenes)

#include <string>

namespace game {

struct SceneHandoff {
  /// The menu opens its modal window at start (set by the level scene before it loads "Menu").
  static inline bool openModalFromGame = false;
  /// Which window: "oil" (refill) or "repair".
  static inline std::string upgradeType;
  /// The advertising timer in seconds: the level adds frame time while below 60, the menu while
  /// below 120; the interstitial check resets it to 0.
  static inline float adTime = 0.0f;
};

}  // namespace game
