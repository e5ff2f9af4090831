#pragma once
// Autopilot: a driver that knows the level as a player sees it — the road from start to finish
// with its widths, the obstacles standing on it (where they are now: a pushed crate is seen where
// it lies), the coins not yet taken — and the car's state, and drives through the level
// controller's pedals, buttons and wheel as a careful player would:
//   - it plans a line a few dozen metres ahead, every few frames: a lateral offset from the
//     centre line for each metre, as close to the middle as the obstacles allow, picking up the
//     coins on the way, swinging wide of crates and barrels well before it reaches them;
//   - it picks a speed that the bends, crests and steep descents ahead allow (braking early),
//     slower where the line passes close to an obstacle or bends round one;
//   - where no line is clear (an obstacle it cannot pass) it creeps up and pushes gently;
//   - when it makes no progress under gas for a while it backs up and tries again.
//
// Put it on the level controller's object (GameManager::EnableAutopilot does); the controller
// asks it for the frame's driving in place of the keyboard and pad.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

#include <cstdint>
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
    /// Horizontal unit vector to the right of the direction of travel at a distance.
    engine::Vector3 RightAt(float distance) const;
    /// Road width at a distance (interpolated, m).
    float WidthAt(float distance) const;
    /// The distance of the road point nearest to p, searched around `hint` (negative: everywhere).
    float NearestDistance(const engine::Vector3& p, float hint = -1.0f) const;
    /// Sideways offset of p from the centre line at a distance (m, right positive).
    float LateralAt(const engine::Vector3& p, float distance) const;

    /// The road of a built level: its LevelRoad when it has one, else a straight line from its
    /// "StartPosition" to its nearest finish trigger ("Finish" or "Win"). Invalid when neither.
    static AutopilotRoad FromLevel(const engine::GameObject* level);
};

class Autopilot : public engine::Component {
public:
    float cruiseSpeed = 16.0f;       ///< Fastest speed on a straight (m/s)
    float lateralGrip = 3.0f;        ///< Sideways acceleration it allows in bends (m/s²)
    float crestGrip = 4.0f;          ///< Downward acceleration it allows over crests (m/s²)
    float brakeDecel = 2.5f;         ///< Deceleration it counts on when braking ahead (m/s²)
    float lookAheadMin = 4.0f;       ///< Shortest steering look-ahead (m)
    float lookAheadPerSpeed = 0.6f;  ///< Look-ahead added per m/s (s)
    float wheelBase = 2.6f;          ///< Wheel base used for steering (m); the car's own at set-up
    float carHalfWidth = 1.0f;       ///< Half the car's width (m); the car's own at set-up
    float carHalfLength = 2.6f;      ///< Half the car's length (m); the car's own at set-up
    float sideClearance = 0.4f;      ///< Gap it keeps beside an obstacle when the road allows (m)
    float edgeMargin = 0.8f;         ///< How far inside the road edge the car's centre stays (m)
    /// How far before and after an obstacle (along the road) the line keeps its room beside it (m):
    /// the steering, aiming metres ahead, rounds off a swerve that is only as long as the obstacle.
    float passMargin = 0.75f;
    float stuckAfter = 2.5f;  ///< Seconds without progress under gas before backing up (s)
    float backUpTime = 1.6f;  ///< How long it backs up (s)

    /// The frame's driving: pedals, gear and wheel of the manager's car.
    void Drive(GameManager& gm);

    const AutopilotRoad& road() const { return m_road; }
    float roadDistance() const { return m_distance; }
    float targetSpeed() const { return m_targetSpeed; }
    int backUps() const { return m_backUps; }
    /// Stretches of road (their first distance, m) where no line past the obstacles was clear
    /// when the car came to them, so it had to push through.
    const std::vector<float>& blockedAt() const { return m_blockedAt; }
    /// The planned sideways offset from the centre line at a distance along the road (m).
    float PlannedLateral(float distance) const;

    /// Plan rows the car's body covers around a station (its centre row included).
    static constexpr int kBodyRows = 11;

private:
    /// An obstacle of the level as the driver sees it: its footprint on the ground.
    struct Obstacle {
        engine::Ref<engine::GameObject> object;
        engine::Vector3 center;                  ///< Footprint centre in the object's frame (m)
        engine::Vector3 half;                    ///< Footprint half sizes in the object's frame (x, z; m)
        float station = -1.0f;                   ///< Road distance of its centre when last seen (m)
        bool movable = false;                    ///< It can be pushed (so it may have moved)
        bool round = false;                      ///< A ball: half.x is its radius
        bool swept = false;                      ///< A block sliding to and fro: it stands for all of its travel
        engine::Vector3 sweepBase;               ///< The slider's centre of travel (world)
        engine::Vector3 sweepDir;                ///< Its direction of travel (world, unit)
        float sweepFrom = 0.0f, sweepTo = 0.0f;  ///< The ends of its travel along sweepDir (m)
        float sMin = 0, sMax = 0;                ///< Its extent along the road when last seen (m)
        float lMin = 0, lMax = 0;                ///< Its extent across the road when last seen (m)
    };
    struct Coin {
        engine::Ref<engine::GameObject> object;
        float station = 0.0f, lateral = 0.0f;
    };

    void Prepare(GameManager& gm);
    void FindObstacles(const GameManager& gm);
    void BuildSpeedProfile();
    void Locate(Obstacle& o) const;
    void Plan(float lateral);
    float SpeedAhead(float speed) const;
    void SetPedals(GameManager& gm, bool gas, bool brake);

    AutopilotRoad m_road;
    bool m_prepared = false;
    engine::Rigidbody* m_body = nullptr;
    float m_distance = 0.0f;
    float m_targetSpeed = 0.0f;
    float m_noProgressTime = 0.0f;
    float m_backUpLeft = 0.0f;
    float m_progressMark = 0.0f;
    int m_backUps = 0;
    bool m_gas = false;
    bool m_brake = false;

    std::vector<Obstacle> m_obstacles;
    std::vector<Coin> m_coins;
    std::vector<float> m_speedLimit;  ///< Per road point: what bends, crests and descents allow, braking included

    // The plan: one entry per metre from m_planFrom.
    float m_planFrom = 0.0f;
    float m_planAge = 1e9f;
    std::vector<float> m_planLateral;
    std::vector<float> m_planSpeed;  ///< Speed the line allows at each entry (obstacles, its own bends)
    std::vector<float> m_blockedAt;
    // Scratch of the planner, kept to plan without allocating.
    std::vector<float> m_cellCost, m_cost;
    std::vector<std::int16_t> m_cameFrom;
    std::vector<float> m_clearance;
    std::vector<std::int16_t> m_planCell;
    std::vector<float> m_gap;                         ///< Per station and offset: room beside the nearest obstacle (m)
    std::vector<float> m_touch;                       ///< Per station and offset: how badly the car's side touches one
    std::vector<std::uint8_t> m_rowBusy;              ///< Per station: an obstacle stands there
    std::vector<std::uint8_t> m_busyNear;             ///< Per station: an obstacle within the car's length
    std::vector<std::uint8_t> m_rowTouch;             ///< Per station: the car's side could touch an obstacle there
    std::vector<std::int8_t> m_touchFrom, m_touchTo;  ///< Per station: the offsets where it would touch
    /// Per station: the rows within the car's length (as offsets from the station) where an
    /// obstacle stands, and those where the car's side could touch one.
    struct BodyRows {
        std::int8_t busyU[kBodyRows];
        std::int8_t touchU[kBodyRows];
        std::int8_t busy = 0, touching = 0;
    };
    std::vector<BodyRows> m_bodyRows;
};

}  // namespace game
