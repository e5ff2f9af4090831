#include "engine/physics/WheelCollider.h"

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

WheelCollider::~WheelCollider() {
    if (world_) world_->Unregister(*this);
}

void WheelCollider::OnEnable() {
    if (PhysicsWorld* w = Physics::world()) w->Register(*this);
}

void WheelCollider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold) {
    substepSpeedThreshold_ = speedThreshold;
    substepsBelow_ = stepsBelowThreshold;
    substepsAbove_ = stepsAboveThreshold;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    const Transform& t = transform();
    const Vector3 up = t.up();
    const Vector3 heading = Quaternion::AngleAxis(steerAngle, up) * t.forward();
    Vector3 forward = Vector3::ProjectOnPlane(heading, hitNormal_).normalized();
    // A wheel lying on its side has no heading along the ground; pick the ground direction
    // closest to its up axis so the frame stays defined.
    if (forward == Vector3::zero()) forward = Vector3::ProjectOnPlane(up, hitNormal_).normalized();
    hit.point = hitPoint_;
    hit.normal = hitNormal_;
    hit.forwardDir = forward;
    hit.sidewaysDir = Vector3::Cross(hitNormal_, forward);
    hit.force = force_;
    hit.forwardSlip = 0.0f;
    hit.sidewaysSlip = 0.0f;
    hit.collider = hitCollider_;
    return true;
}

Rigidbody* WheelCollider::attachedRigidbody() const { return body_; }

}  // namespace engine
