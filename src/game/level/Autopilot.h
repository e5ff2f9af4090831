#pragma once
// Autopilot: a driver that knows only the level's road (its centre line from start to finish)
// and the car's state, and drives through the level controller's pedals, buttons and wheel as a
// player would: it follows the centre line a little ahead of the car, picks a speed the bends and
// crests ahead allow, slows for anything standing in the way, and backs up when it is stuck.
//
// Put it on the level controller's object (GameManager::EnableAutopilot does); the controller
// asks it for the frame's driving in place of the keyboard and pad.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

namespace game {

class GameManager;

/// The road as the autopilot sees it: centre-line points every few metres from the start to the
/// finish, with their widths.
struct AutopilotRoad {
    std::vector<engine::Vector3> points;  ///< Road surface centre, world (m)
    std::vector<float> widths;            ///< Road width at each point (m)
    std::vector<float> distances;         ///< Distance along the road of each point (m)
    float finishDistance = 0.0f;          ///< Distance of the finish along the road (m)

    bool valid() const { return points.size() >= 2; }
    float length() const { return distances.empty() ? 0.0f : distances.back(); }
    /// Fills the distances from the points.
    void Measure();
    /// The point at a distance along the road (clamped to the ends).
    engine::Vector3 PointAt(float distance) const;
    /// Horizontal direction of travel at a distance (unit).
    engine::Vector3 DirectionAt(float distance) const;
    /// The distance of the road point nearest to p, searched around `hint` (negative: everywhere).
    float NearestDistance(const engine::Vector3& p, float hint = -1.0f) const;

    /// The road of a built level: its LevelRoad when it has one, else a straight line from its
    /// "StartPosition" to its nearest finish trigger ("Finish" or "Win"). Invalid when neither.
    static AutopilotRoad FromLevel(const engine::GameObject* level);
};

class Autopilot : public engine::Component {
public:
    float cruiseSpeed = 16.0f;       ///< Fastest speed on a straight (m/s)
    float lateralGrip = 3.0f;        ///< Sideways acceleration it allows in bends (m/s²)
    float crestGrip = 4.0f;          ///< Downward acceleration it allows over crests (m/s²)
    float lookAheadMin = 5.0f;       ///< Shortest steering look-ahead (m)
    float lookAheadPerSpeed = 0.7f;  ///< Look-ahead added per m/s (s)
    float wheelBase = 2.6f;          ///< Wheel base used for steering (m)
    float stuckAfter = 2.5f;         ///< Seconds without progress under gas before backing up (s)
    float backUpTime = 1.6f;         ///< How long it backs up (s)

    /// The frame's driving: pedals, gear and wheel of the manager's car.
    void Drive(GameManager& gm);

    const AutopilotRoad& road() const { return m_road; }
    float roadDistance() const { return m_distance; }
    float targetSpeed() const { return m_targetSpeed; }
    int backUps() const { return m_backUps; }

private:
    void Prepare(GameManager& gm);
    float SpeedLimitAhead(float distance, float speed) const;
    /// Something stands in the way `side` metres to the right of the car's path (negative: left).
    bool ObstacleAhead(const engine::GameObject& car, float speed, float side, float& range, bool& movable) const;
    void SetPedals(GameManager& gm, bool gas, bool brake);

    AutopilotRoad m_road;
    bool m_prepared = false;
    engine::Rigidbody* m_body = nullptr;
    float m_distance = 0.0f;
    float m_targetSpeed = 0.0f;
    float m_noProgressTime = 0.0f;
    float m_backUpLeft = 0.0f;
    float m_bestDistance = 0.0f;
    float m_progressMark = 0.0f;
    int m_backUps = 0;
    float m_avoid = 0.0f;      ///< Sideways offset from the centre line to pass an obstacle (m)
    float m_avoidHold = 0.0f;  ///< Time left to keep that offset (s)
    bool m_gas = false;
    bool m_brake = false;
};

}  // namespace game
