/*
 * Keeps the handbrake fully on from the first step, settling included, and measures the
 * straight-line distance from where the car stood once settled.
 */
#include "game/proving/SlopeScenario.h"

#include "game/proving/ProvingCar.h"

namespace game {

bool SlopeScenario::Step(ProvingCar& car, float t, float /*dt*/) {
    car.Drive(0.0f, 0.0f, 1.0f, 0.0f);
    if (t < SettleTime) return true;
    if (!m_started) {
        m_started = true;
        m_start = car.position();
    }
    m_slide = engine::Vector3::Distance(car.position(), m_start);
    return t < SettleTime + ParkTime;
}

void SlopeScenario::Report(std::vector<Figure>& out) const { out.emplace_back("slide", static_cast<double>(m_slide)); }

}  // namespace game
