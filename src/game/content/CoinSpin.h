#pragma once
// CoinSpin: a coin turning on the spot and bobbing gently. When its Animator's "coinPicked" flag
// is set it flies up, shrinks and is hidden (its object deactivated) after `pickDuration`.

#include "engine/core/Component.h"

namespace game {

class Animator;

class CoinSpin final : public engine::Component {
public:
    float degreesPerSecond = 150.0f;  ///< Spin about the world up axis
    float bobHeight = 0.12f;          ///< Up and down (m)
    float pickDuration = 0.6f;        ///< Seconds of the fly-up once picked (real time)
    float pickRise = 3.0f;            ///< Height it flies up (m)

    bool picked() const { return m_pickTime >= 0.0f; }

    void Awake() override;
    void Update() override;

private:
    Animator* m_animator = nullptr;
    float m_baseY = 0.0f;
    float m_phase = 0.0f;
    float m_pickTime = -1.0f;
};

}  // namespace game
