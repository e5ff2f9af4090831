/*
 * Holds triangle indices per sub-mesh beside the vertex arrays, and can put off filling them.
 * Deferred stores a fill function, and the methods that read or change the data call Realize
 * first, which runs that function once. Edits to sub-meshes and normals end in MarkChanged, while
 * RecalculateBounds only updates the bounds.
 */
#include "engine/render/Mesh.h"

namespace engine {

std::shared_ptr<Mesh> Mesh::Deferred(std::string name, std::function<void(Mesh&)> fill) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    mesh->m_fill = std::move(fill);
    return mesh;
}

void Mesh::Realize() const {
    if (!m_fill) return;
    // Filling is not a change anyone can see: the mesh reads as if it had always held the data.
    auto* self = const_cast<Mesh*>(this);
    // The function is taken out and cleared before it runs, because a fill that calls SetTriangles
    // or the like enters Realize again and would otherwise recurse. The explicit null is needed
    // since a moved-from std::function has no guaranteed state.
    const std::function<void(Mesh&)> fill = std::move(self->m_fill);
    self->m_fill = nullptr;
    fill(*self);
}

void Mesh::SetSubMeshCount(int count) {
    Realize();
    m_subMeshes.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
    MarkChanged();
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int subMesh) {
    if (subMesh < 0) return;
    Realize();
    // Grows to reach the index: setting sub-mesh 2 on an empty mesh leaves 0 and 1 empty.
    if (subMesh >= subMeshCount()) m_subMeshes.resize(static_cast<std::size_t>(subMesh) + 1);
    m_subMeshes[static_cast<std::size_t>(subMesh)] = std::move(indices);
    MarkChanged();
}

const std::vector<std::uint32_t>& Mesh::GetTriangles(int subMesh) const {
    static const std::vector<std::uint32_t> kEmpty;
    Realize();
    if (subMesh < 0 || subMesh >= subMeshCount()) return kEmpty;
    return m_subMeshes[static_cast<std::size_t>(subMesh)];
}

std::size_t Mesh::triangleCount() const {
    Realize();
    std::size_t n = 0;
    // Whole triangles only: 7 indices count as 2.
    for (const auto& s : m_subMeshes) n += s.size() / 3;
    return n;
}

void Mesh::RecalculateNormals() {
    Realize();
    normals.assign(vertices.size(), Vector3::zero());
    for (const auto& tris : m_subMeshes) {
        // Leftover indices are skipped: with 7, the loop runs for i = 0 and 3.
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
            std::uint32_t a = tris[i], b = tris[i + 1], c = tris[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            // Clockwise seen from the front in our left-handed frame (x right, y up, z forward): the
            // front normal is (b - a) x (c - a). Its length is twice the area: area weighting.
            Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    // A vertex with no usable triangle, or whose normals cancel out, has a zero sum that gives no
    // direction, so it gets up.
    for (auto& n : normals) n = n.sqrMagnitude() > 0.0f ? n.normalized() : Vector3::up();
    MarkChanged();
}

void Mesh::RecalculateBounds() {
    Realize();
    if (vertices.empty()) {
        m_bounds = Bounds();
        return;
    }
    // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it.
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const auto& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    m_bounds.SetMinMax(lo, hi);
}

bool Mesh::IsValid() const {
    Realize();
    const std::size_t n = vertices.size();
    // Normals, uv and colors are optional: each is either empty or has one entry per vertex.
    if (!normals.empty() && normals.size() != n) return false;
    if (!uv.empty() && uv.size() != n) return false;
    if (!colors.empty() && colors.size() != n) return false;
    for (const auto& tris : m_subMeshes) {
        if (tris.size() % 3 != 0) return false;
        for (std::uint32_t i : tris)
            if (i >= n) return false;
    }
    return true;
}

}  // namespace engine
