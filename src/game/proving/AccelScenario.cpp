/*
 * Measures a standing start: Step sends zero inputs until SettleTime, then full throttle,
 * gathering figures until it returns false, and Report converts them for output. The figures stay
 * in members that are not reset here, so each run needs a fresh object.
 */
#include "game/proving/AccelScenario.h"

#include "engine/math/Mathf.h"
#include "game/proving/ProvingCar.h"

namespace game {

bool AccelScenario::Step(ProvingCar& car, float t, float /*dt*/) {
    if (t < SettleTime) {
        car.Drive(0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    car.Drive(1.0f, 0.0f, 0.0f, 0.0f);
    const float v = car.forwardSpeed();
    // The negative start value marks "not reached yet", so only the first crossing of 27.8 m/s
    // counts.
    if (m_zeroTo100 < 0.0f && v >= 100.0f / 3.6f) m_zeroTo100 = t - SettleTime;
    m_topSpeed = engine::Mathf::Max(m_topSpeed, v);

    // Count changes up between forward gears; neutral in between (a shift) is skipped.
    const int gear = car.gear();
    if (gear > 0) {
        // Gears 1, 0, 2 count as one shift.
        if (m_lastGear > 0 && gear > m_lastGear) ++m_shifts;
        m_lastGear = gear;
        m_topGear = engine::Mathf::Max(m_topGear, gear);
    }
    return t < SettleTime + RunTime;
}

void AccelScenario::Report(std::vector<Figure>& out) const {
    out.emplace_back("zeroTo100", static_cast<double>(m_zeroTo100));
    out.emplace_back("topSpeed", static_cast<double>(m_topSpeed * 3.6f));
    out.emplace_back("shifts", static_cast<std::int64_t>(m_shifts));
    out.emplace_back("topGear", static_cast<std::int64_t>(m_topGear));
}

}  // namespace game
