#pragma once
// AccelScenario ("accel"): full throttle from rest along the straight for 60 s, the gearbox
// shifting by itself. Reports the time to 100 km/h (zeroTo100, s; −1 when never reached), the top
// speed (topSpeed, km/h), the number of up-shifts (shifts) and the highest gear (topGear).

#include "game/proving/ProvingScenario.h"

namespace game {

class AccelScenario : public ProvingScenario {
public:
    static constexpr float RunTime = 60.0f;  ///< Full-throttle time (s)

    std::string_view name() const override { return "accel"; }
    ProvingGround::Pose StartPose() const override { return ProvingGround::LaneStart(); }
    bool Step(ProvingCar& car, float t, float dt) override;
    void Report(std::vector<Figure>& out) const override;
    float timeLimit() const override { return SettleTime + RunTime + 1.0f; }

private:
    float m_zeroTo100 = -1.0f;
    float m_topSpeed = 0.0f;  ///< m/s
    int m_shifts = 0;
    int m_lastGear = 0;
    int m_topGear = 0;
};

}  // namespace game
