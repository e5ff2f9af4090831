/*
 * Step moves one way through settling, full throttle and full braking, with m_braking as the
 * latch; on the switching step it stores time, position and speed, and the later figures are
 * measured against that record.
 */
#include "game/proving/BrakeScenario.h"

#include "engine/math/Mathf.h"
#include "game/proving/ProvingCar.h"

namespace game {

using engine::Vector3;

bool BrakeScenario::Step(ProvingCar& car, float t, float dt) {
    if (t < SettleTime) {
        car.Drive(0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    const float v = car.forwardSpeed();
    if (!m_braking) {
        if (v < BrakeFrom) {
            car.Drive(1.0f, 0.0f, 0.0f, 0.0f);
            return true;
        }
        m_braking = true;
        m_brakeStart = t;
        m_brakePosition = car.position();
        m_brakeSpeed = v;
    }
    car.Drive(0.0f, 1.0f, 0.0f, 0.0f);
    const Vector3 travelled = car.position() - m_brakePosition;
    // Height is dropped, so body pitch or suspension travel adds nothing to the distance.
    m_stopDistance = Vector3(travelled.x, 0.0f, travelled.z).magnitude();
    m_brakeTime = t - m_brakeStart;
    // Stopped once it has stayed below 5 cm/s for a fifth of a second.
    m_stillTime = car.velocity().magnitude() < 0.05f ? m_stillTime + dt : 0.0f;
    // One faster step restarts the count; at dt = 0.02 about ten slow steps in a row end the run.
    return m_stillTime < 0.2f;
}

void BrakeScenario::Report(std::vector<Figure>& out) const {
    out.emplace_back("stopDistance", static_cast<double>(m_braking ? m_stopDistance : -1.0f));
    out.emplace_back("brakeSpeed", static_cast<double>(m_brakeSpeed));
    out.emplace_back("brakeTime", static_cast<double>(m_brakeTime));
}

}  // namespace game
