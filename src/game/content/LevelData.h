#pragma once
// LevelData: what one level file ("Levels/Level<N>.level.json", written by ridgeback-levelgen)
// holds, and the road geometry that both the generator and the level builder compute from it.
// Coordinates are the level's own (local to its root): the road starts at the origin heading +z.
//
// File shape (every length in metres, angles in degrees):
//   { "level": 12, "scenery": "forestDirt", "seed": 7,
//     "terrain": { "origin": [x, z], "cell": 4, "countX": 120, "countZ": 130, "heights": [...] },
//     "water": -3.5,                                  // water surface height, or absent
//     "road": { "points": [[x, y, z, width, bank], ...],   // spline control points
//               "edge": "Textures/Road/edge1_dirt", "surface": "Textures/Road/road1_dirt",
//               "pieces": ["Road_4_a", "Road_45_b", ...],  // one renderer per piece, in order
//               "bumps": [[from, to, height, wavelength]], "bridges": [[from, to]],
//               "rails": [[from, to, side]] },              // guard rails over drops
//     "start": 8, "finish": 590,                      // distances along the road
//     "coins": [[x, y, z]], "ramps": [[at, length, height]],
//     "obstacles": [{ "kind": "crate", "p": [x, y, z], "yaw": 0, "movable": true }],
//     "kill": [{ "kind": "water", "p": [x, y, z], "size": [x, y, z], "yaw": 0 }],
//     "lakes": [[x, z, radius]], "rivers": [[x, z, yaw, length, width]],
//     "decor": [["pine", x, y, z, yaw, scale]],      // nature: trees, bushes, rocks, cacti …
//     "props": [["fence", x, y, z, yaw, scale]],     // made things: signs, fences, flags …
//     "movers": [{ "kind": "slider", "p": [x, y, z], "dir": [x, y, z], "amp": 2.5, "freq": 0.12,
//                  "min": -2, "max": 2, "size": [2.2, 1.1, 1.2], "yaw": 0 }],   // optional
//     "paths": [{ "kind": "balloon", "points": [[x, y, z], ...], "speed": 3, "start": 0 }] }  // optional

#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// Scenery family of a level: picks terrain colours, props and (for levels 51–60) road materials.
enum class Scenery { Forest, ForestDirt, Rock, Desert };
std::string_view SceneryName(Scenery s);
bool ParseScenery(std::string_view name, Scenery& out);

struct RoadControlPoint {
    engine::Vector3 position;
    float width = 7.0f;  ///< Drivable width between the edges (m)
    float bank = 0.0f;   ///< Cross slope (degrees), positive = the right side lower
};

/// One point of the sampled road centre line.
struct RoadSample {
    engine::Vector3 position;  ///< Centre of the road surface
    engine::Vector3 forward;   ///< Unit direction of travel, horizontal
    engine::Vector3 right;     ///< Unit horizontal right
    float width = 7.0f;
    float bank = 0.0f;
    float distance = 0.0f;  ///< From the first point along the road (m)

    /// A point of the surface `offset` metres right of the centre (negative: left).
    engine::Vector3 Surface(float offset) const;
};

struct LevelObstacle {
    std::string kind;  ///< crate, barrel, log, rock, barrier, tyres
    engine::Vector3 position;
    float yaw = 0;
    bool movable = false;
};

struct KillZone {
    std::string kind;          ///< water, cliff, void
    engine::Vector3 position;  ///< Centre of the trigger box
    engine::Vector3 size;
    float yaw = 0;
};

struct PlacedProp {
    std::string kind;
    engine::Vector3 position;
    float yaw = 0;
    float scale = 1;
};

struct Ramp {
    float at = 0;      ///< Distance of the ramp's foot along the road
    float length = 6;  ///< Run (m)
    float height = 0.8f;
};

struct Bump {
    float from = 0, to = 0, height = 0.2f, wavelength = 5.0f;
};

/// A guard rail along the road edge (over a drop), distances along the road; side +1 right, -1 left.
struct Rail {
    float from = 0, to = 0, side = 1;
};

