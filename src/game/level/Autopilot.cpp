#include "game/level/Autopilot.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/content/LevelRoad.h"
#include "game/input/CarInput.h"
#include "game/level/GameManager.h"
#include "game/props/Props.h"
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

Vector3 AutopilotRoad::RightAt(float d) const { return Vector3::Cross(Vector3::up(), DirectionAt(d)); }

float AutopilotRoad::WidthAt(float d) const {
    if (widths.empty()) return 6.0f;
    if (d <= 0.0f) return widths.front();
    if (d >= length()) return widths.back();
    const auto it = std::upper_bound(distances.begin(), distances.end(), d);
    const size_t i = static_cast<size_t>(it - distances.begin());
    const float span = distances[i] - distances[i - 1];
    const float t = span > 1e-6f ? (d - distances[i - 1]) / span : 0.0f;
    return widths[i - 1] + (widths[i] - widths[i - 1]) * t;
}

float AutopilotRoad::LateralAt(const Vector3& p, float d) const {
    return Vector3::Dot(Flat(p - PointAt(d)), RightAt(d));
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

namespace {

constexpr float kPlanStep = 0.5f;       // metres between the plan's stations
constexpr int kPlanStations = 96;       // how far it plans (× kPlanStep): braking from cruise to a creep
constexpr float kLateralStep = 0.125f;  // metres between the sideways offsets it considers
constexpr float kLateralRange = 4.0f;   // the largest offset either side (m)
constexpr int kLateralCells = 65;       // 2 × kLateralRange / kLateralStep + 1
constexpr int kMaxCellShift = 2;        // offset cells it may move per station (slope 0.5)
constexpr int kBodyStations = 5;        // stations the car's body reaches ahead of and behind its centre
constexpr float kBlockedCost = 500.0f;  // a station where the car would touch an obstacle
constexpr float kReplanEvery = 0.5f;    // seconds of game time between plans (the car covers at most 8 m)
constexpr float kCreepSpeed = 4.0f;     // through a gap that is not clear (m/s)
constexpr float kNoObstacle = 99.0f;    // clearance where nothing is near (m)

static_assert(2 * kBodyStations + 1 == Autopilot::kBodyRows, "a station's body rows");

float CellLateral(int j) { return -kLateralRange + static_cast<float>(j) * kLateralStep; }

constexpr float kUnreached = 1e30f;  // the cost of a cell the search has not reached

}  // namespace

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
    if (gm.car) {
        // The car's footprint: its body boxes and its wheels, in its own frame.
        const engine::Transform& ct = gm.car->transform();
        float halfW = 0.0f, halfL = 0.0f;
        for (const engine::BoxCollider* box : gm.car->GetComponentsInChildren<engine::BoxCollider>()) {
            if (box->isTrigger) continue;
            const engine::Transform& bt = box->gameObject().transform();
            for (float sx : {-0.5f, 0.5f})
                for (float sz : {-0.5f, 0.5f}) {
                    const Vector3 corner = ct.InverseTransformPoint(
                        bt.TransformPoint(box->center + Vector3{box->size.x * sx, 0.0f, box->size.z * sz}));
                    halfW = Mathf::Max(halfW, Mathf::Abs(corner.x));
                    halfL = Mathf::Max(halfL, Mathf::Abs(corner.z));
                }
        }
        for (const vehicle::KzWheelCollider* w : gm.car->GetComponentsInChildren<vehicle::KzWheelCollider>()) {
            const Vector3 at = ct.InverseTransformPoint(w->transform().position());
            halfW = Mathf::Max(halfW, Mathf::Abs(at.x) + 0.15f);
            halfL = Mathf::Max(halfL, Mathf::Abs(at.z) + w->radius);
        }
        if (halfW > 0.3f) carHalfWidth = halfW;
        if (halfL > 0.5f) carHalfLength = halfL;
    }
    if (gm.car && m_road.valid()) m_distance = m_road.NearestDistance(gm.car->transform().position());
    m_progressMark = m_distance;
    FindObstacles(gm);
    BuildSpeedProfile();
    m_cellCost.assign(static_cast<size_t>(kPlanStations) * kLateralCells, 0.0f);
    m_cost.assign(m_cellCost.size(), 0.0f);
    m_cameFrom.assign(m_cellCost.size(), 0);
    m_planLateral.assign(kPlanStations, 0.0f);
    m_planSpeed.assign(kPlanStations, cruiseSpeed);
    m_clearance.assign(kPlanStations, kNoObstacle);
    m_planCell.assign(kPlanStations, 0);
    const size_t rows = static_cast<size_t>(kPlanStations + 2 * kBodyStations);
    m_gap.assign(rows * kLateralCells, kNoObstacle);
    m_touch.assign(rows * kLateralCells, 0.0f);
    m_rowBusy.assign(rows, 0);
    m_rowTouch.assign(rows, 0);
    m_touchFrom.assign(rows, 0);
    m_touchTo.assign(rows, 0);
    m_busyNear.assign(kPlanStations, 0);
    m_bodyRows.assign(kPlanStations, BodyRows{});
    m_planAge = 1e9f;
}

