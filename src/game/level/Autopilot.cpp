#include "game/level/Autopilot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/content/LevelRoad.h"
#include "game/input/CarInput.h"
#include "game/level/GameManager.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Mathf;
using engine::Vector3;

namespace {

Vector3 Flat(Vector3 v) {
    v.y = 0.0f;
    return v;
}

}  // namespace

// --- the road ------------------------------------------------------------------------------------

void AutopilotRoad::Measure() {
    distances.assign(points.size(), 0.0f);
    for (size_t i = 1; i < points.size(); ++i)
        distances[i] = distances[i - 1] + Vector3::Distance(points[i - 1], points[i]);
    if (widths.size() != points.size()) widths.assign(points.size(), 6.0f);
}

Vector3 AutopilotRoad::PointAt(float d) const {
    if (points.empty()) return Vector3::zero();
    if (d <= 0.0f) return points.front();
    if (d >= length()) return points.back();
    const auto it = std::upper_bound(distances.begin(), distances.end(), d);
    const size_t i = static_cast<size_t>(it - distances.begin());
    const float span = distances[i] - distances[i - 1];
    const float t = span > 1e-6f ? (d - distances[i - 1]) / span : 0.0f;
    return Vector3::LerpUnclamped(points[i - 1], points[i], t);
}

Vector3 AutopilotRoad::DirectionAt(float d) const {
    Vector3 dir = Flat(PointAt(d + 1.0f) - PointAt(d - 1.0f));
    return dir.sqrMagnitude() > 1e-8f ? dir.normalized() : Vector3::forward();
}

float AutopilotRoad::NearestDistance(const Vector3& p, float hint) const {
    if (points.size() < 2) return 0.0f;
    size_t first = 0, last = points.size() - 1;
    if (hint >= 0.0f) {
        // Only around the last known place, so that a road passing close to itself later on does
        // not pull the car ahead.
        first =
            static_cast<size_t>(std::lower_bound(distances.begin(), distances.end(), hint - 20.0f) - distances.begin());
        last =
            static_cast<size_t>(std::lower_bound(distances.begin(), distances.end(), hint + 30.0f) - distances.begin());
        first = first > 0 ? first - 1 : 0;
        last = std::min(last, points.size() - 1);
    }
    float best = 0.0f, bestDist = Mathf::Infinity;
    for (size_t i = first; i < last; ++i) {
        const Vector3 a = points[i], b = points[i + 1];
        const Vector3 ab = b - a;
        const float len2 = ab.sqrMagnitude();
        const float t = len2 > 1e-8f ? Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2) : 0.0f;
        const float dist = (a + ab * t - p).sqrMagnitude();
        if (dist < bestDist) {
            bestDist = dist;
            best = distances[i] + (distances[i + 1] - distances[i]) * t;
        }
    }
    return best;
}

AutopilotRoad AutopilotRoad::FromLevel(const engine::GameObject* level) {
    AutopilotRoad road;
    if (!level) return road;
    if (const auto* levelRoad = level->GetComponent<LevelRoad>()) {
        // The centre line from the start to a little past the finish (so the look-ahead has
        // somewhere to point when the finish comes).
        const float first = levelRoad->startDistance();
        const float last = Mathf::Min(levelRoad->length(), levelRoad->finishDistance() + 30.0f);
        for (const LevelRoad::Point& p : levelRoad->WorldPoints()) {
            if (p.distance < first - 2.0f || p.distance > last) continue;
            road.points.push_back(p.position);
            road.widths.push_back(p.width);
        }
        road.Measure();
        road.finishDistance = levelRoad->finishDistance() - first;
        if (road.valid()) return road;
        road = AutopilotRoad{};
    }
    const engine::Transform* start = level->transform().Find("StartPosition");
    if (!start) return road;
    // The nearest finish trigger of the level.
    const engine::GameObject* finish = nullptr;
    float nearest = Mathf::Infinity;
    for (engine::Collider* c : level->GetComponentsInChildren<engine::Collider>(true)) {
        const engine::GameObject& go = c->gameObject();
        if (!c->isTrigger || !(go.CompareTag("Finish") || go.CompareTag("Win"))) continue;
        const float d = Vector3::Distance(go.transform().position(), start->position());
        if (d < nearest) {
            nearest = d;
            finish = &go;
        }
    }
    if (!finish) return road;
    const Vector3 a = start->position(), b = finish->transform().position();
    const int steps = std::max(2, static_cast<int>(nearest / 2.0f));
    for (int i = 0; i <= steps; ++i) {
        Vector3 p = Vector3::LerpUnclamped(a, b, static_cast<float>(i) / static_cast<float>(steps));
        p.y = a.y;
        road.points.push_back(p);
    }
    road.Measure();
    road.finishDistance = road.length();
    return road;
}

// --- the driver ----------------------------------------------------------------------------------

