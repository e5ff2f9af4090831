#include "engine/physics/RayQuery.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsObjects.h"
#include "engine/physics/TerrainShape.h"

namespace engine {

using bullet::FromBt;
using bullet::ToBt;

namespace {

/// Exact intersection of the segment from→to (local to the shape) with a box or sphere: the
/// fraction along it and the local normal. False when it misses, starts inside, or the shape is
/// of another kind.
bool IntersectExactly(const btCollisionShape* shape, const btVector3& from, const btVector3& to, btScalar& t,
                      btVector3& n) {
    const btVector3 d = to - from;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
        int axis = -1;
        for (int k = 0; k < 3; ++k) {
            if (btFabs(d[k]) < btScalar(1e-12)) {
                if (from[k] < -half[k] || from[k] > half[k]) return false;
                continue;
            }
            btScalar t0 = (-half[k] - from[k]) / d[k], t1 = (half[k] - from[k]) / d[k];
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) {
                enter = t0;
                axis = k;
            }
            exit = std::min(exit, t1);
        }
        if (axis < 0 || enter > exit || enter < 0 || enter > 1) return false;
        t = enter;
        n = btVector3(0, 0, 0);
        n[axis] = d[axis] > 0 ? btScalar(-1) : btScalar(1);
        return true;
    }
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar radius = static_cast<const btSphereShape*>(shape)->getRadius();
        const btScalar a = d.length2(), b = from.dot(d), c = from.length2() - radius * radius;
        const btScalar disc = b * b - a * c;
        if (a <= 0 || disc < 0 || c < 0) return false;
        t = (-b - btSqrt(disc)) / a;
        if (t < 0 || t > 1) return false;
        n = (from + d * t).normalized();
        return true;
    }
    return false;
}

bool IsExactKind(const btCollisionShape* shape) {
    return shape->getShapeType() == BOX_SHAPE_PROXYTYPE || shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

// Ray test that skips triggers, one body's own colliders and colliders on layers outside a mask.
//
// Bullet casts rays at convex shapes iteratively, which leaves a noise of some 0.1 mm that a stiff
// suspension feels, and on a very large box it can miss or land centimetres off. Boxes and
// spheres, the usual ground and props, are therefore intersected exactly here; Bullet's own test
// runs for the other shapes (triangles of meshes and height fields are exact already).
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, int layerMask, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), mask(static_cast<unsigned>(layerMask)), ignored(ignore) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignored) return false;
        if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
        // Objects made only of boxes and spheres, and rays above one cell of a height field, are
        // done here; the rest go to Bullet.
        return !const_cast<RayCallback*>(this)->CastExactly(o);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsAccess::ColliderOf(r.m_collisionObject, child);
        if (!Accepts(c)) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    bool Accepts(const Collider* c) const { return c && (mask & (1u << static_cast<unsigned>(c->layer()))) != 0; }

    bool CastExactly(const btCollisionObject* o) {
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& xf = o->getWorldTransform();
        if (shape->getUserIndex() == TerrainShape::kTag)
            return CastTerrain(o, xf, *static_cast<const TerrainShape*>(shape));
        if (!shape->isCompound()) {
            if (!IsExactKind(shape)) return false;
            Try(o, xf, shape, -1);
            return true;
        }
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (!IsExactKind(compound->getChildShape(i))) return false;
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            Try(o, xf * compound->getChildTransform(i), compound->getChildShape(i), i);
        return true;
    }

    /// A height field's cells are triangles, which Bullet intersects exactly; for a ray above one
    /// cell this does the same sums without Bullet's grid walk. False leaves the ray to Bullet.
    bool CastTerrain(const btCollisionObject* o, const btTransform& xf, const TerrainShape& terrain) {
        Collider* c = PhysicsAccess::ColliderOf(o, -1);
        if (!Accepts(c)) return true;
        const btTransform inv = xf.inverse();
        btScalar t;
        btVector3 n;
        switch (terrain.CastInOneCell(inv * m_rayFromWorld, inv * m_rayToWorld, m_closestHitFraction, t, n)) {
            case TerrainShape::Ray::NotInOneCell: return false;
            case TerrainShape::Ray::Miss: return true;
            case TerrainShape::Ray::Hit: break;
        }
        Keep(o, xf, c, t, n);
        return true;
    }

    void Try(const btCollisionObject* o, const btTransform& xf, const btCollisionShape* shape, int child) {
        Collider* c = PhysicsAccess::ColliderOf(o, child);
        if (!Accepts(c)) return;
        const btTransform inv = xf.inverse();
        btScalar t;
        btVector3 n;
        if (!IntersectExactly(shape, inv * m_rayFromWorld, inv * m_rayToWorld, t, n) || t >= m_closestHitFraction)
            return;
        Keep(o, xf, c, t, n);
    }

    /// Takes a hit at fraction t with the normal n in the object's own space as the closest one.
    void Keep(const btCollisionObject* o, const btTransform& xf, Collider* c, btScalar t, const btVector3& n) {
        m_closestHitFraction = t;
        m_collisionObject = o;
        m_hitNormalWorld = xf.getBasis() * n;
        m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, t);
        collider = c;
    }

    unsigned mask;
    const btCollisionObject* ignored;
    Collider* collider = nullptr;
};

}  // namespace

