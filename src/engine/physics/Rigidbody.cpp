/*
 * Drives one Bullet body through body_ and answers from stored state while that pointer is null.
 * Without a body, velocities wait in the pending fields, but forces and torques are dropped.
 * Setters and force calls turn away non-finite input before changing anything. Bullet places a
 * body by its centre of mass, so poses are shifted by com_ on the way in. SetPosition and
 * SetRotation act on the body at once, whereas MovePosition and MoveRotation only record a target.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

using bullet::FromBt;
using bullet::ToBt;

bool Rigidbody::CheckFinite(const Vector3& v, const char* operation) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
    // One report per body, shared by all operations: a bad value fed in every step would otherwise
    // flood the log. Later ones are still rejected, silently.
    if (!reportedNonFinite_) {
        Debug::LogError("Rigidbody \"{}\": {} was given a value that is not a finite number; ignored", name(),
                        operation);
        reportedNonFinite_ = true;
    }
    return false;
}

bool Rigidbody::CheckFinite(const Quaternion& q, const char* operation) {
    // w travels in a zero-padded vector, so both halves share the same test and the same single
    // report.
    return CheckFinite(Vector3{q.x, q.y, q.z}, operation) && CheckFinite(Vector3{q.w, 0.0f, 0.0f}, operation);
}

Rigidbody::~Rigidbody() {
    if (world_) world_->Unregister(*this);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* w = Physics::world()) w->Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(*this);
}

// Reads Bullet's own value, so changes made by a step or an impulse show up here.
Vector3 Rigidbody::velocity() const { return body_ ? FromBt(body_->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::SetVelocity(const Vector3& v) {
    if (!CheckFinite(v, "SetVelocity")) return;
    if (!body_) {
        // Stored as given; the frozen-axis factor below is applied only to a live body.
        pendingVelocity_ = v;
        return;
    }
    body_->setLinearVelocity(ToBt(v) * body_->getLinearFactor());  // frozen axes stay frozen
    // A zero velocity does not wake the body, so code that zeroes it repeatedly lets it stay
    // asleep.
    if (v != Vector3::zero()) body_->activate();
}

Vector3 Rigidbody::angularVelocity() const {
    return body_ ? FromBt(body_->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    if (!CheckFinite(w, "SetAngularVelocity")) return;
    if (!body_) {
        pendingAngularVelocity_ = w;
        return;
    }
    body_->setAngularVelocity(ToBt(w) * body_->getAngularFactor());
    if (w != Vector3::zero()) body_->activate();
}

// The physics pose, not the Transform's, which may show an interpolated pose between two steps.
Vector3 Rigidbody::position() const { return body_ ? currentPosition_ : transform().position(); }

Quaternion Rigidbody::rotation() const { return body_ ? currentRotation_ : transform().rotation(); }

void Rigidbody::SetPosition(const Vector3& p) {
    if (!CheckFinite(p, "SetPosition")) return;
    Transform& t = transform();
    t.SetPosition(p);
    if (!body_) return;
    // The world sees the Transform move and teleports the body before the next step; the body's
    // own pose changes at once so that reads in between agree.
    const Quaternion q = currentRotation_;
    // Bullet's origin is the centre of mass: with p = (0, 1, 0), no rotation and com_ = (0, -0.5,
    // 0) the body goes to (0, 0.5, 0).
    const btTransform xf = ToBt(p + q * com_, q);
    body_->setWorldTransform(xf);
    body_->setInterpolationWorldTransform(xf);
    // Both ends of the interpolation get the new place, otherwise the body would be shown sliding
    // across the jump.
    previousPosition_ = currentPosition_ = p;
}

void Rigidbody::SetRotation(const Quaternion& q) {
    if (!CheckFinite(q, "SetRotation")) return;
    Transform& t = transform();
    t.SetRotation(q);
    if (!body_) return;
    const Vector3 p = currentPosition_;
    // The turn is about the body's own origin, not its centre of mass, so the Bullet position has
    // to be recomputed with the new q.
    const btTransform xf = ToBt(p + q * com_, q);
    body_->setWorldTransform(xf);
    body_->setInterpolationWorldTransform(xf);
    previousRotation_ = currentRotation_ = q;
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!CheckFinite(p, "MovePosition")) return;
    hasMoveTarget_ = true;
    movePosition_ = p;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (!CheckFinite(q, "MoveRotation")) return;
    hasMoveRotation_ = true;
    moveRotation_ = q;
}

Vector3 Rigidbody::centerOfMass() const { return com_; }

void Rigidbody::SetCenterOfMass(const Vector3& localPoint) {
    if (!CheckFinite(localPoint, "SetCenterOfMass")) return;
    // Set before the rebuild, along with com_, so that RebuildShape already finds the chosen
    // point.
    comFixed_ = true;
    com_ = localPoint;
    if (world_) world_->RebuildShape(*this);
}

void Rigidbody::ResetCenterOfMass() {
    // com_ itself is left alone here; without a world, centerOfMass() keeps returning the earlier
    // point.
    comFixed_ = false;
    if (world_) world_->RebuildShape(*this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (body_) return FromBt(body_->getCenterOfMassPosition());
    return transform().TransformPoint(com_);
}

// The mass has a floor of 0.0001, so a zero or negative value still yields a usable tensor.
Vector3 Rigidbody::inertiaTensor() const { return inertiaPerKg_ * (mass > 1e-4f ? mass : 1e-4f); }

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!CheckFinite(force, "AddForce")) return;
    if (!body_ || isKinematic) return;
    // Mass as Bullet holds it, with 1 standing in when the inverse mass is zero. At 1000 kg an
    // Acceleration of 2 becomes a force of 2000, which acts over the next step; a VelocityChange
    // of 2 becomes an impulse of 2000 and alters the velocity immediately.
    const float m = 1.0f / (body_->getInvMass() > 0.0f ? body_->getInvMass() : 1.0f);
    switch (mode) {
        case ForceMode::Force: body_->applyCentralForce(ToBt(force)); break;
        case ForceMode::Acceleration: body_->applyCentralForce(ToBt(force * m)); break;
        case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(force)); break;
        case ForceMode::VelocityChange: body_->applyCentralImpulse(ToBt(force * m)); break;
    }
    WakeForForce();
}

// Bad input is caught inside AddForce, so it is logged under that name.
void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) { AddForce(rotation() * localForce, mode); }

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!CheckFinite(torque, "AddTorque")) return;
    if (!body_ || isKinematic) return;
    switch (mode) {
        case ForceMode::Force: body_->applyTorque(ToBt(torque)); break;
        case ForceMode::Impulse: body_->applyTorqueImpulse(ToBt(torque)); break;
        case ForceMode::Acceleration:
        // The tensor is diagonal only in body axes, hence the trip into local space and back. With
        // inertia (1000, 1500, 400), a request of 2 about the local y axis becomes a torque of
        // 3000.
        case ForceMode::VelocityChange: {
            // Mass-independent: scale by the inertia about the body's own axes.
            const btVector3 local = body_->getWorldTransform().getBasis().transpose() * ToBt(torque);
            const Vector3 inertia = inertiaTensor();
            const btVector3 scaled = body_->getWorldTransform().getBasis() *
                                     btVector3(local.x() * inertia.x, local.y() * inertia.y, local.z() * inertia.z);
            if (mode == ForceMode::Acceleration)
                body_->applyTorque(scaled);
            else
                body_->applyTorqueImpulse(scaled);
            break;
        }
    }
    WakeForForce();
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    if (!CheckFinite(force, "AddForceAtPosition") || !CheckFinite(worldPoint, "AddForceAtPosition")) return;
    if (!body_ || isKinematic) return;
    // Bullet wants the lever arm from the centre of mass, in world axes. An arm of (1, 0, 0) with
    // a force of (0, 10, 0) adds a torque of (0, 0, 10).
    const btVector3 arm = ToBt(worldPoint) - body_->getCenterOfMassPosition();
    const float m = 1.0f / (body_->getInvMass() > 0.0f ? body_->getInvMass() : 1.0f);
    switch (mode) {
        case ForceMode::Force: body_->applyForce(ToBt(force), arm); break;
        case ForceMode::Acceleration: body_->applyForce(ToBt(force * m), arm); break;
        case ForceMode::Impulse: body_->applyImpulse(ToBt(force), arm); break;
        case ForceMode::VelocityChange: body_->applyImpulse(ToBt(force * m), arm); break;
    }
    WakeForForce();
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    // Same rule as Bullet's, v + w x r, applied to the pending velocities.
    if (!body_) return pendingVelocity_ + Vector3::Cross(pendingAngularVelocity_, worldPoint - worldCenterOfMass());
    return FromBt(body_->getVelocityInLocalPoint(ToBt(worldPoint) - body_->getCenterOfMassPosition()));
}

bool Rigidbody::IsSleeping() const { return body_ && !body_->isActive(); }

// Callers must have checked body_ first.
void Rigidbody::WakeForForce() {
    // A sleeping body wakes; an awake one keeps counting toward sleep, so a body that a steady
    // pull holds at rest (gravity applied as a force) still falls asleep.
    if (!body_->isActive()) body_->activate();
}

void Rigidbody::WakeUp() {
    sleepPending_ = false;
    // Forced, because a plain activate() does nothing on a kinematic body.
    if (body_) body_->activate(true);
}

void Rigidbody::Sleep() {
    if (isKinematic) return;
    if (!body_) {
        sleepPending_ = true;
        // Cleared so that the body does not start out asleep with a velocity left over.
        pendingVelocity_ = pendingAngularVelocity_ = Vector3::zero();
        return;
    }
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    // Forces gathered since the last step would otherwise remain and push the body once it wakes.
    body_->clearForces();
    // The forcing call is needed because setActivationState leaves a body with deactivation
    // disabled as it is.
    body_->forceActivationState(ISLAND_SLEEPING);
}

}  // namespace engine