void Autopilot::Prepare(GameManager& gm) {
    m_prepared = true;
    m_road = AutopilotRoad::FromLevel(gm.level);
    m_body = gm.car ? gm.car->GetComponent<engine::Rigidbody>() : nullptr;
    if (gm.carController && gm.carController->steering) {
        // Steer by the car's own geometry: the distance between its front and rear axles.
        const auto& axles = gm.carController->axles;
        if (axles.size() >= 2 && axles.front().leftWheel && axles.back().leftWheel)
            wheelBase = Mathf::Max(1.0f, Vector3::Distance(axles.front().leftWheel->transform().position(),
                                                           axles.back().leftWheel->transform().position()));
    }
    if (gm.car && m_road.valid()) m_distance = m_road.NearestDistance(gm.car->transform().position());
    m_bestDistance = m_progressMark = m_distance;
}

void Autopilot::SetPedals(GameManager& gm, bool gas, bool brake) {
    if (gas != m_gas) gas ? gm.GasDown() : gm.GasUp();
    if (brake != m_brake) brake ? gm.BrakeDown() : gm.BrakeUp();
    m_gas = gas;
    m_brake = brake;
}

float Autopilot::SpeedLimitAhead(float from, float speed) const {
    constexpr float kBrake = 2.5f;  // deceleration it counts on (m/s²), kept low for loose and downhill roads
    const float horizon = 12.0f + speed * speed / (2.0f * kBrake);
    float limit = cruiseSpeed;
    const float end = Mathf::Min(from + horizon, m_road.length() - 3.0f);
    for (float d = from; d < end; d += 2.0f) {
        // Bend: the sharper of the heading changes over 6 m and over 10 m (an S-bend's halves).
        const float turn6 = Vector3::Angle(m_road.DirectionAt(d - 3.0f), m_road.DirectionAt(d + 3.0f)) * Mathf::Deg2Rad;
        const float turn10 =
            Vector3::Angle(m_road.DirectionAt(d - 5.0f), m_road.DirectionAt(d + 5.0f)) * Mathf::Deg2Rad;
        const float k = Mathf::Max(turn6 / 6.0f, turn10 / 10.0f);
        float v = k > 1e-4f ? std::sqrt(lateralGrip / k) : cruiseSpeed;
        // Crest: the slope falls away over 6 m (the car would leave the ground).
        const Vector3 p0 = m_road.PointAt(d - 3.0f), p1 = m_road.PointAt(d), p2 = m_road.PointAt(d + 3.0f);
        const float slopeIn = (p1.y - p0.y) / 3.0f, slopeOut = (p2.y - p1.y) / 3.0f;
        const float kv = (slopeIn - slopeOut) / 3.0f;
        if (kv > 1e-4f) v = Mathf::Min(v, std::sqrt(crestGrip / kv));
        // Steep descent: take it slowly.
        if (slopeOut < -0.2f) v = Mathf::Min(v, 9.0f);
        // What that allows now, braking on the way.
        const float now = std::sqrt(v * v + 2.0f * kBrake * Mathf::Max(0.0f, d - from - 4.0f));
        limit = Mathf::Min(limit, now);
    }
    return Mathf::Max(limit, 4.0f);
}

bool Autopilot::ObstacleAhead(const engine::GameObject& car, float speed, float side, float& range,
                              bool& movable) const {
    const engine::Transform& t = car.transform();
    const Vector3 forward = Flat(t.forward()).normalized();
    const Vector3 right = Vector3::Cross(Vector3::up(), forward);
    const Vector3 origin = t.position() + Vector3::up() * 0.45f + forward * 2.4f + right * side;
    const float reach = 6.0f + speed * 2.0f;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origin, forward, hit, reach)) return false;
    // Ground rising ahead is road, not an obstacle.
    if (hit.normal.y > 0.6f) return false;
    if (hit.collider && hit.collider->attachedRigidbody() == m_body) return false;
    range = hit.distance;
    movable = hit.collider && hit.collider->attachedRigidbody() != nullptr;
    return true;
}

