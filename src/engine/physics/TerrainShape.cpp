#include "engine/physics/TerrainShape.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <LinearMath/btPoolAllocator.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {

namespace {

// Grid coordinates farther out than this are left to Bullet (and stay clear of int overflow).
constexpr btScalar kFarGrid = btScalar(1e8);
// A footprint of more samples than this is not scanned (Bullet walks it anyway).
constexpr long kMaxScan = 4096;

/// Bullet's own ray-triangle test, keeping the nearest hit below the fraction it starts from.
class CellRay final : public btTriangleRaycastCallback {
public:
    CellRay(const btVector3& from, const btVector3& to, btScalar closest) : btTriangleRaycastCallback(from, to) {
        m_hitFraction = closest;
    }
    btScalar reportHit(const btVector3& hitNormal, btScalar fraction, int, int) override {
        normal = hitNormal;
        found = true;
        return fraction;
    }
    btVector3 normal;
    bool found = false;
};

/// std::floor for |v| < kFarGrid, without a library call.
int Floor(btScalar v) {
    const int i = static_cast<int>(v);
    return v < static_cast<btScalar>(i) ? i - 1 : i;
}

/// Bullet's compound test against a TerrainShape, skipped when it could change nothing.
class CompoundOnTerrain final : public btCompoundCollisionAlgorithm {
public:
    using btCompoundCollisionAlgorithm::btCompoundCollisionAlgorithm;

    void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override {
        const btCollisionObjectWrapper* compoundWrap = m_isSwapped ? body1Wrap : body0Wrap;
        const btCollisionObjectWrapper* groundWrap = m_isSwapped ? body0Wrap : body1Wrap;
        if (NothingCanChange(compoundWrap, groundWrap, *resultOut)) return;
        btCompoundCollisionAlgorithm::processCollision(body0Wrap, body1Wrap, dispatchInfo, resultOut);
        Remember(*compoundWrap->getCollisionShape());
    }

    struct Create final : btCollisionAlgorithmCreateFunc {
        explicit Create(bool swapped) : swapped(swapped) {}
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0Wrap,
                                                       const btCollisionObjectWrapper* body1Wrap) override {
            // From the dispatcher's pool where its blocks are large enough, else from Bullet's
            // allocator (the dispatcher frees either kind).
            auto* dispatcher = static_cast<btCollisionDispatcher*>(ci.m_dispatcher1);
            const btPoolAllocator* pool = dispatcher->getCollisionConfiguration()->getCollisionAlgorithmPool();
            void* mem = pool && pool->getElementSize() >= static_cast<int>(sizeof(CompoundOnTerrain))
                            ? dispatcher->allocateCollisionAlgorithm(sizeof(CompoundOnTerrain))
                            : btAlignedAlloc(sizeof(CompoundOnTerrain), 16);
            return new (mem) CompoundOnTerrain(ci, body0Wrap, body1Wrap, swapped);
        }
        bool swapped;
    };

private:
    // What a full test left, for the next steps to check against without reading the compound's
    // children: each child's box (local pose, half extents, margin), which children have an
    // algorithm, and that none of them has a contact point. Between full tests nothing changes
    // them: children's algorithms are made and dropped, and their contact points refreshed, only
    // by the full test, and a changed compound has a new revision.
    struct Box {
        btTransform local;
        btVector3 halfExtents;
        btScalar margin;
    };
    static constexpr int kKept = 4;
    int keptCount_ = -1;  // -1: nothing kept; the compound's own children are read
    unsigned withAlgorithm_ = 0;
    Box kept_[kKept];

