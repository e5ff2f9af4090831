#pragma once
// How Bullet's collision objects point back at the components, and the component internals the
// world's helpers read. Internal to engine/physics.
#include <cstdint>

#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

/// btCollisionObject::getUserIndex() of the objects the world creates; the user pointer is the
/// Rigidbody (Body) or the Collider (OwnObject: a static collider or a trigger).
enum class ObjectKind : int { None = 0, Body = 1, OwnObject = 2 };

struct PhysicsAccess {
    static std::uint32_t Serial(const Collider& c) { return c.serial_; }
    static btCollisionObject* ObjectOf(const Collider& c) { return c.object_; }
    static btRigidBody* BodyOf(const Rigidbody& b) { return b.body_; }
    /// The body's Transform is where the world last put it (not moved by anyone since).
    static bool AtWrittenPose(const Rigidbody& b) {
        const Transform& t = b.transform();
        // An unchanged world version settles it without reading the pose.
        return t.worldVersion() == b.writtenVersion_ ||
               (t.position() == b.writtenPosition_ && t.rotation() == b.writtenRotation_);
    }

    /// The collider behind a collision object; `childIndex` picks the child of a body's compound.
    static Collider* ColliderOf(const btCollisionObject* o, int childIndex) {
        switch (static_cast<ObjectKind>(o->getUserIndex())) {
            case ObjectKind::Body: {
                auto* body = static_cast<Rigidbody*>(o->getUserPointer());
                const auto& list = body->colliders_;
                if (list.empty()) return nullptr;
                if (childIndex < 0 || childIndex >= static_cast<int>(list.size())) return list.front();
                return list[static_cast<std::size_t>(childIndex)];
            }
            case ObjectKind::OwnObject: return static_cast<Collider*>(o->getUserPointer());
            default: return nullptr;
        }
    }
};

}  // namespace engine