bool RayQuery::Prepare(const Vector3& origin, const Vector3& direction, float maxDistance, Segment& ray) {
    const float length = direction.magnitude();
    if (!(length > 1e-12f) || !std::isfinite(length)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    const float distance = std::min(maxDistance, Physics::MaxRayDistance);
    if (!(distance > 0.0f)) return false;
    const Vector3 dir = direction / length;
    ray.from = ToBt(origin);
    ray.to = ToBt(origin + dir * distance);
    ray.distance = distance;
    return true;
}

namespace {

bool Finish(const RayCallback& cb, float distance, RaycastHit& hit) {
    if (!cb.hasHit() || !cb.collider) return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    hit.distance = cb.m_closestHitFraction * distance;
    hit.collider = cb.collider;
    return true;
}

}  // namespace

bool RayQuery::Cast(btCollisionWorld& world, const Vector3& origin, const Vector3& direction, float maxDistance,
                    int layerMask, const btCollisionObject* ignore, RaycastHit& hit) {
    Segment ray;
    if (!Prepare(origin, direction, maxDistance, ray)) return false;
    RayCallback cb(ray.from, ray.to, layerMask, ignore);
    world.rayTest(ray.from, ray.to, cb);
    return Finish(cb, ray.distance, hit);
}

bool RayQuery::Near::Holds(const Segment& ray) const {
    for (int k = 0; k < 3; ++k)
        if (!(std::min(ray.from[k], ray.to[k]) >= lo[k]) || !(std::max(ray.from[k], ray.to[k]) <= hi[k])) return false;
    return true;
}

void RayQuery::Gather(const btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi,
                      const btCollisionObject* ignore, Near& near) {
    near.lo = lo;
    near.hi = hi;
    near.count = 0;
    near.complete = false;
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    // Both trees, the moving set first, each depth first with the second child first: the order
    // in which btDbvtBroadphase::rayTest reaches the leaves.
    constexpr int kStack = 256;
    const btDbvtNode* stack[kStack];
    for (const btDbvt& set : broadphase.m_sets) {
        if (!set.m_root) continue;
        int depth = 0;
        stack[depth++] = set.m_root;
        while (depth > 0) {
            const btDbvtNode* node = stack[--depth];
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                if (depth + 2 > kStack) return;  // a tree this deep is left to Bullet
                stack[depth++] = node->childs[0];
                stack[depth++] = node->childs[1];
                continue;
            }
            const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            if (static_cast<const btCollisionObject*>(proxy->m_clientObject) == ignore) continue;
            if (near.count == Near::kMax) return;
            near.leaves[near.count++] = node;
        }
    }
    near.complete = true;
}

bool RayQuery::CastAmong(const Near& near, const Segment& ray, int layerMask, const btCollisionObject* ignore,
                         RaycastHit& hit) {
    RayCallback cb(ray.from, ray.to, layerMask, ignore);
    // The ray as btCollisionWorld::rayTest sets it up for the broad phase.
    btVector3 rayDir = ray.to - ray.from;
    rayDir.normalize();
    btVector3 inverse;
    unsigned int signs[3];
    for (int k = 0; k < 3; ++k) {
        inverse[k] = rayDir[k] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / rayDir[k];
        signs[k] = inverse[k] < 0.0;
    }
    const btScalar lambdaMax = rayDir.dot(ray.to - ray.from);
    btTransform fromTrans, toTrans;
    fromTrans.setIdentity();
    fromTrans.setOrigin(ray.from);
    toTrans.setIdentity();
    toTrans.setOrigin(ray.to);
    for (int i = 0; i < near.count; ++i) {
        const btDbvtNode* node = near.leaves[i];
        const btVector3 bounds[2] = {node->volume.Mins(), node->volume.Maxs()};
        btScalar tmin = 1.0f;
        if (!btRayAabb2(ray.from, inverse, signs, bounds, tmin, 0.0f, lambdaMax)) continue;
        if (cb.m_closestHitFraction == btScalar(0.0)) break;  // nothing can be nearer
        auto* object = static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(node->data)->m_clientObject);
        if (cb.needsCollision(object->getBroadphaseHandle()))
            btCollisionWorld::rayTestSingle(fromTrans, toTrans, object, object->getCollisionShape(),
                                            object->getWorldTransform(), cb);
    }
    return Finish(cb, ray.distance, hit);
}

}  // namespace engine