struct Lake {
    float x = 0, z = 0, radius = 10;
};

struct River {
    float x = 0, z = 0, yaw = 0, length = 200, width = 10;
};

/// A block that moves by itself in game time (the level builder makes it a kinematic body driven by
/// a MovableObject). "slider": a striped block that slides to and fro across one half of the road
/// and rests a moment at each end; the other half of the road is always open. At fixed time T its
/// bottom centre is position + direction × clamp(amplitude × sin(2π × frequency × T), min, max), so
/// the whole stretch it can cover is position + direction × [min, max], widened by its size.
struct LevelMover {
    std::string kind;                       ///< slider
    engine::Vector3 position;               ///< Bottom centre of the block in mid travel
    engine::Vector3 direction{1, 0, 0};     ///< Unit direction of travel (horizontal)
    float amplitude = 1, frequency = 0.1f;  ///< (m), (cycles per second)
    float min = -1, max = 1;                ///< Limits of the offset (m)
    engine::Vector3 size{2, 1, 1};          ///< Across the travel, height, along the road (m)
    float yaw = 0;                          ///< Heading of the block (degrees)
};

/// Scenery carried along a smooth closed loop (an OrvoPath), high above or well away from the
/// road, without colliders: a balloon, a flock of birds.
struct LevelPath {
    std::string kind;                     ///< balloon, birds
    std::vector<engine::Vector3> points;  ///< Way points of the loop, 3 to 64
    float speed = 3;                      ///< Along the path (m/s of game time)
    float start = 0;                      ///< Distance along the path at the start (m)
};

struct LevelData {
    int level = 0;
    Scenery scenery = Scenery::Forest;
    std::uint32_t seed = 0;

    // Terrain: countX × countZ heights, sample (i, j) at (originX + i·cell, h, originZ + j·cell).
    float originX = 0, originZ = 0, cell = 4;
    int countX = 0, countZ = 0;
    std::vector<float> heights;
    bool hasWater = false;
    float waterLevel = 0;

    std::vector<RoadControlPoint> road;
    std::string edgeMaterial, surfaceMaterial;
    std::vector<std::string> pieces;
    std::vector<Bump> bumps;
    std::vector<std::pair<float, float>> bridges;
    std::vector<Rail> rails;
    float start = 8, finish = 0;

    std::vector<engine::Vector3> coins;
    std::vector<Ramp> ramps;
    std::vector<LevelObstacle> obstacles;
    std::vector<KillZone> kill;
    std::vector<Lake> lakes;
    std::vector<River> rivers;
    std::vector<PlacedProp> decor;
    std::vector<PlacedProp> props;
    std::vector<LevelMover> movers;
    std::vector<LevelPath> paths;

    float Height(int i, int j) const;
    /// Terrain height at level coordinates (bilinear), clamped to the grid.
    float TerrainHeight(float x, float z) const;

    /// Parses a level file; null and `error` set on bad data (sizes, counts and values checked).
    static std::shared_ptr<LevelData> Parse(std::string_view json, std::string& error);
    std::string ToJson() const;
};

/// Distance between road samples (m).
inline constexpr float kRoadStep = 2.0f;

/// The centre line every kRoadStep metres: a Catmull-Rom spline through the control points,
/// heights with the bumps added. Fewer than two control points give no samples.
std::vector<RoadSample> SampleRoad(const LevelData& level);
std::vector<RoadSample> SampleRoad(const std::vector<RoadControlPoint>& points, const std::vector<Bump>& bumps);

/// The sample at `distance` (clamped), interpolated.
RoadSample RoadAt(const std::vector<RoadSample>& samples, float distance);

/// Index of the sample nearest to (x, z) and its horizontal distance; -1 for no samples.
int NearestSample(const std::vector<RoadSample>& samples, float x, float z, float* horizontalDistance = nullptr);

/// Marker substrings of road pieces whose edge and surface slots are swapped.
const std::vector<std::string>& RoadMarkers();
bool HasRoadMarker(std::string_view pieceName);

}  // namespace game
