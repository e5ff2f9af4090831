/*
 * Runs the jump as a state machine that moves only forward, from Approach through Air and Landing
 * to Done, with at most one phase change per step. Step keeps times, distances and flags in
 * members, and Report copies them out once the run has ended.
 */
#include "game/proving/RampScenario.h"

#include "game/proving/ProvingCar.h"

namespace game {

bool RampScenario::Step(ProvingCar& car, float t, float dt) {
    // Checked first, because comparisons with NaN are false and the phases below could stall
    // without a word.
    if (!car.finite()) {
        m_nan = true;
        return false;
    }
    if (t < SettleTime) {
        car.Drive(0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    const engine::Vector3 p = car.position();
    // The body's origin rides 0.13 m above the flat; well below that means it went through.
    if (p.y < -0.3f) m_belowGround = true;

    switch (m_phase) {
        case Phase::Approach:
            car.Cruise(ApproachSpeed, 0.0f, dt);
            // The ramp-foot test keeps a hop on the flat run-up from counting as the takeoff.
            if (p.z > ProvingGround::RampFootZ && car.groundedWheels() == 0) {
                m_phase = Phase::Air;
                m_takeoffTime = t;
                m_takeoffZ = p.z;
            }
            break;
        case Phase::Air:
            car.Drive(0.0f, 0.0f, 0.0f, 0.0f);
            if (car.groundedWheels() > 0) {
                m_phase = Phase::Landing;
                m_airTime = t - m_takeoffTime;
                m_jumpDistance = p.z - m_takeoffZ;
            }
            break;
        case Phase::Landing:
            car.Drive(0.0f, 0.3f, 0.0f, 0.0f);
            // One step with fewer than four wheels down resets the sum, so the second must be
            // unbroken and a bounce starts it again.
            m_groundedTime = car.groundedWheels() == 4 ? m_groundedTime + dt : 0.0f;
            if (m_groundedTime >= 1.0f && car.up().y > 0.8f && !m_belowGround) m_landed = true;
            m_afterLanding += dt;
            // After 10 s without a stable landing the run ends with m_landed still false.
            if (m_landed || m_afterLanding > 10.0f) m_phase = Phase::Done;
            break;
        case Phase::Done: return false;
    }
    return true;
}

void RampScenario::Report(std::vector<Figure>& out) const {
    out.emplace_back("landed", m_landed && !m_nan);
    out.emplace_back("nan", m_nan);
    out.emplace_back("airTime", static_cast<double>(m_airTime));
    out.emplace_back("jumpDistance", static_cast<double>(m_jumpDistance));
}

}  // namespace game