void Autopilot::FindObstacles(const GameManager& gm) {
    m_obstacles.clear();
    m_coins.clear();
    if (!m_road.valid()) return;
    // What stands on the road: every obstacle of the level ("Accident"), with the footprint of its
    // shape; crates and barrels that can be pushed are followed where they go.
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("Accident")) {
        if (go == gm.car) continue;
        Obstacle o;
        o.object = go;
        bool shaped = false;
        for (const engine::Collider* c : go->GetComponents<engine::Collider>()) {
            if (c->isTrigger) continue;
            if (const auto* box = dynamic_cast<const engine::BoxCollider*>(c)) {
                o.center = box->center;
                o.half = box->size * 0.5f;
            } else if (const auto* ball = dynamic_cast<const engine::SphereCollider*>(c)) {
                o.center = ball->center;
                o.half = Vector3{ball->radius, ball->radius, ball->radius};
                o.round = true;
            } else if (const auto* capsule = dynamic_cast<const engine::CapsuleCollider*>(c)) {
                o.center = capsule->center;
                const float along = Mathf::Max(capsule->radius, capsule->height * 0.5f);
                o.half = Vector3{capsule->direction == 0 ? along : capsule->radius, capsule->radius,
                                 capsule->direction == 2 ? along : capsule->radius};
            } else {
                continue;
            }
            shaped = true;
            break;
        }
        if (!shaped) o.half = Vector3{0.5f, 0.5f, 0.5f};
        o.movable = go->GetComponent<engine::Rigidbody>() != nullptr;
        if (const auto* slider = go->GetComponent<MovableObject>()) {
            // A block that slides to and fro across the road: the whole of its travel is kept
            // clear of, as if it stood everywhere at once.
            o.swept = true;
            o.movable = false;
            o.sweepBase = slider->m_basePos;
            o.sweepDir = slider->direction;
            const bool moving = slider->autoMode != MovableObject::AutoMovement::None;
            o.sweepFrom = moving ? Mathf::Max(slider->min, -slider->autoAmplitude) : slider->position;
            o.sweepTo = moving ? Mathf::Min(slider->max, slider->autoAmplitude) : slider->position;
        }
        Locate(o);
        // Only what stands on or beside the road between the start and the finish.
        if (o.lMax < -kLateralRange - 2.0f || o.lMin > kLateralRange + 2.0f) continue;
        if (o.sMax < -5.0f || o.sMin > m_road.length() + 5.0f) continue;
        m_obstacles.push_back(std::move(o));
    }
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("Coin")) {
        const Vector3 p = go->transform().position();
        const float s = m_road.NearestDistance(p);
        const float l = m_road.LateralAt(p, s);
        if (Mathf::Abs(l) < kLateralRange) m_coins.push_back({go, s, l});
    }
}

