/*
 * Turns a level number into the numbers that drive generation. Levels up to 50 follow one
 * difficulty ramp: the level becomes a fraction, sizes and counts are interpolated from it, and
 * the scenery then adjusts water, bridges, cliffs and hills. Higher levels start from shared
 * values that a switch overrides case by case. Both paths fill in the road materials last, because
 * these are derived from the scenery. Fields that neither path touches, such as bankScale and
 * propDensity, keep the defaults of the struct.
 */
#include "Recipe.h"

#include <algorithm>
#include <cmath>

namespace levelgen {

using game::Scenery;

namespace {

// Scenery of the main series by level, as the level scene dresses it.
Scenery MainScenery(int n) {
    if (n <= 7) return Scenery::Forest;
    if (n == 8) return Scenery::Rock;
    if (n <= 11) return Scenery::Desert;
    static const Scenery blocks[] = {
        Scenery::ForestDirt,  // 12-14
        Scenery::Rock,        // 15-17
        Scenery::Desert,      // 18-20
        Scenery::Desert,      // 21-23
        Scenery::Rock,        // 24-26
        Scenery::Desert,      // 27-29
        Scenery::ForestDirt,  // 30-32
        Scenery::Rock,        // 33-35
        Scenery::ForestDirt,  // 36-38
        Scenery::Desert,      // 39-41
        Scenery::Rock,        // 42-44
        Scenery::Desert,      // 45-47
        Scenery::ForestDirt,  // 48-50
    };
    // Integer division groups the levels in threes: 14 gives 2 / 3 = 0 and 15 gives 3 / 3 = 1.
    // Level 50 gives 38 / 3 = 12, the last entry, and std::min holds anything higher there instead
    // of reading past the array.
    return blocks[std::min((n - 12) / 3, 12)];
}

// Reads r.scenery, so it must run after the scenery is set. The names match the road pictures
// texgen writes, minus their _albedo suffix, so a rename has to be made in both tools.
void SetMaterials(Recipe& r) {
    switch (r.scenery) {
        case Scenery::Forest: r.edge = r.surface = "Textures/Road/asphalt"; break;
        case Scenery::ForestDirt:
            r.edge = "Textures/Road/edge1_dirt";
            r.surface = "Textures/Road/road1_dirt";
            break;
        case Scenery::Rock:
            r.edge = "Textures/Road/edge2_stone";
            r.surface = "Textures/Road/road2_stone";
            break;
        case Scenery::Desert:
            r.edge = "Textures/Road/edge4_desert";
            r.surface = "Textures/Road/road4_desert";
            break;
    }
}

Recipe Main(int n) {
    Recipe r;
    r.level = n;
    r.scenery = MainScenery(n);
    r.seed = 7919u * static_cast<std::uint32_t>(n) + 101u;
    if (n == 46) r.seed += 1;         // the first draw of this one wound along a cliff the starter car found hard
    // The divisor has to be a float: with integers the quotient would be 0 for every level below
    // 50.
    const float t = (n - 1) / 49.0f;  // 0 at level 1, 1 at level 50
    r.length = 430.0f + 620.0f * t;
    r.width = 8.2f - 2.2f * t;
    r.curviness = 0.25f + 0.65f * t;
    r.hills = 5.0f + 20.0f * t;
    r.maxGrade = 0.07f + 0.10f * t;
    // The cast drops the fraction, so counts rise in steps: level 10 has 4 * 0.18 = 0.73 and gets
    // one stretch, level 14 is the first with two, and level 50 gets five.
    r.bumpStretches = n >= 10 ? 1 + static_cast<int>(4 * t) : 0;
    r.bumpHeight = 0.10f + 0.10f * t;
    r.bumpWavelength = 6.0f;
    r.ramps = n >= 5 ? 1 + static_cast<int>(3 * t) : 0;
    r.rampHeight = 0.5f + 0.4f * t;
    r.obstacles = 2 + static_cast<int>(16 * t);
    r.coinGroups = 4 + static_cast<int>(5 * t);
    switch (r.scenery) {
        case Scenery::Forest:
        case Scenery::ForestDirt:
            r.lakes = 1 + (n % 2);
            // The second bridge needs t above 0.5, which level 26 is the first to reach (25 / 49 =
            // 0.51).
            r.bridges = n >= 4 ? 1 + (t > 0.5f ? 1 : 0) : 0;
            r.cliffs = n >= 20 ? 1 : 0;
            break;
        case Scenery::Rock:
            r.lakes = n % 2;
            r.bridges = 1;
            // Two cliffs from level 26 on; a third would need t = 1, and level 50 is not a Rock
            // level.
            r.cliffs = 1 + static_cast<int>(2 * t);
            // Scales the ramp value set above, so it has to come after it: level 8 goes from 7.9 m
            // to 9.4 m.
            r.hills *= 1.2f;
            break;
        case Scenery::Desert:
            r.lakes = 0;
            r.bridges = 0;
            r.cliffs = n >= 18 ? 1 : 0;
            break;
    }
    SetMaterials(r);
    return r;
}

// Levels 51 to 60: the second series, one challenge each.
Recipe Special(int n) {
    Recipe r;
    r.level = n;
    // These seeds start at 5341196 for level 51, above the highest of the main series (396051), so
    // the two series share none.
    r.seed = 104729u * static_cast<std::uint32_t>(n) + 17u;
    r.length = 650;
    r.width = 7.0f;
    r.curviness = 0.45f;
    r.hills = 10;
    r.maxGrade = 0.12f;
    r.coinGroups = 7;
    r.lakes = 1;
    // Whatever a case leaves alone keeps the shared value above or the struct default. Level 53
    // therefore has no obstacles, and level 55 has to clear the shared lake itself.
    switch (n) {
        case 51:  // Hill climb: up and up into the rocks.
            r.scenery = Scenery::Rock;
            // At 9 m per 100 m, the 620 m road gains about 56 m. This average slope of 0.09 stays
            // below maxGrade, which leaves room for hills on top.
            r.climb = 9.0f;
            r.maxGrade = 0.19f;
            r.length = 620;
            r.cliffs = 1;
            r.obstacles = 4;
            break;
        case 52:  // Obstacle trial: crates, barrels and logs on a flat forest track.
            r.scenery = Scenery::ForestDirt;
            r.hills = 4;
            r.maxGrade = 0.06f;
            r.obstacles = 34;
            r.curviness = 0.35f;
            break;
        case 53:  // Long jumps: big kickers on a fast asphalt road.
            r.scenery = Scenery::Forest;
            r.ramps = 4;
            r.rampHeight = 1.1f;
            r.curviness = 0.2f;
            r.hills = 6;
            r.width = 8.5f;
            r.length = 760;
            break;
        case 54:  // River country: bridge after bridge.
            r.scenery = Scenery::ForestDirt;
            r.bridges = 4;
            r.lakes = 2;
            r.length = 780;
            break;
        case 55:  // Dune rollers.
            r.scenery = Scenery::Desert;
            r.bumpStretches = 4;
            r.bumpHeight = 0.9f;
            r.bumpWavelength = 14;
            r.hills = 8;
            r.lakes = 0;
            r.length = 700;
            r.width = 8;
            break;
        case 56:  // Cliff edge: narrow road above the drop.
            r.scenery = Scenery::Rock;
            r.cliffs = 4;
            r.width = 6.0f;
            r.hills = 16;
            r.lakes = 0;
            break;
        case 57:  // Slalom of barriers through tight bends.
            r.scenery = Scenery::Forest;
            r.curviness = 0.95f;
            r.obstacles = 22;
            r.hills = 5;
            break;
        case 58:  // Rough track: washboard all the way.
            r.scenery = Scenery::ForestDirt;
            r.bumpStretches = 7;
            r.bumpHeight = 0.18f;
            r.bumpWavelength = 5;
            r.obstacles = 8;
            break;
        case 59:  // Down the mountain.
            r.scenery = Scenery::Rock;
            r.climb = -8.0f;
            r.maxGrade = 0.17f;
            r.cliffs = 2;
            r.ramps = 1;
            r.obstacles = 8;
            break;
        default:  // 60, the grand tour: a bit of everything.
            r.scenery = Scenery::Desert;
            r.length = 1050;
            r.curviness = 0.7f;
            r.hills = 18;
            r.maxGrade = 0.15f;
            r.bumpStretches = 3;
            r.bumpHeight = 0.18f;
            r.ramps = 2;
            r.rampHeight = 1.0f;
            r.cliffs = 2;
            r.obstacles = 16;
            r.coinGroups = 10;
            r.width = 6.5f;
            break;
    }
    SetMaterials(r);
    return r;
}

}  // namespace

Recipe RecipeFor(int level) { return level > 50 ? Special(level) : Main(level); }

}  // namespace levelgen
