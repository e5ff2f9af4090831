#pragma once
// The low-poly scenery and roadside props of the levels, drawn into a MeshBatch: trees, bushes,
// grass, rocks, cacti, fences, walls, posts, signs, flags, gates, hay bales, log piles, barrels,
// tyre stacks. Each kind is a few dozen to a few hundred triangles with its own colours.

#include "game/content/LevelData.h"
#include "game/content/MeshBatch.h"

#include <string_view>

namespace game {

/// Adds one prop at its pose. Unknown kinds add nothing and return false.
bool AddPropShape(MeshBatch& batch, const PlacedProp& prop, Scenery scenery, std::uint32_t seed);

/// Every kind AddPropShape knows (for checks).
const std::vector<std::string_view>& PropKinds();

}  // namespace game
