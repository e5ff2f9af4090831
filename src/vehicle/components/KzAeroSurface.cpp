/*
 * Finds the rigid body to act on when enabled, then pushes it with drag and downforce in each
 * physics step through two pure force functions.
 */
#include "vehicle/components/KzAeroSurface.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace vehicle {

using engine::Vector3;

Vector3 KzAeroSurface::DragForce(const Vector3& velocity, float coefficient) {
    // Velocity times speed gives the square law without normalising, so zero velocity yields zero
    // force.
    return velocity * (-coefficient * velocity.magnitude());
}

Vector3 KzAeroSurface::Downforce(const Vector3& velocity, const Vector3& up, float coefficient) {
    return up * (-coefficient * velocity.sqrMagnitude());
}

void KzAeroSurface::OnEnable() {
    // Cleared first, because the loop stops at once on a body kept from an earlier enable.
    m_rb = nullptr;
    for (engine::Transform* t = &transform(); t && !m_rb; t = t->parent())
        m_rb = t->gameObject().GetComponent<engine::Rigidbody>();
    if (!m_rb)
        engine::Debug::LogError(gameObject().name() +
                                ": KzAeroSurface needs a Rigidbody on its object or an ancestor; it does nothing.");
}

void KzAeroSurface::FixedUpdate() {
    if (!m_rb) return;
    // Both forces use this one reading of the body's velocity; applied away from the centre of
    // mass, they also turn the body.
    const Vector3 v = m_rb->velocity();
    const Vector3 p = transform().position();
    m_rb->AddForceAtPosition(DragForce(v, dragCoefficient), p);
    m_rb->AddForceAtPosition(Downforce(v, transform().up(), downforceCoefficient), p);
}

}  // namespace vehicle
