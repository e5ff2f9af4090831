#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// A capsule: a cylinder with two half-sphere caps, along one local axis.
class CapsuleCollider : public Collider {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    float radius = 0.5f;  ///< m, > 0 (before the object's scale)
    float height = 2.0f;  ///< Total length including both caps, m, ≥ 2 × radius
    int direction = 1;    ///< Axis of the capsule: 0 = x, 1 = y, 2 = z

protected:
    btCollisionShape* CreateShape(const Vector3& scale, bool onMovingBody) override;
    float Volume(const Vector3& scale) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine
