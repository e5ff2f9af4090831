#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// A sphere; a non-uniform object scale uses its largest component.
class SphereCollider : public Collider {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    float radius = 0.5f;  ///< m, > 0 (before the object's scale)

protected:
    btCollisionShape* CreateShape(const Vector3& scale, bool onMovingBody) override;
    float Volume(const Vector3& scale) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine
