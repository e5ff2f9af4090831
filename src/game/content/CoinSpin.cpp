#include "game/content/CoinSpin.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/content/Animator.h"

#include <cmath>

namespace game {

using engine::Vector3;

void CoinSpin::Awake() {
    m_animator = gameObject().GetComponent<Animator>();
    m_baseY = gameObject().transform().localPosition().y;
    const Vector3 p = gameObject().transform().position();
    m_phase = std::fmod(std::fabs(p.x * 0.37f + p.z * 0.61f), 6.2831853f);
}

void CoinSpin::Update() {
    engine::Transform& t = gameObject().transform();
    if (!picked() && m_animator && m_animator->GetBool("coinPicked")) m_pickTime = 0.0f;
    if (picked()) {
        // The taken coin runs on real time, so it leaves even while the game is slowed down.
        m_pickTime += engine::Time::unscaledDeltaTime();
        const float k = engine::Mathf::Clamp01(m_pickTime / pickDuration);
        Vector3 p = t.localPosition();
        p.y = m_baseY + pickRise * (1.0f - (1.0f - k) * (1.0f - k));
        t.SetLocalPosition(p);
        t.SetLocalScale(Vector3::one() * (1.0f - 0.8f * k));
        t.SetLocalRotation(t.localRotation() *
                           engine::Quaternion::Euler(0, 720.0f * engine::Time::unscaledDeltaTime(), 0));
        if (k >= 1.0f) gameObject().SetActive(false);
        return;
    }
    m_phase += engine::Time::deltaTime() * 2.2f;
    Vector3 p = t.localPosition();
    p.y = m_baseY + bobHeight * std::sin(m_phase);
    t.SetLocalPosition(p);
    t.SetLocalRotation(t.localRotation() *
                       engine::Quaternion::Euler(0, degreesPerSecond * engine::Time::deltaTime(), 0));
}

}  // namespace game