    static bool HasContacts(btCollisionAlgorithm& algorithm) {
        static btManifoldArray manifolds;  // the physics runs on one thread; kept to allocate once
        manifolds.resize(0);
        algorithm.getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m)
            if (manifolds[m]->getNumContacts() > 0) return true;
        return false;
    }

    void Remember(const btCollisionShape& shape) {
        keptCount_ = -1;
        if (!shape.isCompound()) return;
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const int children = compound.getNumChildShapes();
        if (children > kKept || m_childCollisionAlgorithms.size() != children ||
            compound.getUpdateRevision() != m_compoundShapeRevision)
            return;
        unsigned withAlgorithm = 0;
        for (int i = 0; i < children; ++i) {
            const btCollisionShape* child = compound.getChildShape(i);
            if (child->getShapeType() != BOX_SHAPE_PROXYTYPE) return;
            const auto* box = static_cast<const btBoxShape*>(child);
            kept_[i] = {compound.getChildTransform(i), box->getHalfExtentsWithoutMargin(), box->getMargin()};
            if (btCollisionAlgorithm* algorithm = m_childCollisionAlgorithms[i]) {
                if (HasContacts(*algorithm)) return;
                withAlgorithm |= 1u << i;
            }
        }
        withAlgorithm_ = withAlgorithm;
        keptCount_ = children;
    }

    // What btCompoundCollisionAlgorithm::processCollision would do this step, without doing it:
    // it makes a child's algorithm where the child's bounds meet the ground's and drops it where
    // they no longer do, refreshes the children's contact points and runs each child's test, which
    // against terrain out of reach hands out no triangle. When none of that can happen it is
    // skipped.
    bool NothingCanChange(const btCollisionObjectWrapper* compoundWrap, const btCollisionObjectWrapper* groundWrap,
                          const btManifoldResult& result) {
        const btCollisionShape* groundShape = groundWrap->getCollisionShape();
        if (groundShape->getUserIndex() != TerrainShape::kTag || !compoundWrap->getCollisionShape()->isCompound())
            return false;
        const auto& terrain = *static_cast<const TerrainShape*>(groundShape);
        const auto& compound = *static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
        if (compound.getUpdateRevision() != m_compoundShapeRevision) return false;
        const int children = compound.getNumChildShapes();
        if (m_childCollisionAlgorithms.size() != children || result.m_closestPointDistanceThreshold != 0) return false;
        btVector3 groundLo, groundHi;
        terrain.getAabb(groundWrap->getWorldTransform(), groundLo, groundHi);
        const btTransform& compoundWorld = compoundWrap->getWorldTransform();
        const btTransform toGround = groundWrap->getWorldTransform().inverse();
        // Rounding apart, the box Bullet's child test hands the terrain lies inside this one.
        const btScalar slack = terrain.getMargin() + btScalar(0.05);
        const btVector3 widen(slack, slack, slack);
        if (keptCount_ == children) {
            // From what the last full test left. Bounds worked out here may differ from Bullet's
            // by rounding: a child this close to the ground's bounds is left to the full test.
            const btVector3 doubt(btScalar(1e-3), btScalar(1e-3), btScalar(1e-3));
            for (int i = 0; i < children; ++i) {
                const Box& box = kept_[i];
                const btTransform childWorld = compoundWorld * box.local;
                btVector3 lo, hi;
                btTransformAabb(box.halfExtents, box.margin, childWorld, lo, hi);
                const bool surely = TestAabbAgainstAabb2(lo + doubt, hi - doubt, groundLo, groundHi);
                const bool maybe = TestAabbAgainstAabb2(lo - doubt, hi + doubt, groundLo, groundHi);
                if (surely != maybe) return false;
                const bool algorithm = (withAlgorithm_ >> i) & 1u;
                if (surely != algorithm) return false;  // one would be made or dropped
                if (!algorithm) continue;
                btTransformAabb(box.halfExtents, box.margin, toGround * childWorld, lo, hi);
                if (!terrain.OutOfReach(lo - widen, hi + widen)) return false;
            }
            return true;
        }
        for (int i = 0; i < children; ++i) {
            const btCollisionShape* child = compound.getChildShape(i);
            if (!child->isConvex()) return false;
            const btTransform childWorld = compoundWorld * compound.getChildTransform(i);
            btVector3 lo, hi;
            child->getAabb(childWorld, lo, hi);
            const bool meets = TestAabbAgainstAabb2(lo, hi, groundLo, groundHi);
            btCollisionAlgorithm* algorithm = m_childCollisionAlgorithms[i];
            if (meets != (algorithm != nullptr)) return false;  // one would be made or dropped
            if (!algorithm) continue;
            if (HasContacts(*algorithm)) return false;
            child->getAabb(toGround * childWorld, lo, hi);
            if (!terrain.OutOfReach(lo - widen, hi + widen)) return false;
        }
        Remember(compound);  // the next steps check against what was found here
        return true;
    }
};

}  // namespace

