/*
 * Runs a coin through two states told apart by the sign of m_pickTime: negative while it spins and
 * bobs, 0 or more once picked. Update advances the timers and angle on every call, and Pose turns
 * them into a transform relative to the rest pose that Bind stored.
 */
#include "game/content/CoinSpin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderSystem.h"
#include "game/content/Animator.h"

#include <cmath>

namespace game {

using engine::Quaternion;
using engine::Vector3;

namespace {

Quaternion Yaw(float degrees) {
    const float half = degrees * engine::Mathf::Deg2Rad * 0.5f;
    return {0.0f, std::sin(half), 0.0f, std::cos(half)};
}

}  // namespace

engine::Transform& CoinSpin::moved() const { return m_moved ? *m_moved : gameObject().transform(); }

void CoinSpin::Awake() {
    m_animator = gameObject().GetComponent<Animator>();
    const Vector3 p = gameObject().transform().position();
    // Derives the starting phase from the position, so that neighbouring coins don't bob in step.
    m_phase = std::fmod(std::fabs(p.x * 0.37f + p.z * 0.61f), 6.2831853f);
}

void CoinSpin::Bind() {
    // At the first frame: the picture may be added after this component.
    m_bound = true;
    m_moved = gameObject().transform().Find("CoinMesh");
    engine::Transform& t = moved();
    m_basePosition = t.localPosition();
    m_baseRotation = t.localRotation();
    m_baseScale = t.localScale();
}

void CoinSpin::Update() {
    if (!m_bound) Bind();
    if (!picked() && m_animator && m_animator->GetBool("coinPicked")) m_pickTime = 0.0f;
    if (picked()) {
        // The taken coin runs on real time, so it leaves even while the game is slowed down.
        const float dt = engine::Time::unscaledDeltaTime();
        m_pickTime += dt;
        m_angle = std::fmod(m_angle + 720.0f * dt, 360.0f);
        if (engine::RenderSystem::CurrentDrawsFrames()) Pose();
        if (m_pickTime >= pickDuration) gameObject().SetActive(false);
        return;
    }
    const float dt = engine::Time::deltaTime();
    m_phase = std::fmod(m_phase + dt * 2.2f, 6.2831853f);
    m_angle = std::fmod(m_angle + degreesPerSecond * dt, 360.0f);
    if (engine::RenderSystem::CurrentDrawsFrames()) Pose();
}

void CoinSpin::Pose() {
    // Pose may be called before the first Update. The rest pose must be stored before the picture
    // is moved, or the offsets would add up.
    if (!m_bound) Bind();
    engine::Transform& t = moved();
    Vector3 p = m_basePosition;
    if (picked()) {
        const float k = engine::Mathf::Clamp01(m_pickTime / pickDuration);
        // Eases out: half way through, k = 0.5 gives 0.75 of the rise, 2.25 m of 3, while the
        // scale is down to 0.6.
        p.y += pickRise * (1.0f - (1.0f - k) * (1.0f - k));
        t.SetLocalScale(m_baseScale * (1.0f - 0.8f * k));
    } else {
        p.y += bobHeight * std::sin(m_phase);
    }
    t.SetLocalPosition(p);
    t.SetLocalRotation(m_baseRotation * Yaw(m_angle));
}

}  // namespace game
