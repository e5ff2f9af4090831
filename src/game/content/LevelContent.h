#pragma once
// The level resources of the game, registered by path:
//   "Levels/Level1" … "Levels/Level60", "L_Objects/Level1Objects" … "L_Objects/Level50Objects",
//   "Ins/Level1Ex" … "Ins/Level50Ex", "Ins2/Level1Ek" … "Ins2/Level50Ek" (built from the level
//   files "Levels/Level<N>.level.json"), "KzGravity", and the scenery sets "Env/…".
// A level file that is missing or malformed logs one error with its path, and its templates
// build nothing.

#include "game/content/LevelData.h"

#include <memory>
#include <string>

namespace game {

inline constexpr int kLevelCount = 60;
inline constexpr int kMainSeriesLevels = 50;

/// Level n's file, parsed; null (error set, and logged unless `quiet`) when missing or malformed.
/// The last few levels read are kept, so a level's four templates share one parse.
std::shared_ptr<const LevelData> LoadLevelData(int level, std::string* error = nullptr, bool quiet = false);
/// Forgets the kept level files (after the content directory changed).
void ClearLevelDataCache();

void RegisterLevelContent();

}  // namespace game
