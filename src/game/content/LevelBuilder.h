#pragma once
// Builds the object trees of a level from its LevelData. A main-series level (1–50) is split the
// way the level scene loads it:
//   "Levels/Level<N>"              BuildLevel: LevelRoad, "StartPosition", the road pieces and
//                                  jump ramps (the only renderers, so the scene may re-dress
//                                  them), the road and terrain colliders;
//   "L_Objects/Level<N>Objects"    BuildLevelObjects: terrain, water, bridges, the finish
//                                  ("Finish" trigger and arch), coins ("Coin"), obstacles
//                                  ("Accident"), kill zones ("Kill");
//   "Ins/Level<N>Ex"               BuildLevelDecor: trees, bushes, grass, rocks, cacti (batched);
//   "Ins2/Level<N>Ek"              BuildLevelProps: signs, fences, walls, posts, flags, gate …
// Levels 51–60 are loaded whole: BuildLevel with `complete` holds the other three as children
// and wears its own road materials.

#include "game/content/LevelData.h"

namespace engine {
class GameObject;
}

namespace game {

engine::GameObject* BuildLevel(const LevelData& level, bool complete);
engine::GameObject* BuildLevelObjects(const LevelData& level);
engine::GameObject* BuildLevelDecor(const LevelData& level);
engine::GameObject* BuildLevelProps(const LevelData& level);

}  // namespace game
