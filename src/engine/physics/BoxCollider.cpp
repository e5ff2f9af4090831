/*
 * Turns size times object scale into a Bullet box, its volume and a change key; absolute values
 * let mirrored scales work.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/physics/BulletConvert.h"

namespace engine {

btCollisionShape* BoxCollider::CreateShape(const Vector3& scale, bool /*onMovingBody*/) {
    const Vector3 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f,
                       std::fabs(size.z * scale.z) * 0.5f};
    auto* shape = new btBoxShape(bullet::ToBt(Vector3::Max(half, Vector3::one() * 1e-4f)));
    // Bullet keeps the margin inside the box; a thin box needs a thinner margin.
    const float smallest = std::fmin(half.x, std::fmin(half.y, half.z));
    // A box 0.1 m thick has a half extent of 0.05, so its margin becomes 0.01; the floor keeps the
    // margin positive for a flat box.
    if (smallest < 0.2f) shape->setMargin(std::fmax(smallest * 0.2f, 1e-4f));
    return shape;
}

float BoxCollider::Volume(const Vector3& scale) const {
    return std::fabs(size.x * scale.x * size.y * scale.y * size.z * scale.z);
}

std::uint64_t BoxCollider::ShapeKey() const { return Mix(Mix(Mix(1, size.x), size.y), size.z); }

}  // namespace engine