std::size_t TerrainShape::ContactTestSize() { return sizeof(CompoundOnTerrain); }

void TerrainShape::RegisterContactTests(btCollisionDispatcher& dispatcher) {
    static CompoundOnTerrain::Create straight(false), swapped(true);
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, TERRAIN_SHAPE_PROXYTYPE, &straight);
    dispatcher.registerCollisionCreateFunc(TERRAIN_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &swapped);
}

TerrainShape::TerrainShape(int countX, int countZ, const float* heights, float minHeight, float maxHeight)
    : btHeightfieldTerrainShape(countX, countZ, heights, minHeight, maxHeight, 1, false) {
    setUserIndex(kTag);
    blocksX_ = (countX + kBlock - 1) / kBlock;
    const int blocksZ = (countZ + kBlock - 1) / kBlock;
    blockRange_.resize(2 * static_cast<std::size_t>(blocksX_) * static_cast<std::size_t>(blocksZ));
    for (int bz = 0; bz < blocksZ; ++bz)
        for (int bx = 0; bx < blocksX_; ++bx) {
            float lo = heights[static_cast<std::size_t>(bz) * kBlock * countX + bx * kBlock], hi = lo;
            for (int z = bz * kBlock; z < std::min(countZ, (bz + 1) * kBlock); ++z)
                for (int x = bx * kBlock; x < std::min(countX, (bx + 1) * kBlock); ++x) {
                    const float h = heights[static_cast<std::size_t>(z) * countX + x];
                    lo = std::min(lo, h);
                    hi = std::max(hi, h);
                }
            const std::size_t at = 2 * (static_cast<std::size_t>(bz) * blocksX_ + bx);
            blockRange_[at] = lo;
            blockRange_[at + 1] = hi;
        }
}

bool TerrainShape::Reaches(float lowest, float highest, const btVector3& aabbMin, const btVector3& aabbMax) const {
    // The heights of the highest and lowest vertex as getVertex computes them (the operations
    // keep their order, so no vertex lies outside).
    const btScalar top = (highest - m_localOrigin.getY()) * m_localScaling.y();
    const btScalar bottom = (lowest - m_localOrigin.getY()) * m_localScaling.y();
    return !(top < aabbMin.y() || bottom > aabbMax.y());
}

