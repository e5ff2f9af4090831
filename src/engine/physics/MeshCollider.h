#pragma once
// MeshCollider: a triangle mesh. Static (no rigid body) it collides exactly with its triangles;
// with `convex` on, or on a moving rigid body, it is the convex hull of its vertices.
#include <cstdint>
#include <vector>

#include "engine/physics/Collider.h"

class btTriangleIndexVertexArray;

namespace engine {

class MeshCollider : public Collider {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    ~MeshCollider() override;

    bool convex = false;  ///< Use the convex hull of the vertices (required on moving bodies)

    /// Replaces the mesh: vertices in the object's local frame (m), three indices per triangle.
    /// Indices outside the vertex list and incomplete triangles are dropped with a warning.
    void SetMesh(std::vector<Vector3> vertices, std::vector<std::uint32_t> triangles);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& triangles() const { return triangles_; }

protected:
    btCollisionShape* CreateShape(const Vector3& scale, bool onMovingBody) override;
    float Volume(const Vector3& scale) const override;
    std::uint64_t ShapeKey() const override;

private:
    std::vector<Vector3> vertices_;
    std::vector<std::uint32_t> triangles_;
    std::vector<float> packedVertices_;  ///< x, y, z per vertex, as Bullet reads them
    std::vector<int> packedTriangles_;
    btTriangleIndexVertexArray* meshInterface_ = nullptr;
    std::uint32_t revision_ = 0;
};

}  // namespace engine