void Autopilot::Locate(Obstacle& o) const {
    const engine::GameObject* go = o.object.get();
    if (!go) return;
    const engine::Transform& t = go->transform();
    const Vector3 center = t.TransformPoint(o.center);
    o.station = m_road.NearestDistance(center, o.station);
    if (o.round) {
        // A ball or an upright drum: the same footprint whichever way it is turned.
        const float l = m_road.LateralAt(center, o.station);
        const float r = o.half.x * t.lossyScale().x;
        o.sMin = o.station - r;
        o.sMax = o.station + r;
        o.lMin = l - r;
        o.lMax = l + r;
        return;
    }
    o.sMin = o.lMin = Mathf::Infinity;
    o.sMax = o.lMax = Mathf::NegativeInfinity;
    // A slider's corners at both ends of its travel; anything else's where it stands.
    const int ends = o.swept ? 2 : 1;
    for (int e = 0; e < ends; ++e) {
        const Vector3 shift =
            o.swept ? o.sweepBase + o.sweepDir * (e == 0 ? o.sweepFrom : o.sweepTo) - t.position() : Vector3::zero();
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f}) {
                const Vector3 corner = t.TransformPoint(o.center + Vector3{o.half.x * sx, 0.0f, o.half.z * sz}) + shift;
                const float s = m_road.NearestDistance(corner, o.station);
                const float l = m_road.LateralAt(corner, s);
                o.sMin = Mathf::Min(o.sMin, s);
                o.sMax = Mathf::Max(o.sMax, s);
                o.lMin = Mathf::Min(o.lMin, l);
                o.lMax = Mathf::Max(o.lMax, l);
            }
    }
}

void Autopilot::BuildSpeedProfile() {
    // What the road allows at each of its points: bends, crests and steep descents; then, from the
    // finish back to the start, what braking at brakeDecel leaves of that on the way to them.
    const size_t n = m_road.points.size();
    m_speedLimit.assign(n, cruiseSpeed);
    for (size_t i = 0; i < n; ++i) {
        const float d = m_road.distances[i];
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
        m_speedLimit[i] = Mathf::Clamp(v, 4.0f, cruiseSpeed);
    }
    for (size_t i = n - 1; i-- > 0;) {
        const float gap = m_road.distances[i + 1] - m_road.distances[i];
        m_speedLimit[i] =
            Mathf::Min(m_speedLimit[i], std::sqrt(m_speedLimit[i + 1] * m_speedLimit[i + 1] + 2.0f * brakeDecel * gap));
    }
}

float Autopilot::PlannedLateral(float distance) const {
    if (m_planLateral.empty()) return 0.0f;
    const float k = Mathf::Clamp((distance - m_planFrom) / kPlanStep, 0.0f, static_cast<float>(kPlanStations - 1));
    const int i = Mathf::Min(static_cast<int>(k), kPlanStations - 2);
    return Mathf::LerpUnclamped(m_planLateral[i], m_planLateral[i + 1], k - static_cast<float>(i));
}