void Autopilot::Drive(GameManager& gm) {
    if (!m_prepared) Prepare(gm);
    if (!gm.car || !gm.inputScript || !m_road.valid()) return;
    const float dt = engine::Time::deltaTime();
    const engine::Transform& t = gm.car->transform();
    const Vector3 pos = t.position();
    const Vector3 velocity = m_body ? m_body->velocity() : Vector3::zero();
    const Vector3 forward = Flat(t.forward()).normalized();
    const float speed = Vector3::Dot(velocity, forward);

    m_distance = m_road.NearestDistance(pos, m_distance);
    m_bestDistance = Mathf::Max(m_bestDistance, m_distance);

    // Steering: pure pursuit of a point on the centre line ahead.
    const float lookAhead = lookAheadMin + lookAheadPerSpeed * Mathf::Abs(speed);
    // Passing an obstacle: aim beside the centre line for a while.
    m_avoidHold -= dt;
    if (m_avoidHold <= 0.0f) m_avoid = Mathf::MoveTowards(m_avoid, 0.0f, 1.5f * dt);
    const Vector3 roadDir = m_road.DirectionAt(m_distance + lookAhead);
    const Vector3 roadRight = Vector3::Cross(Vector3::up(), roadDir);
    const Vector3 target = m_road.PointAt(m_distance + lookAhead) + roadRight * m_avoid;
    const Vector3 local = t.InverseTransformPoint(target);
    const float d2 = Mathf::Max(1.0f, local.x * local.x + local.z * local.z);
    const float curvature = 2.0f * local.x / d2;
    float maxSteer = 36.0f;
    if (gm.carController && gm.carController->steering)
        maxSteer = Mathf::Max(5.0f, gm.carController->steering->maxSteerAngle);
    float steer = Mathf::Clamp(std::atan(wheelBase * curvature) * Mathf::Rad2Deg / maxSteer, -1.0f, 1.0f);

    // Backing up, once stuck.
    if (m_backUpLeft > 0.0f) {
        m_backUpLeft -= dt;
        if (gm.inputScript->gear == 0) {
            SetPedals(gm, false, true);
            if (gm.inputScript->canReverse) gm.Gear();
        } else {
            SetPedals(gm, m_backUpLeft > 0.0f, false);
        }
        // Backwards the wheel turns the tail: steer the other way, toward the road.
        gm.wheelAngle = -steer * gm.maxAngle;
        gm.deviceSteering = true;
        if (m_backUpLeft <= 0.0f) {
            if (gm.inputScript->gear != 0) gm.Gear();
            m_noProgressTime = 0.0f;
            m_progressMark = m_distance;
        }
        return;
    }
    if (gm.inputScript->gear != 0) gm.Gear();

    // Speed: what the road ahead allows, less when something stands in the way.
    m_targetSpeed = SpeedLimitAhead(m_distance, Mathf::Max(speed, 0.0f));
    float range = 0.0f;
    bool movable = false;
    if (ObstacleAhead(*gm.car, Mathf::Max(speed, 0.0f), 0.0f, range, movable)) {
        // Pass it on the side that is clear, within the road.
        const float half =
            m_road.widths.empty()
                ? 3.5f
                : 0.5f *
                      m_road.widths[std::min(m_road.widths.size() - 1,
                                             static_cast<size_t>(std::upper_bound(m_road.distances.begin(),
                                                                                  m_road.distances.end(), m_distance) -
                                                                 m_road.distances.begin()))];
        const float room = Mathf::Max(0.0f, half - 1.1f);
        float dummy = 0.0f;
        bool dummyMovable = false;
        const bool leftBlocked = ObstacleAhead(*gm.car, Mathf::Max(speed, 0.0f), -2.0f, dummy, dummyMovable);
        const bool rightBlocked = ObstacleAhead(*gm.car, Mathf::Max(speed, 0.0f), 2.0f, dummy, dummyMovable);
        // Static obstacles leave the middle of the road clear: only loose ones are driven round.
        if (movable && room > 0.5f && (!leftBlocked || !rightBlocked)) {
            const float side = !rightBlocked && (leftBlocked || m_avoid >= 0.0f) ? 1.0f : -1.0f;
            m_avoid = side * Mathf::Min(room, 2.4f);
            m_avoidHold = 1.5f;
        }
        m_targetSpeed = Mathf::Min(m_targetSpeed, 3.0f + range * 0.3f);
    }
    // Off the centre line: slow down until it is back (the road may fall away beside it).
    const float offset = Vector3::Distance(Flat(pos), Flat(m_road.PointAt(m_distance)));
    if (offset > 1.5f) m_targetSpeed = Mathf::Min(m_targetSpeed, Mathf::Max(4.0f, 12.0f - 2.5f * offset));
    // Slow down for sharp steering too: the tyres cannot hold full speed at full lock.
    m_targetSpeed = Mathf::Min(m_targetSpeed, cruiseSpeed * (1.0f - 0.6f * Mathf::Abs(steer)) + 2.0f);

    bool gas = speed < m_targetSpeed - 0.3f;
    bool brake = speed > m_targetSpeed + 1.5f;
    if (speed < -0.5f) {  // rolling back (down a hill, or bounced off something): stop first
        gas = false;
        brake = true;
    }
    SetPedals(gm, gas, brake);
    gm.wheelAngle = steer * gm.maxAngle;
    gm.deviceSteering = true;

    // Progress watch: under gas without getting on for a while means stuck.
    if (m_distance > m_progressMark + 1.5f) {
        m_progressMark = m_distance;
        m_noProgressTime = 0.0f;
    } else if (gas) {
        m_noProgressTime += dt;
        if (m_noProgressTime > stuckAfter) {
            m_backUpLeft = backUpTime;
            ++m_backUps;
        }
    }
}

}  // namespace game