bool TerrainShape::OutOfReach(const btVector3& aabbMin, const btVector3& aabbMax) const {
    if (m_upAxis != 1 || m_heightDataType != PHY_FLOAT) return false;
    const btVector3& s = m_localScaling;
    if (!(s.x() > 0 && s.y() > 0 && s.z() > 0)) return false;
    // The footprint in grid coordinates, clamped to the grid as Bullet clamps it, then widened
    // by two samples each way (Bullet widens by one after rounding).
    const int lastX = m_heightStickWidth - 1, lastZ = m_heightStickLength - 1;
    auto grid = [](btScalar v, btScalar scale, btScalar origin, int last) {
        return std::clamp(v / scale + origin, btScalar(0), static_cast<btScalar>(last));
    };
    const btScalar gx0 = grid(aabbMin.x(), s.x(), m_localOrigin.x(), lastX);
    const btScalar gx1 = grid(aabbMax.x(), s.x(), m_localOrigin.x(), lastX);
    const btScalar gz0 = grid(aabbMin.z(), s.z(), m_localOrigin.z(), lastZ);
    const btScalar gz1 = grid(aabbMax.z(), s.z(), m_localOrigin.z(), lastZ);
    if (!(gx0 <= gx1) || !(gz0 <= gz1)) return false;  // NaN or an inverted box
    const int x0 = std::max(0, static_cast<int>(std::floor(gx0)) - 2);
    const int x1 = std::min(lastX, static_cast<int>(std::ceil(gx1)) + 2);
    const int z0 = std::max(0, static_cast<int>(std::floor(gz0)) - 2);
    const int z1 = std::min(lastZ, static_cast<int>(std::ceil(gz1)) + 2);
    // First the blocks the samples lie in, then, if they reach the box, the samples themselves.
    const int bx0 = x0 / kBlock, bx1 = x1 / kBlock, bz0 = z0 / kBlock, bz1 = z1 / kBlock;
    if (static_cast<long>(bx1 - bx0 + 1) * static_cast<long>(bz1 - bz0 + 1) > kMaxScan) return false;
    const float* block = blockRange_.data();
    float lo = block[2 * (bz0 * blocksX_ + bx0)], hi = lo;
    for (int bz = bz0; bz <= bz1; ++bz)
        for (int bx = bx0; bx <= bx1; ++bx) {
            const float* range = block + 2 * (static_cast<long>(bz) * blocksX_ + bx);
            lo = std::min(lo, range[0]);
            hi = std::max(hi, range[1]);
        }
    if (!Reaches(lo, hi, aabbMin, aabbMax)) return true;
    if (static_cast<long>(x1 - x0 + 1) * static_cast<long>(z1 - z0 + 1) > kMaxScan) return false;
    lo = m_heightfieldDataFloat[z0 * m_heightStickWidth + x0];
    hi = lo;
    for (int z = z0; z <= z1; ++z) {
        const float* row = m_heightfieldDataFloat + static_cast<long>(z) * m_heightStickWidth;
        for (int x = x0; x <= x1; ++x) {
            lo = std::min(lo, row[x]);
            hi = std::max(hi, row[x]);
        }
    }
    return !Reaches(lo, hi, aabbMin, aabbMax);
}

void TerrainShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                       const btVector3& aabbMax) const {
    if (OutOfReach(aabbMin, aabbMax)) return;
    btHeightfieldTerrainShape::processAllTriangles(callback, aabbMin, aabbMax);
}

TerrainShape::Ray TerrainShape::CastInOneCell(const btVector3& from, const btVector3& to, btScalar closest,
                                              btScalar& fraction, btVector3& normal) const {
    if (m_upAxis != 1 || m_heightDataType != PHY_FLOAT || m_flipQuadEdges || m_useDiamondSubdivision ||
        m_useZigzagSubdivision || m_flipTriangleWinding)
        return Ray::NotInOneCell;
    // As btHeightfieldTerrainShape::performRaycast: to cell coordinates, then the cell of each end.
    btVector3 beginPos = from / m_localScaling;
    btVector3 endPos = to / m_localScaling;
    beginPos += m_localOrigin;
    endPos += m_localOrigin;
    for (int k : {0, 2})
        if (!(std::fabs(beginPos[k]) < kFarGrid) || !(std::fabs(endPos[k]) < kFarGrid)) return Ray::NotInOneCell;
    const int beginX = Floor(beginPos[0]), beginZ = Floor(beginPos[2]);
    const int endX = Floor(endPos[0]), endZ = Floor(endPos[2]);
    if (beginX != endX || beginZ != endZ) return Ray::NotInOneCell;
    const int x = beginX, z = endZ;
    if (x < 0 || z < 0 || x >= m_heightStickWidth - 1 || z >= m_heightStickLength - 1) return Ray::Miss;
    // The cell's triangles as Bullet hands them out: (x, z), (x, z+1), (x+1, z), then
    // (x+1, z), (x, z+1), (x+1, z+1).
    btVector3 corners[4];
    getVertex(x, z, corners[0]);
    getVertex(x, z + 1, corners[1]);
    getVertex(x + 1, z, corners[2]);
    getVertex(x + 1, z + 1, corners[3]);
    CellRay ray(from, to, closest);
    ray.processTriangle(corners, 0, 0);
    btVector3 second[3] = {corners[2], corners[1], corners[3]};
    ray.processTriangle(second, 0, 0);
    if (!ray.found) return Ray::Miss;
    fraction = ray.m_hitFraction;
    normal = ray.normal;
    return Ray::Hit;
}

}  // namespace engine
