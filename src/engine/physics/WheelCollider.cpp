#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefetch.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsObjects.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

WheelCollider::~WheelCollider() {
    if (world_) world_->Unregister(*this);
}

void WheelCollider::OnEnable() {
    ownTransform_ = &transform();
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
    // A body moved to another place since the step (a reset, a teleport) has left that contact
    // behind: no contact until the next step's ray.
    if (body_ && !PhysicsAccess::AtWrittenPose(*body_)) return false;
    const Quaternion rotation = OwnTransform().rotation();
    const Vector3 up = rotation * Vector3::up();
    const Vector3 heading = Quaternion::AngleAxis(steerAngle, up) * (rotation * Vector3::forward());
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

WheelCollider::GroundRay WheelCollider::RayFromPose() {
    // No transform anywhere has changed since the pose was last checked (the step's suspension
    // right after the vehicle's contact ray): it holds without walking the chain of parents.
    if (Transform::changeCount() != poseChanges_ || center != poseCenter_) {
        const Transform& t = OwnTransform();
        const std::uint64_t version = t.worldVersion();
        if (version != poseVersion_ || center != poseCenter_) {
            poseOrigin_ = t.TransformPoint(center);
            poseDirection_ = -t.up();
            poseVersion_ = version;
            poseCenter_ = center;
        }
        poseChanges_ = Transform::changeCount();
    }
    GroundRay ray;
    ray.origin = poseOrigin_;
    ray.direction = poseDirection_;
    ray.length = std::max(suspensionDistance, 0.0f) + std::max(radius, 1e-4f);
    return ray;
}

bool WheelCollider::CastGroundRay(RaycastHit& hit) {
    btRigidBody* body = body_ ? PhysicsAccess::BodyOf(*body_) : nullptr;
    if (!world_ || !body) return false;
    GroundRay ray = RayFromPose();
    if (!world_->ReusableRay(probe_, ray)) {
        world_->CastWheelRay(ray, body);
        probe_ = ray;
    }
    if (!probe_.hit) return false;
    hit = probe_.result;
    return true;
}

bool WheelCollider::GetStepRayDistance(float& distance) const {
    if (!stepRay_.hit) return false;
    distance = stepRay_.distance;
    return true;
}

void WheelCollider::Prefetch() const {
    // The settings and the state of the step (from the centre: the step reads nothing of the
    // component's header).
    const char* from = reinterpret_cast<const char*>(&center);
    const char* to = reinterpret_cast<const char*>(&serial_);
    engine::Prefetch(from, static_cast<std::size_t>(to - from));
}

void WheelCollider::SimulateAll(const std::vector<WheelCollider*>& wheels, float dt) {
    const std::size_t n = wheels.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 4 < n) wheels[i + 4]->Prefetch();
        if (i + 2 < n) {
            engine::PrefetchObject(&wheels[i + 2]->OwnTransform());
            engine::Prefetch(wheels[i + 2]->body_, 4 * engine::kCacheLine);
        }
        if (i + 1 < n && wheels[i + 1]->body_) {
            // Bullet's body: its pose and the force and torque sums the spring adds to.
            const char* body = reinterpret_cast<const char*>(PhysicsAccess::BodyOf(*wheels[i + 1]->body_));
            engine::Prefetch(body, 2 * engine::kCacheLine);
            if (body) engine::Prefetch(body + 6 * engine::kCacheLine, 3 * engine::kCacheLine);
        }
        wheels[i]->Simulate(dt);
    }
}

void WheelCollider::Simulate(float dt) {
    btRigidBody* body = body_ ? PhysicsAccess::BodyOf(*body_) : nullptr;
    if (!body) {
        grounded_ = false;
        compression_ = 0.0f;
        force_ = 0.0f;
        stepRay_ = StepRay{};
        return;
    }
    GroundRay ray = RayFromPose();
    // A wheel is simulated by the world it is registered with.
    if (world_->ReusableRay(probe_, ray))
        ray = probe_;  // cast ahead of this step from the same pose, and nothing moved since
    else
        world_->CastWheelRay(ray, body);  // shares the car's broad-phase look-up with its other wheels
    probe_.epoch = 0;
    stepRay_ = StepRay{ray.hit, ray.result.distance};
    const Vector3 origin = ray.origin;
    const Vector3 up = -ray.direction;
    const float travel = std::max(suspensionDistance, 0.0f);
    const float r = std::max(radius, 1e-4f);
    const RaycastHit& hit = ray.result;
    const bool hitGround = ray.hit;
    const float previous = grounded_ ? compression_ : 0.0f;  // in the air the spring is fully extended
    if (!hitGround) {
        grounded_ = false;
        compression_ = 0.0f;
        force_ = 0.0f;
        hitCollider_ = nullptr;
        hasPreviousCompression_ = true;
        return;
    }
    // The ray meets the ground `hit.distance` below the top of the travel; the tyre's bottom is
    // `radius` below the wheel centre, so the spring is pushed in by what is left of the travel.
    const float x = std::clamp(travel - (hit.distance - r), 0.0f, travel);
    // The first step after the wheel appears has no history: no damper kick from it.
    const float before = hasPreviousCompression_ ? previous : x;
    const float rate = dt > 0.0f ? (x - before) / dt : 0.0f;
    const JointSpring& s = suspensionSpring;
    float f = std::max(0.0f, s.spring * (x - s.targetPosition * travel) + s.damper * rate);
    if (!std::isfinite(f)) f = 0.0f;  // a spring set to NaN or infinity pushes nothing
    grounded_ = true;
    compression_ = x;
    force_ = f;
    hitPoint_ = hit.point;
    hitNormal_ = hit.normal;
    hitCollider_ = hit.collider;
    hasPreviousCompression_ = true;
    if (f <= 0.0f) return;
    if (!body_->isKinematic) {
        // The base of the fully extended wheel, moved up by forceAppPointDistance.
        const Vector3 at = origin - up * (travel + r - forceAppPointDistance);
        body->applyForce(bullet::ToBt(up * f), bullet::ToBt(at) - body->getCenterOfMassPosition());
        body->activate();
    }
    // What the wheel stands on is pushed down as hard (a car on a crate presses it).
    Rigidbody* ground = hit.collider->attachedRigidbody();
    btRigidBody* other = ground && ground != body_ && !ground->isKinematic ? PhysicsAccess::BodyOf(*ground) : nullptr;
    if (other) {
        other->applyForce(bullet::ToBt(-up * f), bullet::ToBt(hit.point) - other->getCenterOfMassPosition());
        other->activate();
    }
}

}  // namespace engine
