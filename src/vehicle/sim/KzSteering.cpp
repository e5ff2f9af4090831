/*
 * Turns the steering input into an angle in degrees for each registered wheel and writes it
 * through that wheel's pointer. Ratios are settled when wheels are added; DoUpdate then scales the
 * full angle by the stored ratio, bends it to Ackermann geometry if enabled, and applies toe last.
 * After a change of ratio reference, RecalculateRelativeSteerRatios must run again, since DoUpdate
 * only reads the stored ratios.
 */
#include "vehicle/sim/KzSteering.h"

#include <algorithm>
#include <cmath>

namespace vehicle {

namespace {
constexpr float Deg2Rad = 0.017453292f;
constexpr float Rad2Deg = 57.29578f;
}  // namespace

void KzSteering::AddWheel(float* wheel, const engine::Vector3& localPosition, SteeringMode steeringMode,
                          float steerRatio) {
    if (steeringMode == SteeringMode::Disabled) return;
    Wheel w;
    w.wheel = wheel;
    w.position = localPosition;
    w.mode = steeringMode;
    w.ratio = steeringMode == SteeringMode::Steerable ? 1.0f : steerRatio;
    m_wheels.push_back(w);
    // The new wheel may be the farthest one, which changes the divisor for all Reference wheels.
    if (steeringMode == SteeringMode::Reference) RecalculateRelativeSteerRatios();
}

void KzSteering::RecalculateRelativeSteerRatios() {
    if (!settings->ratioReference) {
        for (Wheel& w : m_wheels)
            if (w.mode == SteeringMode::Reference) w.ratio = 1.0f;
        return;
    }
    const float z0 = settings->ratioReference->z;
    float dmax = 0.0f;
    for (const Wheel& w : m_wheels)
        if (w.mode == SteeringMode::Reference) dmax = std::max(dmax, std::fabs(w.position.z - z0));
    // Offsets keep their sign: with z0 = 0, wheels at z = 1.5 and −1 get ratios 1 and −0.67.
    for (Wheel& w : m_wheels) {
        if (w.mode != SteeringMode::Reference) continue;
        // Every Reference wheel on the reference line: none of them steers (the ratio is 0/0).
        w.ratio = dmax > 0.0f ? (w.position.z - z0) / dmax : 0.0f;
    }
}

void KzSteering::DoUpdate() {
    const Settings& s = *settings;
    const float a = s.maxSteerAngle * steerInput;
    const bool ackerman = s.ackerman && s.ackermanReference.has_value();
    for (const Wheel& w : m_wheels) {
        float angle;
        if (ackerman) {
            const float rx = s.ackermanReference->x;
            const float rz = s.ackermanReference->z;
            const float dz = w.position.z - rz;
            // The turn centre lies on the reference line at x = rx + dz / t. With rx = 0, dz = 2.5
            // and 30° it is 4.33, so a wheel at x = 0.75 steers 34.9° and one at −0.75 only 26.2°.
            const float t = std::tan(a * w.ratio * Deg2Rad);
            // A wheel on the reference line, or no steering at all: straight ahead (the formula
            // is 0/0 there).
            if (dz == 0.0f || t == 0.0f)
                angle = 0.0f;
            else
                angle = std::atan(dz / (rx + dz / t - w.position.x)) * Rad2Deg;
        } else {
            angle = a * w.ratio;
        }
        SetSteeringAngle(w, angle);
    }
}

void KzSteering::SetSteeringAngle(const Wheel& w, float steerAngle) const {
    if (!w.wheel) return;
    const float toe = settings->toeAngle;
    *w.wheel = w.position.x < 0.0f ? steerAngle + toe : steerAngle - toe;
}

}  // namespace vehicle
