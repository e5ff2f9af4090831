#pragma once
// SlopeScenario ("slope"): the car is parked facing uphill on the 30 % slope with the handbrake
// pulled and stands there for 10 s. Reports how far it moved (slide, m).

#include "engine/math/Vector3.h"
#include "game/proving/ProvingScenario.h"

namespace game {

class SlopeScenario : public ProvingScenario {
public:
    static constexpr float Grade = 0.3f;      ///< rise / run
    static constexpr float ParkTime = 10.0f;  ///< Measured parking time (s)

    std::string_view name() const override { return "slope"; }
    ProvingGround::Pose StartPose() const override { return ProvingGround::OnSlope(Grade, 15.0f); }
    bool Step(ProvingCar& car, float t, float dt) override;
    void Report(std::vector<Figure>& out) const override;
    float timeLimit() const override { return SettleTime + ParkTime + 1.0f; }

private:
    bool m_started = false;
    engine::Vector3 m_start;
    float m_slide = 0.0f;
};

}  // namespace game
