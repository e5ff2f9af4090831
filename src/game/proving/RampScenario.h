#pragma once
// RampScenario ("ramp"): the car runs up to 18 m/s toward the jump ramp, leaves it, flies and
// lands on the flat beyond, then brakes. Reports whether it landed (landed: airborne over the
// ramp, then all four wheels on the ground for a second, upright and never below the ground),
// whether any value of the car went NaN or infinite (nan), the time in the air (airTime, s) and
// the jump's length (jumpDistance, m).

#include "game/proving/ProvingScenario.h"

namespace game {

class RampScenario : public ProvingScenario {
public:
    static constexpr float ApproachSpeed = 18.0f;  ///< (m/s)

    std::string_view name() const override { return "ramp"; }
    ProvingGround::Pose StartPose() const override { return ProvingGround::RampApproach(); }
    bool Step(ProvingCar& car, float t, float dt) override;
    void Report(std::vector<Figure>& out) const override;
    float timeLimit() const override { return 40.0f; }

private:
    enum class Phase { Approach, Air, Landing, Done };
    Phase m_phase = Phase::Approach;
    bool m_nan = false;
    bool m_belowGround = false;
    bool m_landed = false;
    float m_takeoffTime = 0.0f, m_takeoffZ = 0.0f;
    float m_airTime = 0.0f, m_jumpDistance = 0.0f;
    float m_groundedTime = 0.0f;
    float m_afterLanding = 0.0f;
};

}  // namespace game
