#include "vehicle/components/KzGravity.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace vehicle {

float KzGravity::value = 9.81f;
bool KzGravity::s_awakeInvoked = false;

namespace {
// The world whose gravity the first KzGravity switched off. In the game one world lives as long
// as the process, so this is the class-wide "once per process" flag; a program that makes a new
// world (the tests, the benchmarks) gets the switch once more for it. A new world may reuse the
// old one's address, so a world that has its gravity back counts as new too.
const engine::PhysicsWorld* s_switchedWorld = nullptr;
}  // namespace

void KzGravity::Awake() {
    const engine::PhysicsWorld* world = engine::Physics::world();
    if (s_awakeInvoked && world == s_switchedWorld && engine::Physics::gravity() == engine::Vector3::zero()) return;
    if (!enabled) return;
    engine::Physics::SetGravity(engine::Vector3::zero());
    s_switchedWorld = world;
    s_awakeInvoked = true;
    ConfigureRigidbodies();
}

void KzGravity::ConfigureRigidbodies() {
    for (engine::Rigidbody* rb : engine::FindObjectsOfType<engine::Rigidbody>()) {
        if (rb->useGravity && !rb->isKinematic && !rb->gameObject().GetComponent<KzGravity>())
            rb->gameObject().AddComponent<KzGravity>();
    }
}

void KzGravity::OnEnable() {
    m_rb = gameObject().GetComponent<engine::Rigidbody>();
    if (m_rb) m_rb->useGravity = false;
}

void KzGravity::FixedUpdate() {
    // A body asleep where it rests needs no pull (and the pull would wake it every step); the
    // world wakes it when something touches it or its ground goes.
    if (!m_rb || m_rb->IsSleeping()) return;
    const float pull = engine::Mathf::Max(0.0f, value * g);
    m_rb->AddForce(engine::Vector3::down() * pull, engine::ForceMode::Acceleration);
}

}  // namespace vehicle
