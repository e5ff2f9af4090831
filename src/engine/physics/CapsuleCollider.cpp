/*
 * Builds a Bullet capsule along one local axis; shape and volume both go through Scaled, so the
 * mass share matches the collision shape.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/physics/BulletConvert.h"

namespace engine {

namespace {
struct Dimensions {
    float radius, cylinder;  // cylinder = straight part between the caps
};
// Length follows the scale along the axis, radius the larger of the other two. Radius 0.5, height
// 2, direction 1 and scale (1, 2, 3) give r = 1.5, total = max(4, 3) = 4 and cylinder = 1.
Dimensions Scaled(float radius, float height, int direction, const Vector3& scale) {
    const int axis = std::clamp(direction, 0, 2);
    const Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    const float along = s[axis];
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::max(std::fabs(radius) * across, 1e-4f);
    // A height below two radii leaves a zero cylinder, in effect a sphere, instead of a negative
    // length.
    const float total = std::max(std::fabs(height) * along, 2.0f * r);
    return {r, total - 2.0f * r};
}
}  // namespace

btCollisionShape* CapsuleCollider::CreateShape(const Vector3& scale, bool /*onMovingBody*/) {
    const Dimensions d = Scaled(radius, height, direction, scale);
    switch (std::clamp(direction, 0, 2)) {
        case 0: return new btCapsuleShapeX(d.radius, d.cylinder);
        case 2: return new btCapsuleShapeZ(d.radius, d.cylinder);
        default: return new btCapsuleShape(d.radius, d.cylinder);
    }
}

float CapsuleCollider::Volume(const Vector3& scale) const {
    const Dimensions d = Scaled(radius, height, direction, scale);
    return Mathf::PI * d.radius * d.radius * (d.cylinder + 4.0f / 3.0f * d.radius);
}

std::uint64_t CapsuleCollider::ShapeKey() const {
    return Mix(Mix(Mix(3, radius), height), static_cast<float>(direction));
}

}  // namespace engine
