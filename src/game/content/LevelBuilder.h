#pragma once
// Builds the parts of a level from its LevelData, as named hooks of the level template files
// (written by ridgeback-levelgen next to the level files). A main-series level (1–50) is split
// the way the level scene loads it:
//   "Levels/Level<N>"              LevelRoad (hook level.road), "StartPosition" (level.start),
//                                  "Road" with the road pieces — the only renderers besides the
//                                  jump ramps of "Ramps", so the scene may re-dress them — and
//                                  "RoadCollider" (level.roadPieces, level.ramps), and
//                                  "TerrainCollider" (level.terrainCollider);
//   "L_Objects/Level<N>Objects"    "Terrain", "Water", "Bridges", "Finish" (tag Finish, trigger
//                                  and arch), "Coins" ("Coin" each), "Obstacles" ("Accident"),
//                                  "KillZones" ("Kill"), "Movers" (sliding blocks, scenery on
//                                  paths; LevelMovers.h): hooks level.terrain … level.movers;
//   "Ins/Level<N>Ex"               trees, bushes, grass, rocks, cacti, batched (level.decor);
//   "Ins2/Level<N>Ek"              signs, fences, walls, posts, flags, gate … (level.props).
// Levels 51–60 are loaded whole: their level template holds the other three as children and
// wears its own road materials. Every hook takes the args {"level": N}.

#include "game/content/LevelData.h"

#include <string>
#include <utility>
#include <vector>

namespace game {

void RegisterLevelHooks();

/// The template files of level n: (resource path, file text) for "Levels/Level<N>" and, in the
/// main series, its objects and both decoration sets.
std::vector<std::pair<std::string, std::string>> LevelTemplateFiles(int level, bool mainSeries);

}  // namespace game
