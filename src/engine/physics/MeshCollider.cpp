/*
 * Turns a triangle list into either an exact static Bullet mesh or a convex hull. SetMesh filters
 * the triangles, repacks the data into flat arrays and asks for a rebuild; CreateShape then picks
 * the kind of shape. The static shape reads the packed arrays through meshInterface_, so both must
 * outlive it.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/physics/BulletConvert.h"

namespace engine {

MeshCollider::~MeshCollider() {
    // Leave the world while the mesh data the shape reads still exists.
    LeaveWorld();
    // Bullet's mesh shape does not own its interface, so it is freed here.
    delete meshInterface_;
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> triangles) {
    // Rounds down to whole triangles: 11 indices give 9, and 2 count as dropped.
    const std::size_t complete = triangles.size() / 3 * 3;
    std::size_t dropped = triangles.size() - complete;
    std::vector<std::uint32_t> kept;
    kept.reserve(complete);
    for (std::size_t i = 0; i < complete; i += 3) {
        const std::uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // One bad index costs the whole triangle, since Bullet would otherwise read past the
        // vertices.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
            dropped += 3;
            continue;
        }
        kept.insert(kept.end(), {a, b, c});
    }
    if (dropped > 0)
        Debug::LogWarning("MeshCollider on \"{}\": {} triangle indices out of range or incomplete were dropped", name(),
                          dropped);
    vertices_ = std::move(vertices);
    triangles_ = std::move(kept);
    packedVertices_.clear();
    packedVertices_.reserve(vertices_.size() * 3);
    for (const Vector3& v : vertices_) packedVertices_.insert(packedVertices_.end(), {v.x, v.y, v.z});
    packedTriangles_.assign(triangles_.begin(), triangles_.end());
    ++revision_;
    RebuildNow();
}

btCollisionShape* MeshCollider::CreateShape(const Vector3& scale, bool onMovingBody) {
    if (vertices_.empty()) return nullptr;
    const btVector3 s(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
    if (convex || onMovingBody) {
        if (!convex)
            Debug::LogWarning(
                "MeshCollider on \"{}\" moves with a rigid body: it collides as the convex hull of its vertices",
                name());
        auto* hull = new btConvexHullShape(packedVertices_.data(), static_cast<int>(vertices_.size()),
                                           static_cast<int>(3 * sizeof(float)));
        hull->setLocalScaling(s);
        hull->setMargin(0.01f);
        hull->optimizeConvexHull();
        return hull;
    }
    if (triangles_.empty()) return nullptr;
    // Rehome deletes the old shape before it comes here, so that shape no longer uses the previous
    // interface.
    delete meshInterface_;
    meshInterface_ = new btTriangleIndexVertexArray(
        static_cast<int>(triangles_.size() / 3), packedTriangles_.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices_.size()), packedVertices_.data(), static_cast<int>(3 * sizeof(float)));
    auto* mesh = new btBvhTriangleMeshShape(meshInterface_, true);
    mesh->setLocalScaling(s);
    return mesh;
}

// Uses the bounding box, not the enclosed volume, as the weight by which RebuildBody shares out
// mass: a mesh spanning 2 x 1 x 3 m at scale (2, 1, 1) counts as 12.
float MeshCollider::Volume(const Vector3& scale) const {
    if (vertices_.empty()) return 0.0f;
    Vector3 lo = vertices_.front(), hi = vertices_.front();
    for (const Vector3& v : vertices_) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    const Vector3 d = Vector3::Scale(hi - lo, scale);
    return std::fabs(d.x * d.y * d.z);
}

std::uint64_t MeshCollider::ShapeKey() const {
    // convex is part of the key, so flipping it alone makes the next sync rebuild the shape.
    return Mix(Mix(4, static_cast<float>(revision_)), convex ? 1.0f : 0.0f);
}

}  // namespace engine
