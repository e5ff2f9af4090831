#include "vehicle/components/KzWheelCollider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/core/Debug.h"
#include "engine/physics/Physics.h"
#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <cstring>

namespace vehicle {

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

void KzWheelCollider::OnEnable() {
    m_transform = &transform();
    SetupWheelCollider();
    m_isCaliperChildOfSuspension =
        caliperTransform && suspensionTransform && caliperTransform->IsChildOf(*suspensionTransform);
    m_isWheelChildOfSuspension =
        wheelTransform && suspensionTransform && wheelTransform->IsChildOf(*suspensionTransform);
    m_isWheelChildOfCaliper = wheelTransform && caliperTransform && wheelTransform->IsChildOf(*caliperTransform);
}

void KzWheelCollider::OnInitialize() {
    if (!m_transform) m_transform = &transform();
    SetupWheelCollider();
    if (wheelTransform) m_angularPosition = wheelTransform->localEulerAngles().x * Mathf::Deg2Rad;
}

engine::WheelCollider* KzWheelCollider::GetWheelCollider() {
    if (!m_wheelCollider) {
        m_wheelCollider = gameObject().GetComponent<engine::WheelCollider>();
        if (!m_wheelCollider) m_wheelCollider = gameObject().AddComponent<engine::WheelCollider>();
    }
    return m_wheelCollider;
}

engine::WheelCollider* KzWheelCollider::SetupWheelCollider() {
    engine::WheelCollider* wc = GetWheelCollider();
    // The suspension collider must produce no tyre forces of its own.
    wc->forwardFriction.stiffness = 0.0f;
    wc->sidewaysFriction.stiffness = 0.0f;
    wc->motorTorque = 0.0f;
    wc->brakeTorque = 0.0f;
    wc->wheelDampingRate = 1e-4f;
    wc->ConfigureVehicleSubsteps(1000.0f, 1, 1);
    wc->forceAppPointDistance = 0.0f;
    UpdateWheelColliderValues(*wc);
    return wc;
}

namespace {
/// Writes only a changed value (bit for bit): the collider's lines stay clean in the cache from
/// step to step.
template <typename T>
void Put(T& to, const T& value) {
    if (std::memcmp(&to, &value, sizeof(T)) != 0) to = value;
}
}  // namespace

void KzWheelCollider::UpdateWheelColliderValues(engine::WheelCollider& wheelCol) const {
    Put(wheelCol.center, center + Vector3::up() * (suspensionDistance * (1.0f - suspensionAnchor)));
    Put(wheelCol.suspensionDistance, suspensionDistance);
    Put(wheelCol.mass, mass);
    Put(wheelCol.radius, radius);
    Put(wheelCol.suspensionSpring.spring, springRate);
    Put(wheelCol.suspensionSpring.damper, damperRate);
    Put(wheelCol.suspensionSpring.targetPosition, 0.0f);
}

void KzWheelCollider::OnFixedUpdate() {
    // A wheel on an inactive object may take the values too: its suspension collider is off
    // then, and takes them again when it comes back on.
    if (!enabled() || !m_wheelCollider) return;
    UpdateWheelColliderValues(*m_wheelCollider);
}

void KzWheelCollider::Prefetch(bool forStep) const {
    // Only pointers held here: following one (a transform's parent) would wait for its load.
    engine::PrefetchObject(m_transform);
    if (m_wheelCollider) m_wheelCollider->Prefetch();
    if (forStep) return;
    engine::PrefetchObject(&gameObject());
    engine::PrefetchObject(wheelTransform);
    engine::PrefetchObject(caliperTransform);
    engine::PrefetchObject(suspensionTransform);
}

bool KzWheelCollider::GetGroundHit(engine::WheelHit& hit) const {
    return m_wheelCollider && m_wheelCollider->GetGroundHit(hit);
}

bool KzWheelCollider::GetContactPoint(engine::WheelHit& hit) const {
    // The suspension collider's own ray of the coming step, from the present pose: the step's
    // spring uses the same one, so the refinement costs no second cast.
    engine::RaycastHit ray;
    if (!m_wheelCollider || !m_wheelCollider->CastGroundRay(ray)) return false;
    hit.point = ray.point;
    hit.normal = ray.normal;
    return true;
}

float KzWheelCollider::GetContactDepth(const Vector3& contactPoint) const {
    const float y = stepTransform().InverseTransformPoint(contactPoint).y;
    return y + radius + suspensionDistance * suspensionAnchor;
}

float KzWheelCollider::steerAngle() const { return m_wheelCollider ? m_wheelCollider->steerAngle : 0.0f; }

void KzWheelCollider::SetSteerAngle(float degrees) {
    if (m_wheelCollider) m_wheelCollider->steerAngle = degrees;
}

float KzWheelCollider::suspensionForceOffset() const {
    return m_wheelCollider ? m_wheelCollider->forceAppPointDistance : 0.0f;
}

void KzWheelCollider::SetSuspensionForceOffset(float distance) {
    if (m_wheelCollider) m_wheelCollider->forceAppPointDistance = distance;
}

Vector3 KzWheelCollider::origin() const {
    const Vector3 local = m_wheelCollider ? m_wheelCollider->center
                                          : center + Vector3::up() * (suspensionDistance * (1.0f - suspensionAnchor));
    return transform().TransformPoint(local);
}

Vector3 KzWheelCollider::direction() const { return -transform().up(); }

namespace {
// To 3 decimals, halves to even (the default rounding mode).
float Round3(float v) { return std::nearbyint(v * 1000.0f) / 1000.0f; }
}  // namespace

void KzWheelCollider::AdjustToWheelMesh() {
    if (!wheelTransform) {
        engine::Debug::LogError("A Wheel transform is required");
        return;
    }
    const Vector3 p = wheelTransform->position();
    transform().SetPositionAndRotation(Vector3(Round3(p.x), Round3(p.y), Round3(p.z)), wheelTransform->rotation());

    bool found = false;
    engine::Bounds bounds;
    for (engine::MeshRenderer* r : wheelTransform->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (!r->mesh) continue;
        const engine::Bounds& b = r->mesh->bounds();
        if (!found) {
            bounds = b;
            found = true;
        } else {
            bounds.Encapsulate(b.min());
            bounds.Encapsulate(b.max());
        }
    }
    if (!found) {
        engine::Debug::LogWarning(
            "Couldn't calculate radius. There are no meshes in the Wheel transform or its children");
        return;
    }
    if (std::fabs(bounds.extents.y - bounds.extents.z) > 0.05f)
        engine::Debug::LogWarning(
            "The Wheel mesh might not be correct. The calculated radius is different along z and y axis.");
    radius = std::floor(bounds.extents.y * 100.0f) / 100.0f;
    const float side = transform().localPosition().x > 0.0f ? 0.85f : -0.85f;
    center.x = Round3(bounds.center.x + bounds.extents.x * side);
}

float KzWheelCollider::contactDepth() const {
    // The last physics step's suspension ray: the same origin, direction and length as a ray of
    // its own, without the cost of one.
    float distance = 0.0f;
    if (m_wheelCollider && m_wheelCollider->GetStepRayDistance(distance)) return distance - radius;
    return suspensionDistance;
}

void KzWheelCollider::OnUpdate(bool placeVisuals) {
    if (!enabled()) return;
    // Spin, kept within ±2π (the remainder keeps the sign of the dividend).
    m_angularPosition = std::fmod(m_angularPosition + angularVelocity * engine::Time::deltaTime(), m_2PI);
    if (placeVisuals && gameObject().activeInHierarchy()) PlaceVisuals();
}

void KzWheelCollider::PlaceVisuals() {
    if (!suspensionTransform && !caliperTransform && !wheelTransform) return;
    // Where the wheel centre is drawn: the suspension extended as far as the last step's ray
    // reached.
    const float depth = contactDepth();
    const Vector3 p = transform().position() +
                      direction() * (depth + groundPenetration - suspensionDistance * (1.0f - suspensionAnchor));
    const float steer = steerAngle();
    const float spinDeg = m_angularPosition * Mathf::Rad2Deg;

    if (suspensionTransform) suspensionTransform->SetPosition(p);
    if (caliperTransform) {
        if (!m_isCaliperChildOfSuspension) caliperTransform->SetPosition(p);
        caliperTransform->SetLocalRotation(Quaternion::Euler(0.0f, steer, 0.0f));
    }
    if (wheelTransform) {
        const bool placeWheel =
            (!suspensionTransform && !caliperTransform) || (!m_isWheelChildOfSuspension && !m_isWheelChildOfCaliper);
        if (placeWheel) wheelTransform->SetPosition(p);
        if (caliperTransform && m_isWheelChildOfCaliper)
            wheelTransform->SetLocalRotation(Quaternion::Euler(spinDeg, 0.0f, 0.0f));
        else
            wheelTransform->SetLocalRotation(Quaternion::Euler(spinDeg, steer, 0.0f));
    }
}

}  // namespace vehicle
