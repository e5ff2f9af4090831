#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// An axis-aligned box in the object's local frame.
class BoxCollider : public Collider {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    Vector3 size = Vector3::one();  ///< Edge lengths, m, each > 0 (before the object's scale)

protected:
    btCollisionShape* CreateShape(const Vector3& scale, bool onMovingBody) override;
    float Volume(const Vector3& scale) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine
