/*
 * Builds a Bullet sphere and its volume from one shared scaled radius, so weighting by volume
 * matches the collision shape.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/physics/BulletConvert.h"

namespace engine {

namespace {
float ScaledRadius(float radius, const Vector3& scale) {
    const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    // Radius -0.5 at scale (1, -3, 2) gives 1.5; a zero radius or scale gives 1e-4.
    return std::max(std::fabs(radius) * s, 1e-4f);
}
}  // namespace

btCollisionShape* SphereCollider::CreateShape(const Vector3& scale, bool /*onMovingBody*/) {
    return new btSphereShape(ScaledRadius(radius, scale));
}

float SphereCollider::Volume(const Vector3& scale) const {
    const float r = ScaledRadius(radius, scale);
    return 4.0f / 3.0f * Mathf::PI * r * r * r;
}

// Leaves out the scale: resizing the object alone keeps the key.
std::uint64_t SphereCollider::ShapeKey() const { return Mix(2, radius); }

}  // namespace engine
