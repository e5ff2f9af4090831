/*
 * Stores a level's centre line in level coordinates and answers queries in world coordinates.
 * SetRoad fills it first; PointAt then turns a distance into a world point, and NearestDistance
 * turns a world point back into a distance.
 */
#include "game/content/LevelRoad.h"

#include "engine/core/GameObject.h"

namespace game {

using engine::Vector3;

void LevelRoad::SetRoad(std::vector<RoadSample> samples, float startDistance, float finishDistance) {
    m_samples = std::move(samples);
    m_start = startDistance;
    m_finish = finishDistance;
}

LevelRoad::Point LevelRoad::ToWorld(const RoadSample& s) const {
    const engine::Transform& t = gameObject().transform();
    // The slope is dropped before normalising, so forward stays a horizontal unit vector on a
    // hill. Width, bank and distance pass through without the level's scale.
    Vector3 f = t.TransformDirection(s.forward);
    f.y = 0.0f;
    return {t.TransformPoint(s.position), f.normalized(), s.width, s.bank, s.distance};
}

std::vector<LevelRoad::Point> LevelRoad::WorldPoints() const {
    std::vector<Point> out;
    out.reserve(m_samples.size());
    for (const auto& s : m_samples) out.push_back(ToWorld(s));
    return out;
}

LevelRoad::Point LevelRoad::PointAt(float distance) const {
    // Before SetRoad, callers get the level's own position and a width of 0.
    if (m_samples.empty()) return {gameObject().transform().position(), Vector3::forward(), 0, 0, 0};
    return ToWorld(RoadAt(m_samples, distance));
}

float LevelRoad::NearestDistance(const Vector3& worldPoint) const {
    const Vector3 local = gameObject().transform().InverseTransformPoint(worldPoint);
    const int i = NearestSample(m_samples, local.x, local.z);
    if (i < 0) return 0.0f;
    // Refine between the nearest sample and its neighbours by projecting onto the segments.
    float best = m_samples[i].distance, bestD2 = 1e30f;
    // The nearest sample can end one segment and begin the next, so both are tried; at an end of
    // the road only one exists. If that sample is at 20 m and the point projects three quarters
    // into the 18 to 20 m segment, the result is 19.5 m.
    for (int k : {i - 1, i}) {
        if (k < 0 || k + 1 >= static_cast<int>(m_samples.size())) continue;
        const Vector3 a = m_samples[k].position, b = m_samples[k + 1].position;
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        float t = len2 > 0 ? ((local.x - a.x) * dx + (local.z - a.z) * dz) / len2 : 0.0f;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float px = a.x + dx * t - local.x, pz = a.z + dz * t - local.z;
        const float d2 = px * px + pz * pz;
        if (d2 < bestD2) {
            bestD2 = d2;
            best = m_samples[k].distance + t * (m_samples[k + 1].distance - m_samples[k].distance);
        }
    }
    return best;
}

}  // namespace game