void Autopilot::Plan(float lateral) {
    // The line: for each station ahead a sideways offset, chosen by dynamic programming over a
    // grid of offsets. A station costs more the further its offset lies from the middle, a lot
    // where the car's body would touch an obstacle or leave the road, less where it takes a coin;
    // moving sideways costs with the square of the slope. The body is checked along its length,
    // turned by the slope, so it may slip diagonally between two obstacles a few metres apart.
    m_planFrom = m_distance;
    const float soft = 0.8f;  // beyond the hard gap, how much more room it likes to leave (m)
    for (Obstacle& o : m_obstacles)
        if (o.movable && o.object.get()) Locate(o);  // a pushed crate or barrel: where it lies now

    // Rows of the grids: stations -kBodyStations … kPlanStations - 1 + kBodyStations.
    const auto cell = [](int k, int j) { return static_cast<size_t>(k + kBodyStations) * kLateralCells + j; };
    // Only the rows an obstacle stood at last time hold anything.
    for (size_t r = 0; r < m_rowBusy.size(); ++r) {
        if (!m_rowBusy[r]) continue;
        std::fill_n(&m_gap[r * kLateralCells], kLateralCells, kNoObstacle);
        std::fill_n(&m_touch[r * kLateralCells], kLateralCells, 0.0f);
        m_rowBusy[r] = 0;
    }
    // An obstacle counts at the stations within `pad` of it: with the body's stations that is
    // the car's half length, and the pass margin before and after it.
    const float pad = Mathf::Max(0.0f, carHalfLength - kPlanStep * kBodyStations) + 0.1f + passMargin;
    const float firstS = m_planFrom - kPlanStep * kBodyStations;
    const float lastS = m_planFrom + kPlanStep * static_cast<float>(kPlanStations - 1 + kBodyStations);
    for (const Obstacle& o : m_obstacles) {
        if (!o.object.get() || o.sMax + pad < firstS || o.sMin - pad > lastS) continue;
        const int k0 = Mathf::Max(-kBodyStations, Mathf::CeilToInt((o.sMin - pad - m_planFrom) / kPlanStep));
        const int k1 =
            Mathf::Min(kPlanStations - 1 + kBodyStations, Mathf::FloorToInt((o.sMax + pad - m_planFrom) / kPlanStep));
        for (int k = k0; k <= k1; ++k) {
            m_rowBusy[static_cast<size_t>(k + kBodyStations)] = 1;
            for (int j = 0; j < kLateralCells; ++j) {
                const float l = CellLateral(j);
                // Room between the car's side at this offset and the obstacle (negative: touching).
                const float gap = Mathf::Max(o.lMin - l, l - o.lMax) - carHalfWidth;
                float& g = m_gap[cell(k, j)];
                g = Mathf::Min(g, gap);
                if (gap < sideClearance * 0.5f) {
                    // Touching: a loose crate may be pushed aside if it must; a fixed one never.
                    const float depth = sideClearance * 0.5f - gap;
                    float& t = m_touch[cell(k, j)];
                    t = Mathf::Max(t, o.movable ? 1.0f + 3.0f * depth : 6.0f + 3.0f * depth);
                }
            }
        }
    }

    // Which rows the car's body reaches from each station that have an obstacle, and of those
    // which the car could touch somewhere: the searches below look at these rows only.
    // A row's touching offsets: m_touchFrom … m_touchTo (none when From > To).
    std::vector<std::uint8_t>& rowTouch = m_rowTouch;
    for (size_t r = 0; r < m_rowBusy.size(); ++r) {
        int from = kLateralCells, to = -1;
        if (m_rowBusy[r]) {
            const float* t = &m_touch[r * kLateralCells];
            for (int j = 0; j < kLateralCells; ++j)
                if (t[j] > 0.0f) {
                    from = Mathf::Min(from, j);
                    to = j;
                }
        }
        m_touchFrom[r] = static_cast<std::int8_t>(from);
        m_touchTo[r] = static_cast<std::int8_t>(to);
        rowTouch[r] = from <= to ? 1 : 0;
    }
    bool anyBusy = false;
    for (int k = 0; k < kPlanStations; ++k) {
        BodyRows& rows = m_bodyRows[static_cast<size_t>(k)];
        rows.busy = rows.touching = 0;
        for (int u = -kBodyStations; u <= kBodyStations; ++u) {
            const size_t r = static_cast<size_t>(k + u + kBodyStations);
            if (m_rowBusy[r]) rows.busyU[rows.busy++] = static_cast<std::int8_t>(u);
            if (rowTouch[r]) rows.touchU[rows.touching++] = static_cast<std::int8_t>(u);
        }
        m_busyNear[static_cast<size_t>(k)] = rows.busy > 0 ? 1 : 0;
        anyBusy = anyBusy || rows.busy > 0;
    }
    if (!anyBusy) {
        // Open road: back to the middle over 15 m (the coins lie near it) at the road's own speed.
        for (int k = 0; k < kPlanStations; ++k) {
            const float along = static_cast<float>(k) * kPlanStep;
            m_planLateral[static_cast<size_t>(k)] = lateral * Mathf::Max(0.0f, 1.0f - along / 15.0f);
            m_clearance[static_cast<size_t>(k)] = kNoObstacle;
            m_planSpeed[static_cast<size_t>(k)] = cruiseSpeed;
        }
        m_planAge = 0.0f;
        return;
    }

    // What each station costs at each offset: the middle, the road edge, room left beside
    // obstacles, coins.
    for (int k = 0; k < kPlanStations; ++k) {
        const float s = m_planFrom + static_cast<float>(k) * kPlanStep;
        const float limit = Mathf::Max(0.0f, m_road.WidthAt(s) * 0.5f - edgeMargin);
        float* row = &m_cellCost[static_cast<size_t>(k) * kLateralCells];
        for (int j = 0; j < kLateralCells; ++j) {
            const float l = CellLateral(j);
            float c = 0.08f * l * l;
            const float out = Mathf::Abs(l) - limit;
            if (out > 0.0f) c += 30.0f + 40.0f * out;
            // Room beside an obstacle within a car's length of here.
            float room = kNoObstacle;
            const BodyRows& rows = m_bodyRows[static_cast<size_t>(k)];
            for (int b = 0; b < rows.busy; ++b) room = Mathf::Min(room, m_gap[cell(k + rows.busyU[b], j)]);
            if (room < sideClearance + soft) {
                const float short_ = sideClearance + soft - Mathf::Max(room, 0.0f);
                c += 2.0f * short_ * short_;
            }
            row[j] = c;
        }
    }
    const float planEnd = m_planFrom + kPlanStep * static_cast<float>(kPlanStations - 1);
    for (const Coin& c : m_coins) {
        const engine::GameObject* go = c.object.get();
        if (!go || !go->CompareTag("Coin") || c.station < m_planFrom || c.station > planEnd) continue;
        const int k = Mathf::RoundToInt((c.station - m_planFrom) / kPlanStep);
        float* row = &m_cellCost[static_cast<size_t>(k) * kLateralCells];
        for (int j = 0; j < kLateralCells; ++j)
            if (Mathf::Abs(CellLateral(j) - c.lateral) < 1.2f) row[j] -= 0.8f;
    }

    // The body at station k, offset cell j, coming in with a shift of dj cells per station: the
    // worst touch along its length (its axis runs dj cells sideways per station). Rows where it
    // touches nothing add nothing.
    const auto touch = [&](int k, int j, int dj) {
        float worst = 0.0f;
        const BodyRows& rows = m_bodyRows[static_cast<size_t>(k)];
        for (int b = 0; b < rows.touching; ++b) {
            const int u = rows.touchU[b];
            const int ju = Mathf::Clamp(j + dj * u, 0, kLateralCells - 1);
            worst = Mathf::Max(worst, m_touch[cell(k + u, ju)]);
        }
        return worst;
    };
    const auto busyNear = [&](int k) { return m_busyNear[static_cast<size_t>(k)] != 0; };

    // Forward pass from the car's own offset.
    const int start = Mathf::Clamp(Mathf::RoundToInt((lateral + kLateralRange) / kLateralStep), 0, kLateralCells - 1);
    float slopeCost[2 * kMaxCellShift + 1];
    for (int dj = -kMaxCellShift; dj <= kMaxCellShift; ++dj) {
        const float slope = static_cast<float>(dj) * kLateralStep / kPlanStep;
        slopeCost[dj + kMaxCellShift] = 3.0f * slope * slope;
    }
    for (int j = 0; j < kLateralCells; ++j) m_cost[j] = j == start ? 0.0f : kUnreached;
    // Station by station, each shift dj in turn over all the offsets (the first cheapest way in
    // wins a tie, as the shifts are taken from the left).
    float touchBy[2 * kMaxCellShift + 1][kLateralCells];
    for (int k = 1; k < kPlanStations; ++k) {
        const float* prev = &m_cost[static_cast<size_t>(k - 1) * kLateralCells];
        float* cur = &m_cost[static_cast<size_t>(k) * kLateralCells];
        const float* cellCost = &m_cellCost[static_cast<size_t>(k) * kLateralCells];
        std::int16_t* from = &m_cameFrom[static_cast<size_t>(k) * kLateralCells];
        const bool busy = m_bodyRows[static_cast<size_t>(k)].touching > 0;
        if (busy) {
            // touch(k, j, dj) for every j and dj, from the touching cells of each row only: the
            // offsets j whose body axis (clamped to the grid) meets them.
            std::fill_n(&touchBy[0][0], (2 * kMaxCellShift + 1) * kLateralCells, 0.0f);
            const BodyRows& rows = m_bodyRows[static_cast<size_t>(k)];
            for (int b = 0; b < rows.touching; ++b) {
                const int u = rows.touchU[b];
                const size_t r = static_cast<size_t>(k + u + kBodyStations);
                const int lo = m_touchFrom[r], hi = m_touchTo[r];
                const float* t = &m_touch[r * kLateralCells];
                for (int dj = -kMaxCellShift; dj <= kMaxCellShift; ++dj) {
                    const int shift = dj * u;
                    const int jFrom = lo == 0 ? 0 : Mathf::Max(0, lo - shift);
                    const int jTo =
                        hi == kLateralCells - 1 ? kLateralCells - 1 : Mathf::Min(kLateralCells - 1, hi - shift);
                    float* out = touchBy[dj + kMaxCellShift];
                    for (int j = jFrom; j <= jTo; ++j)
                        out[j] = Mathf::Max(out[j], t[Mathf::Clamp(j + shift, 0, kLateralCells - 1)]);
                }
            }
        }
        for (int j = 0; j < kLateralCells; ++j) {
            cur[j] = kUnreached;
            from[j] = static_cast<std::int16_t>(j);
        }
        // Cells further than kMaxCellShift a station from the start stay out of reach.
        const int reachLo = Mathf::Max(0, start - kMaxCellShift * k);
        const int reachHi = Mathf::Min(kLateralCells - 1, start + kMaxCellShift * k);
        for (int dj = -kMaxCellShift; dj <= kMaxCellShift; ++dj) {
            const int jLo = Mathf::Max(reachLo, dj), jHi = Mathf::Min(reachHi, kLateralCells - 1 + dj);
            const float slope = slopeCost[dj + kMaxCellShift];
            const float* t = touchBy[dj + kMaxCellShift];
            // An unreached cell (kUnreached) stays out of reach: nothing it adds comes under that.
            if (busy) {
                for (int j = jLo; j <= jHi; ++j) {
                    float c = prev[j - dj] + slope;
                    c += kBlockedCost * t[j];
                    if (c < cur[j]) {
                        cur[j] = c;
                        from[j] = static_cast<std::int16_t>(j - dj);
                    }
                }
            } else {
                for (int j = jLo; j <= jHi; ++j) {
                    const float c = prev[j - dj] + slope;
                    if (c < cur[j]) {
                        cur[j] = c;
                        from[j] = static_cast<std::int16_t>(j - dj);
                    }
                }
            }
        }
        for (int j = 0; j < kLateralCells; ++j) cur[j] += cellCost[j];
    }
    // Back from the cheapest end.
    const float* last = &m_cost[static_cast<size_t>(kPlanStations - 1) * kLateralCells];
    int j = static_cast<int>(std::min_element(last, last + kLateralCells) - last);
    std::fill(m_planCell.begin(), m_planCell.end(), 0);
    for (int k = kPlanStations - 1; k >= 0; --k) {
        m_planCell[static_cast<size_t>(k)] = static_cast<std::int16_t>(j);
        m_planLateral[static_cast<size_t>(k)] = CellLateral(j);
        if (k > 0) j = m_cameFrom[static_cast<size_t>(k) * kLateralCells + j];
    }

    // Room along the line, and the speed it allows: slow beside obstacles, slower the closer it
    // passes, a creep where it has to push through, and its own bends.
    for (int k = 0; k < kPlanStations; ++k) {
        const int jk = m_planCell[static_cast<size_t>(k)];
        const int dj = k > 0 ? jk - m_planCell[static_cast<size_t>(k - 1)] : 0;
        float room = kNoObstacle;
        bool touching = false;
        if (busyNear(k)) {
            const BodyRows& rows = m_bodyRows[static_cast<size_t>(k)];
            for (int b = 0; b < rows.busy; ++b) {
                const int u = rows.busyU[b];
                const int ju = Mathf::Clamp(jk + dj * u, 0, kLateralCells - 1);
                room = Mathf::Min(room, m_gap[cell(k + u, ju)]);
            }
            touching = touch(k, jk, dj) > 0.0f && room < 0.0f;
        }
        m_clearance[static_cast<size_t>(k)] = Mathf::Max(0.0f, room);
        float v = cruiseSpeed;
        if (touching) {
            v = kCreepSpeed;
            const float s = m_planFrom + static_cast<float>(k) * kPlanStep;
            if (k * kPlanStep < 20.0f && (m_blockedAt.empty() || s > m_blockedAt.back() + 15.0f))
                m_blockedAt.push_back(s);
        } else if (room < 1.5f) {
            v = 5.0f + 7.0f * Mathf::Max(room, 0.0f);
        }
        constexpr int n = 8;  // ±4 m: the grid's steps do not count as bends
        if (k >= n && k < kPlanStations - n) {
            // The line's own bend.
            const float bend =
                Mathf::Abs(m_planLateral[static_cast<size_t>(k + n)] - 2.0f * m_planLateral[static_cast<size_t>(k)] +
                           m_planLateral[static_cast<size_t>(k - n)]) /
                (n * n * kPlanStep * kPlanStep);
            if (bend > 1e-3f) v = Mathf::Min(v, Mathf::Max(3.0f, std::sqrt(lateralGrip / bend)));
        }
        m_planSpeed[static_cast<size_t>(k)] = v;
    }
    m_planAge = 0.0f;
}

