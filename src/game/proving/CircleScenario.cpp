/*
 * Step holds the cruise for the whole run and, in the closing window, gathers sums and extremes
 * that Report turns into means and a steadiness verdict. Report may be called with no samples.
 */
#include "game/proving/CircleScenario.h"

#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "game/proving/ProvingCar.h"

#include <cmath>

namespace game {

using engine::Mathf;
using engine::Vector3;

bool CircleScenario::Step(ProvingCar& car, float t, float dt) {
    if (t < SettleTime) {
        car.Drive(0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    car.Cruise(TargetSpeed, SteerInput, dt);
    if (t >= SettleTime + RunTime - MeasureTime) {
        const Vector3 v = car.velocity();
        const float speed = Vector3(v.x, 0.0f, v.z).magnitude();
        const float yaw = std::fabs(car.body().angularVelocity().y);
        // In a steady circle v²/r equals speed × yaw rate, so no radius is needed here; fabs makes
        // left and right turns count alike.
        m_lateralSum += speed * yaw;
        m_yawSum += yaw;
        m_speedSum += speed;
        m_yawMin = Mathf::Min(m_yawMin, yaw);
        m_yawMax = Mathf::Max(m_yawMax, yaw);
        m_speedMin = Mathf::Min(m_speedMin, speed);
        m_speedMax = Mathf::Max(m_speedMax, speed);
        ++m_samples;
    }
    return t < SettleTime + RunTime;
}

void CircleScenario::Report(std::vector<Figure>& out) const {
    // A divisor of 1 keeps an unmeasured run at zeros instead of dividing by zero.
    const double n = m_samples > 0 ? m_samples : 1;
    const double yaw = m_yawSum / n;
    const double speed = m_speedSum / n;
    // Full spread against the mean: at 0.5 rad/s, max minus min may reach 0.03, which is ±3 %.
    const bool steady = m_samples > 0 && yaw > 1e-3 && (m_yawMax - m_yawMin) <= 0.06 * yaw &&
                        std::fabs(m_speedMax - TargetSpeed) <= 0.5f && std::fabs(m_speedMin - TargetSpeed) <= 0.5f;
    out.emplace_back("lateralAccel", m_lateralSum / n);
    out.emplace_back("yawRate", yaw);
    out.emplace_back("radius", yaw > 1e-6 ? speed / yaw : 0.0);
    out.emplace_back("steady", steady);
}

}  // namespace game
