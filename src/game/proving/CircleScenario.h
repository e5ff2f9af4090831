#pragma once
// CircleScenario ("circle"): the car holds 40 km/h with a constant steering input of 0.2 on the
// circle pad for 40 s. Over the last 10 s it reports the mean lateral acceleration (lateralAccel,
// m/s²: speed × yaw rate), the yaw rate (yawRate, rad/s), the circle's radius (radius, m) and
// whether the motion settled (steady: yaw rate within ±3 % and speed within ±0.5 m/s).

#include "game/proving/ProvingScenario.h"

namespace game {

class CircleScenario : public ProvingScenario {
public:
    static constexpr float TargetSpeed = 40.0f / 3.6f;  ///< (m/s)
    static constexpr float SteerInput = 0.2f;           ///< −1..1
    static constexpr float RunTime = 40.0f;             ///< (s)
    static constexpr float MeasureTime = 10.0f;         ///< Last part of the run measured (s)

    std::string_view name() const override { return "circle"; }
    ProvingGround::Pose StartPose() const override { return ProvingGround::CircleStart(); }
    bool Step(ProvingCar& car, float t, float dt) override;
    void Report(std::vector<Figure>& out) const override;
    float timeLimit() const override { return SettleTime + RunTime + 1.0f; }

private:
    int m_samples = 0;
    double m_lateralSum = 0.0;
    double m_yawSum = 0.0;
    double m_speedSum = 0.0;
    float m_yawMin = 1e9f, m_yawMax = -1e9f;
    float m_speedMin = 1e9f, m_speedMax = -1e9f;
};

}  // namespace game
