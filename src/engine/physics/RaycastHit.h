#pragma once
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;

/// Result of a ray cast: the nearest surface along the ray.
struct RaycastHit {
    Vector3 point;          ///< Where the ray meets the surface, world, m
    Vector3 normal;         ///< Surface normal there, unit, world, facing the ray's origin side
    float distance = 0.0f;  ///< From the ray's origin to `point`, m
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;  ///< The collider's rigid body, or null for static colliders
};

}  // namespace engine
