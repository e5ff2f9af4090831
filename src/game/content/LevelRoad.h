#pragma once
// LevelRoad: on the root of every level, the road a driver follows from the start to the finish.
// The centre line is kept in the level's own coordinates and handed out in world coordinates, so
// it stays right wherever the level is placed. Drivers (the autopilot, cameras, the preview) read
// it; nothing in it changes while the level runs.
//
// Obstacles that do not move keep the middle of the road clear: a car following the centre line
// within ±1.3 m never meets one (crates and barrels that it may push aside can stand anywhere).

#include "engine/core/Component.h"
#include "game/content/LevelData.h"

#include <vector>

namespace game {

class LevelRoad final : public engine::Component {
public:
    struct Point {
        engine::Vector3 position;  ///< Centre of the road surface (world)
        engine::Vector3 forward;   ///< Unit direction of travel, horizontal (world)
        float width = 7.0f;        ///< Drivable width (m)
        float bank = 0.0f;         ///< Cross slope (degrees), positive = right side lower
        float distance = 0.0f;     ///< Along the road from its first point (m)
    };

    /// Sets the centre line (level coordinates), the start and finish distances along it.
    void SetRoad(std::vector<RoadSample> samples, float startDistance, float finishDistance);

    /// The centre line every 2 m from the road's first point to its last, in world coordinates.
    std::vector<Point> WorldPoints() const;
    /// The centre-line point `distance` metres along the road (clamped to the road), world.
    Point PointAt(float distance) const;
    /// Distance along the road of the centre-line point nearest (horizontally) to a world point.
    float NearestDistance(const engine::Vector3& worldPoint) const;

    float length() const { return m_samples.empty() ? 0.0f : m_samples.back().distance; }
    float startDistance() const { return m_start; }
    float finishDistance() const { return m_finish; }
    /// Where the car starts and where the finish line crosses the road (world, on the surface).
    engine::Vector3 StartPosition() const { return PointAt(m_start).position; }
    engine::Vector3 FinishPosition() const { return PointAt(m_finish).position; }

    /// The samples in level coordinates.
    const std::vector<RoadSample>& samples() const { return m_samples; }

private:
    Point ToWorld(const RoadSample& s) const;

    std::vector<RoadSample> m_samples;
    float m_start = 0.0f;
    float m_finish = 0.0f;
};

}  // namespace game
