/*
 * Holds the car without inputs and overwrites its figures on each measured step, so Report gives
 * the values of the last one.
 */
#include "game/proving/RestScenario.h"

#include "game/proving/ProvingCar.h"

namespace game {

bool RestScenario::Step(ProvingCar& car, float t, float /*dt*/) {
    car.Drive(0.0f, 0.0f, 0.0f, 0.0f);
    if (t < SettleTime) return true;
    // The reference position is taken after SettleTime, so the suspension's first sag does not
    // count as drift.
    if (!m_started) {
        m_started = true;
        m_start = car.position();
    }
    m_drift = engine::Vector3::Distance(car.position(), m_start);
    m_loadSum = car.loadSum();
    m_weight = car.weight();
    return t < SettleTime + StandTime;
}

void RestScenario::Report(std::vector<Figure>& out) const {
    out.emplace_back("drift", static_cast<double>(m_drift));
    out.emplace_back("loadSum", static_cast<double>(m_loadSum));
    out.emplace_back("weight", static_cast<double>(m_weight));
}

}  // namespace game
