#pragma once
// The values the menu scene and the level scene hand each other in memory, for the life of the
// process (they are not saved). MenuManager and GameManager expose them under their own names
// (MenuManager::openModalFromGame, GameManager::adTime …) as references to these, so the two
// scene libraries need not link each other.

#include <string>

namespace game {

struct SceneHandoff {
    /// Set by the level scene before it loads "Menu": the menu opens its modal window of the kind
    /// in upgradeType at start, and clears the flag.
    static inline bool openModalFromGame = false;
    /// Kind of the menu's next modal window: "engine", "steer", "susp", "oil", "repair",
    /// "purchase", "buycar", "oilcoin" or "damagecoin".
    static inline std::string upgradeType;
    /// Advertising timer in seconds: the menu advances it up to 120, the level scene up to 60.
    static inline float adTime = 0;
    /// Language code of the texts; "en" selects the game's (Chinese) texts.
    static inline std::string language = "en";
};

}  // namespace game
