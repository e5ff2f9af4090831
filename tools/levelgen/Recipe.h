#pragma once
// A level's recipe: the few numbers from which ridgeback-levelgen grows the whole level (road,
// terrain, water, cliffs, obstacles, coins, scenery props). Difficulty rises through them.

#include "game/content/LevelData.h"

#include <cstdint>
#include <string>

namespace levelgen {

struct Recipe {
    int level = 1;
    game::Scenery scenery = game::Scenery::Forest;
    std::string edge, surface;  ///< Road materials written into the level file
    std::uint32_t seed = 1;
    float length = 500;        ///< Road length (m)
    float width = 8;           ///< Road width (m)
    float curviness = 0.3f;    ///< 0 straight … 1 tight bends (radius ≥ 28 m)
    float hills = 6;           ///< Height of the rolling ground (m)
    float climb = 0;           ///< Overall rise along the way (m per 100 m of road)
    float maxGrade = 0.08f;    ///< Steepest slope of the road (rise per run)
    float bankScale = 1;       ///< How strongly bends are banked
    int bumpStretches = 0;     ///< Stretches of bumps
    float bumpHeight = 0.15f;  ///< (m)
    float bumpWavelength = 5;  ///< (m)
    int ramps = 0;             ///< Jumps
    float rampHeight = 0.8f;
    int bridges = 0;  ///< River crossings
    int lakes = 0;
    int cliffs = 0;  ///< Stretches with a drop beside the road
    int obstacles = 0;
    int coinGroups = 4;
    float propDensity = 1;  ///< Scales the number of scenery props
};

/// The recipe of level n (1..60).
Recipe RecipeFor(int level);

}  // namespace levelgen
