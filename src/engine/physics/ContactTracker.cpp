#include "engine/physics/ContactTracker.h"

#include <algorithm>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsObjects.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// A pair starts once a point is this close (m); it then lasts while Bullet keeps any point (up to
// its contact breaking distance), which gives the start a margin against resting jitter.
constexpr float kTouchDistance = 0.001f;

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint64_t>(b);
}

bool KeyLess(const ContactTracker::Pair& x, const ContactTracker::Pair& y) { return x.key < y.key; }

}  // namespace

ContactTracker::ContactTracker() {
    current_.reserve(1024);
    started_.reserve(256);
    previous_.reserve(1024);
    next_.reserve(1024);
}

void ContactTracker::Update(btDispatcher& dispatcher) {
    current_.clear();
    started_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        int deepest = 0;
        float impulse = 0.0f;
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            if (pt.getDistance() < manifold->getContactPoint(deepest).getDistance()) deepest = p;
            impulse += pt.getAppliedImpulse();
        }
        const btManifoldPoint& pt = manifold->getContactPoint(deepest);
        Collider* c0 = PhysicsAccess::ColliderOf(manifold->getBody0(), pt.m_index0);
        Collider* c1 = PhysicsAccess::ColliderOf(manifold->getBody1(), pt.m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        // A body does not touch itself (its triggers overlap its own shape all the time).
        if (c0->attachedRigidbody() && c0->attachedRigidbody() == c1->attachedRigidbody()) continue;
        Pair pair;
        const bool swap = PhysicsAccess::Serial(*c1) < PhysicsAccess::Serial(*c0);
        pair.a = swap ? c1 : c0;
        pair.b = swap ? c0 : c1;
        pair.key = PairKey(PhysicsAccess::Serial(*pair.a), PhysicsAccess::Serial(*pair.b));
        pair.trigger = c0->isTrigger || c1->isTrigger;
        pair.touching = pt.getDistance() <= kTouchDistance;
        // Bullet's normal points from body 1 toward body 0 and the impulse pushes body 0 along it.
        const Vector3 normal = bullet::FromBt(pt.m_normalWorldOnB);
        pair.normalOnB = swap ? -normal : normal;
        pair.point = bullet::FromBt(pt.getPositionWorldOnB());
        pair.impulse = impulse;
        if (current_.size() == current_.capacity()) current_.reserve(current_.capacity() * 2);
        current_.push_back(pair);
    }
    std::sort(current_.begin(), current_.end(), KeyLess);

    // Merge the manifolds of one pair, then decide which pairs last and which are new.
    next_.clear();
    std::size_t out = 0;
    for (std::size_t i = 0; i < current_.size(); ++i) {
        if (out > 0 && current_[out - 1].key == current_[i].key) {
            Pair& merged = current_[out - 1];
            merged.touching = merged.touching || current_[i].touching;
            merged.impulse += current_[i].impulse;
            continue;
        }
        current_[out++] = current_[i];
    }
    current_.resize(out);
    for (const Pair& pair : current_) {
        const bool lasting = std::binary_search(previous_.begin(), previous_.end(), pair.key);
        if (!lasting && !pair.touching) continue;
        if (next_.size() == next_.capacity()) next_.reserve(next_.capacity() * 2);
        next_.push_back(pair.key);
        if (!lasting) {
            if (started_.size() == started_.capacity()) started_.reserve(started_.capacity() * 2);
            started_.push_back(pair);
        }
    }
    previous_.swap(next_);
}

}  // namespace engine