float Autopilot::SpeedAhead(float speed) const {
    (void)speed;
    // The road's own limit: the profile a little ahead (where the car's front is), and the
    // plan's: what braking leaves of each station's speed by the time the car gets there.
    float limit = cruiseSpeed;
    if (!m_speedLimit.empty()) {
        const size_t i = static_cast<size_t>(
            std::upper_bound(m_road.distances.begin(), m_road.distances.end(), m_distance) - m_road.distances.begin());
        const size_t last = m_speedLimit.size() - 1;
        for (size_t k = i > 0 ? i - 1 : 0; k <= last && m_road.distances[k] <= m_distance + 4.0f; ++k)
            limit = Mathf::Min(limit, m_speedLimit[k]);
        const size_t ahead = std::min(
            last,
            static_cast<size_t>(std::upper_bound(m_road.distances.begin(), m_road.distances.end(), m_distance + 4.0f) -
                                m_road.distances.begin()));
        limit = Mathf::Min(limit, m_speedLimit[ahead]);
    }
    // Only the stations slower than cruising can bring the limit down (it starts at cruising):
    // braking room only adds to a station's speed, so a station at or above cruising stays there.
    const bool fastStationsKeep = brakeDecel >= 0.0f;
    for (int k = 0; k < kPlanStations; ++k) {
        const float v = m_planSpeed[k];
        if (v >= cruiseSpeed && fastStationsKeep) continue;
        const float d = m_planFrom + static_cast<float>(k) * kPlanStep - m_distance;
        if (d < -carHalfLength) continue;
        limit = Mathf::Min(limit, std::sqrt(v * v + 2.0f * brakeDecel * Mathf::Max(0.0f, d - 2.0f)));
    }
    return limit;
}

