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
    // FNV-1a over the value's bits: a change of any parameter changes the key.
    std::uint64_t h = key ^ 0xcbf29ce484222325ull;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= 0x100000001b3ull;
    }
    return h;
}

}  // namespace engine
