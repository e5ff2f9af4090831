/*
 * Enters the physics world on enable and leaves it on disable or destruction, doing nothing
 * without one.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
    if (world_) world_->Unregister(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = Physics::world()) w->Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Collider::RebuildNow() {
    if (world_) world_->RebuildCollider(*this);
}

void Collider::LeaveWorld() {
    // Needed before ~Collider, which runs only after a derived kind's own data is destroyed.
    if (world_) world_->Unregister(*this);
}

int Collider::layer() const { return gameObject().layer(); }

}  // namespace engine
