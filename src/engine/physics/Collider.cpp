#include "engine/physics/Collider.h"

#include <bit>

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
    if (world_) world_->Unregister(*this);
}

int Collider::layer() const { return gameObject().layer(); }

std::uint64_t Collider::Mix(std::uint64_t key, float value) {
    // One multiply-and-fold round over the value's bits: a change of any parameter changes the
    // key (the world compares keys at every step, so this stays cheap).
    std::uint64_t h = (key ^ std::bit_cast<std::uint32_t>(value)) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 29);
}

}  // namespace engine
