#pragma once
// CoinSpin: a coin turning on the spot and bobbing gently. When its Animator's "coinPicked" flag
// is set it flies up, shrinks and is hidden (its object deactivated) after `pickDuration`.
//
// Only the coin's picture moves (its child "CoinMesh", or the coin itself when it has no such
// child): the coin's trigger stays where the coin was placed, so the physics world is not told of
// a moved collider every frame. The picture is posed only on frames that are drawn (a GPU back
// end, or a render system that counts without one); Pose() poses it on demand.

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

namespace game {

class Animator;

class CoinSpin final : public engine::Component {
public:
    float degreesPerSecond = 150.0f;  ///< Spin about the world up axis
    float bobHeight = 0.12f;          ///< Up and down (m)
    float pickDuration = 0.6f;        ///< Seconds of the fly-up once picked (real time)
    float pickRise = 3.0f;            ///< Height it flies up (m)

    bool picked() const { return m_pickTime >= 0.0f; }
    /// What moves: the coin's picture.
    engine::Transform& moved() const;
    /// Puts the picture where the spin, bob or fly-up has it now.
    void Pose();

    void Awake() override;
    void Update() override;

private:
    void Bind();

    bool m_bound = false;
    engine::Transform* m_moved = nullptr;
    Animator* m_animator = nullptr;
    engine::Vector3 m_basePosition;
    engine::Quaternion m_baseRotation;
    engine::Vector3 m_baseScale;
    float m_phase = 0.0f;
    float m_angle = 0.0f;  ///< Spin so far (degrees, 0 … 360)
    float m_pickTime = -1.0f;
};

}  // namespace game
