#pragma once
// RayQuery: the world's ray casts. Triggers, one body's own colliders and colliders on layers
// outside the mask are passed through; boxes and spheres are intersected exactly (Bullet's
// iterative cast at convex shapes leaves a noise a stiff suspension feels, and on a very large
// box it can miss or land centimetres off); a ray above one cell of a height field is tested
// against that cell's triangles directly, with the sums Bullet would do. Internal to engine/physics.
//
// Several short rays of one body (its wheels) can share one look into the broad phase: Gather
// collects what a ray inside a box may meet, in the order Bullet's own ray test visits it, and
// CastAmong tests a ray against those objects only, with the same result as Cast.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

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

    /// A ray as Cast takes it: its ends in Bullet's terms and its length.
    struct Segment {
        btVector3 from, to;
        float distance = 0.0f;
    };
    /// False where Cast would return false before looking (a bad direction, origin or length).
    static bool Prepare(const Vector3& origin, const Vector3& direction, float maxDistance, Segment& ray);

    /// The broad-phase leaves whose bounds meet a box, but one object's, in Bullet's visiting order.
    struct Near {
        static constexpr int kMax = 8;
        btVector3 lo, hi;
        int count = 0;
        bool complete = false;  ///< false: more than kMax of them; cast as usual
        const btDbvtNode* leaves[kMax] = {};
        /// The segment lies inside the box.
        bool Holds(const Segment& ray) const;
    };
    static void Gather(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
                       const btCollisionObject* ignore, Near& near);
    /// Cast, for a ray that `near` holds, gathered from the world as it is now and with the same
    /// `ignore`.
    static bool CastAmong(const Near& near, const Segment& ray, int layerMask, const btCollisionObject* ignore,
                          RaycastHit& hit);
};

}  // namespace engine