void Autopilot::SetPedals(GameManager& gm, bool gas, bool brake) {
    if (gas != m_gas) gas ? gm.GasDown() : gm.GasUp();
    if (brake != m_brake) brake ? gm.BrakeDown() : gm.BrakeUp();
    m_gas = gas;
    m_brake = brake;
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
    const float lateral = m_road.LateralAt(pos, m_distance);
    m_planAge += dt;
    if (m_planAge >= kReplanEvery || m_distance > m_planFrom + kPlanStep * kPlanStations * 0.5f) Plan(lateral);

    // Steering: pure pursuit of a point of the planned line ahead.
    // With long frames (a busy machine: under 30 a second) it looks further, as the wheel stays
    // as set until the next frame.
    const float lookAhead =
        lookAheadMin + (lookAheadPerSpeed + 2.0f * Mathf::Max(0.0f, dt - 0.034f)) * Mathf::Abs(speed);
    const float aim = m_distance + lookAhead;
    const Vector3 target = m_road.PointAt(aim) + m_road.RightAt(aim) * PlannedLateral(aim);
    const Vector3 local = t.InverseTransformPoint(target);
    const float d2 = Mathf::Max(1.0f, local.x * local.x + local.z * local.z);
    const float curvature = 2.0f * local.x / d2;
    float maxSteer = 36.0f;
    if (gm.carController && gm.carController->steering)
        maxSteer = Mathf::Max(5.0f, gm.carController->steering->maxSteerAngle);
    const float steer = Mathf::Clamp(std::atan(wheelBase * curvature) * Mathf::Rad2Deg / maxSteer, -1.0f, 1.0f);

    // Backing up, once stuck.
    if (m_backUpLeft > 0.0f) {
        m_backUpLeft -= dt;
        if (gm.inputScript->gear == 0) {
            SetPedals(gm, false, true);
            if (gm.inputScript->canReverse) gm.Gear();
        } else {
            SetPedals(gm, m_backUpLeft > 0.0f, false);
        }
        // Backwards the wheel turns the tail: steer the other way, toward the line.
        gm.wheelAngle = -steer * gm.maxAngle;
        gm.deviceSteering = true;
        if (m_backUpLeft <= 0.0f) {
            if (gm.inputScript->gear != 0) gm.Gear();
            m_noProgressTime = 0.0f;
            m_progressMark = m_distance;
            m_planAge = 1e9f;
        }
        return;
    }
    if (gm.inputScript->gear != 0) gm.Gear();

    // Speed: what the road and the line ahead allow.
    m_targetSpeed = SpeedAhead(Mathf::Max(speed, 0.0f));
    // Off the line: slow down until it is back (the road may fall away beside it).
    const float offset = Mathf::Abs(lateral - PlannedLateral(m_distance));
    if (offset > 1.2f) m_targetSpeed = Mathf::Min(m_targetSpeed, Mathf::Max(4.0f, 12.0f - 2.5f * offset));
    // Slow down for sharp steering too: the tyres cannot hold full speed at full lock.
    m_targetSpeed = Mathf::Min(m_targetSpeed, cruiseSpeed * (1.0f - 0.6f * Mathf::Abs(steer)) + 2.0f);

    bool gas = speed < m_targetSpeed - 0.3f;
    bool brake = speed > m_targetSpeed + 1.0f;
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
