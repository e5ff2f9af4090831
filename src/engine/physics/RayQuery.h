#pragma once
// RayQuery: the world's ray casts. Triggers, one body's own colliders and colliders on layers
// outside the mask are passed through; boxes and spheres are intersected exactly (Bullet's
// iterative cast at convex shapes leaves a noise a stiff suspension feels, and on a very large
// box it can miss or land centimetres off). Internal to engine/physics.
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

class btCollisionObject;
class btCollisionWorld;

namespace engine {

class RayQuery {
public:
    /// Nearest accepted hit along the ray within maxDistance (cut at Physics::MaxRayDistance);
    /// false for a zero or non-finite direction, a non-finite origin or a non-positive length.
    static bool Cast(btCollisionWorld& world, const Vector3& origin, const Vector3& direction, float maxDistance,
                     int layerMask, const btCollisionObject* ignore, RaycastHit& hit);
};

}  // namespace engine
