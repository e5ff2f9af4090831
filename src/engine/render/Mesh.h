#pragma once
// Mesh: vertices with normals, texture coordinates and optional colours, and one triangle list per
// sub-mesh. Sub-mesh i is drawn with material slot i of its MeshRenderer. Plain data: it works the
// same with and without a GPU; a back end uploads it when version() changes. A copy is a new mesh
// with its own id (its GPU copy is made separately); an assignment keeps the id and counts as a change.
// A deferred mesh (Deferred) is filled by its maker the first time its data is asked for: a
// renderer's bounds, sub-meshes or triangles, or Realize() before the arrays are read directly.

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Bounds.h"
#include "engine/render/GpuReleaseQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Mesh {
public:
    /// A mesh that `fill` fills the first time it is needed (see Realize). Built content that
    /// only a renderer reads (scenery seen through a window) costs nothing in a run without one.
    static std::shared_ptr<Mesh> Deferred(std::string name, std::function<void(Mesh&)> fill);
    /// Runs a deferred mesh's fill, once; nothing for a mesh that holds its data. Everything that
    /// reads the arrays below directly (a GPU upload, a check) calls it first.
    void Realize() const;
    /// True while a deferred mesh has not been filled.
    bool pending() const { return static_cast<bool>(m_fill); }

    std::string name;
    std::vector<Vector3> vertices;  ///< Positions in the object's local space (m)
    std::vector<Vector3> normals;   ///< Unit normals, one per vertex (or empty: RecalculateNormals)
    std::vector<Vector2> uv;        ///< Texture coordinates, one per vertex (or empty: 0, 0)
    std::vector<Color> colors;      ///< Vertex colours multiplied into the material (or empty: white)

    int subMeshCount() const {
        Realize();
        return static_cast<int>(m_subMeshes.size());
    }
    /// Sets the number of sub-meshes; new ones are empty, surplus ones are dropped.
    void SetSubMeshCount(int count);
    /// Triangle list (three vertex indices per triangle, clockwise seen from the front)
    /// of sub-mesh `subMesh`; the sub-mesh count grows to hold it.
    void SetTriangles(std::vector<std::uint32_t> indices, int subMesh = 0);
    /// Triangles of one sub-mesh; an out-of-range index gives an empty list.
    const std::vector<std::uint32_t>& GetTriangles(int subMesh) const;
    /// All sub-meshes' triangles counted together.
    std::size_t triangleCount() const;

    /// Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    void RecalculateBounds();
    /// Local bounds, as of the last RecalculateBounds (the builders call it).
    const Bounds& bounds() const {
        Realize();
        return m_bounds;
    }

    /// Call after changing the arrays directly so the GPU copy is refreshed.
    void MarkChanged() { m_gpu.Changed(); }
    std::uint64_t id() const { return m_gpu.id(); }
    std::uint64_t version() const { return m_gpu.version(); }

    /// True when every index is in range and every per-vertex array is empty or full length.
    bool IsValid() const;

private:
    std::function<void(Mesh&)> m_fill;  ///< A deferred mesh's maker, until it has run
    std::vector<std::vector<std::uint32_t>> m_subMeshes;
    Bounds m_bounds;
    GpuIdentity m_gpu;
};

}  // namespace engine
