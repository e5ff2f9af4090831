#pragma once
// BrakeScenario ("brake"): accelerates along the straight to 100 km/h, then brakes fully until the
// car stands. Reports the distance from the start of braking to the stop (stopDistance, m; −1
// when 100 km/h was never reached), the speed braking began at (brakeSpeed, m/s) and the time it
// took (brakeTime, s).

#include "engine/math/Vector3.h"
#include "game/proving/ProvingScenario.h"

namespace game {

class BrakeScenario : public ProvingScenario {
public:
    static constexpr float BrakeFrom = 100.0f / 3.6f;  ///< Speed at which braking begins (m/s)

    std::string_view name() const override { return "brake"; }
    ProvingGround::Pose StartPose() const override { return ProvingGround::LaneStart(); }
    bool Step(ProvingCar& car, float t, float dt) override;
    void Report(std::vector<Figure>& out) const override;
    float timeLimit() const override { return 60.0f; }

private:
    bool m_braking = false;
    float m_brakeStart = 0.0f;
    engine::Vector3 m_brakePosition;
    float m_brakeSpeed = 0.0f;
    float m_stopDistance = -1.0f;
    float m_brakeTime = 0.0f;
    float m_stillTime = 0.0f;
};

}  // namespace game
