#pragma once
// Grows a level from its recipe: a winding road with grades the starter car climbs, terrain
// carved around it, water, cliffs, jumps, bumps, coins, obstacles, kill zones and scenery props.
// The same recipe always gives the same level.

#include "Recipe.h"

#include "game/content/LevelData.h"

namespace levelgen {

game::LevelData Generate(const Recipe& recipe);

}  // namespace levelgen
