#pragma once
// RestScenario ("rest"): the car stands on the flat for 10 s without inputs. Reports how far it
// moved (drift, m), the sum of its tyre loads at the end (loadSum, N) and its weight (weight, N).

#include "engine/math/Vector3.h"
#include "game/proving/ProvingScenario.h"

namespace game {

class RestScenario : public ProvingScenario {
public:
    static constexpr float StandTime = 10.0f;  ///< Measured standing time (s)

    std::string_view name() const override { return "rest"; }
    ProvingGround::Pose StartPose() const override { return ProvingGround::LaneStart(); }
    bool Step(ProvingCar& car, float t, float dt) override;
    void Report(std::vector<Figure>& out) const override;
    float timeLimit() const override { return SettleTime + StandTime + 1.0f; }

private:
    bool m_started = false;
    engine::Vector3 m_start;
    float m_drift = 0.0f;
    float m_loadSum = 0.0f;
    float m_weight = 0.0f;
};

}  // namespace game
