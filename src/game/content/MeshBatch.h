#pragma once
// MeshBatch: collects flat-shaded, vertex-coloured triangles from many shapes into one mesh, so
// hundreds of static props draw in one call. Each triangle gets its own three vertices and its
// face normal (the low-poly look). A triangle is turned to face away from a given inside point,
// so shapes need not care about winding.

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

class MeshBatch {
public:
    /// Pose applied to the points of the shapes that follow (position, heading, uniform scale).
    void SetPose(const engine::Vector3& position, float yawDegrees, float scale = 1.0f);
    void SetPose(const engine::Vector3& position, const engine::Quaternion& rotation, const engine::Vector3& scale);

    /// A triangle (local points) facing away from `inside` (local).
    void Triangle(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, const engine::Color& color,
                  const engine::Vector3& inside);
    /// A triangle wound as given (clockwise seen from its front); `doubleSided` adds the back.
    void TriangleAsIs(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, const engine::Color& color,
                      bool doubleSided = false);
    /// Quad a-b-c-d (in order around it) facing away from `inside`.
    void Quad(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c, const engine::Vector3& d,
              const engine::Color& color, const engine::Vector3& inside);

    // Shapes, in local coordinates of the pose. `sides` polygons, colours per shape.
    void Box(const engine::Vector3& center, const engine::Vector3& size, const engine::Color& color, float yaw = 0.0f);
    /// Vertical prism (or frustum, when top radius differs) from y0 to y1.
    void Prism(const engine::Vector3& base, float radiusBottom, float radiusTop, float height, int sides,
               const engine::Color& color, bool caps = true, float twist = 0.0f);
    /// Cone with its base at `base`.
    void Cone(const engine::Vector3& base, float radius, float height, int sides, const engine::Color& color,
              float twist = 0.0f);
    /// A lumpy ball: an octahedron split once, its points pushed out by `roughness` (seeded).
    void Blob(const engine::Vector3& center, const engine::Vector3& radii, const engine::Color& color, float roughness,
              std::uint32_t seed, float shadeVariation = 0.08f);
    /// Horizontal cylinder along the local x axis.
    void Log(const engine::Vector3& center, float radius, float length, int sides, const engine::Color& bark,
             const engine::Color& cut);

    std::size_t triangleCount() const { return m_vertices.size() / 3; }
    bool empty() const { return m_vertices.empty(); }
    /// The mesh (uv from the world position, for grain textures); the batch is left empty.
    std::shared_ptr<engine::Mesh> Build(const std::string& name, float uvScale = 0.35f);
    /// Like Build, into an existing mesh (its arrays and sub-meshes are replaced).
    void BuildInto(engine::Mesh& mesh, const std::string& name, float uvScale = 0.35f);

private:
    engine::Vector3 Apply(const engine::Vector3& p) const;
    void Push(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c, const engine::Color& color);

    engine::Vector3 m_position;
    engine::Quaternion m_rotation = engine::Quaternion::identity();
    engine::Vector3 m_scale = engine::Vector3::one();
    std::vector<engine::Vector3> m_vertices;
    std::vector<engine::Vector3> m_normals;
    std::vector<engine::Color> m_colors;
};

/// The mesh of what `fill` adds to a batch, for a renderer only (nothing else reads it): built
/// at once when a GPU renderer runs, else when a renderer first needs it (a headless run never
/// does, so it skips the work). `fill` must give the same triangles whenever it runs.
std::shared_ptr<engine::Mesh> BatchMesh(const std::string& name, float uvScale, std::function<void(MeshBatch&)> fill);

/// A small repeatable hash in 0..1.
float Hash01(std::uint32_t a, std::uint32_t b = 0);

}  // namespace game
