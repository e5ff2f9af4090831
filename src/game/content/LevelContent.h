#pragma once
// The level resources of the game: template files "Levels/Level1" … "Levels/Level60",
// "L_Objects/Level1Objects" … "L_Objects/Level50Objects", "Ins/Level1Ex" … "Ins/Level50Ex",
// "Ins2/Level1Ek" … "Ins2/Level50Ek" (written by ridgeback-levelgen with the level files
// "Levels/Level<N>.level.json" whose data their hooks build), "KzGravity" and the scenery sets
// "Env/…" (hand-written in content/). A level file that is missing or malformed makes its hooks
// report an error; the template's named objects are still there, empty.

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

/// Registers the hooks of the level and scenery templates.
void RegisterLevelContent();

}  // namespace game
