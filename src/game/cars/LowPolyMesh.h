#pragma once
// LowPolyMesh: collects flat-shaded low-poly pieces into one mesh with a sub-mesh per material
// slot (slot i is drawn with material i of the renderer). Every face gets its own vertices and
// its face normal, so the facets show; triangles are wound so that they face away from the
// piece's centre, whatever order the caller gives their corners in.
//
// The pieces a car is made of: boxes with chamfered edges, prisms extruded from a side profile
// (with bevelled side edges and a slot per profile edge), wheels with tread lugs and rims.

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Mesh;
}

namespace game {

class LowPolyMesh {
public:
    /// The side profile of a prism: points (z forward, y up) of a convex polygon in order around it.
    using Profile = std::vector<engine::Vector2>;

    /// One triangle in `slot`; flipped if needed so that it faces away from `inside`.
    void Triangle(int slot, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, const engine::Vector3& inside,
                  const engine::Vector2& uvA = {}, const engine::Vector2& uvB = {}, const engine::Vector2& uvC = {});
    /// A convex planar polygon (a fan from its first corner), facing away from `inside`. Texture
    /// coordinates come from the planar projection `uvOf` (x, z of the point by default).
    void Polygon(int slot, const std::vector<engine::Vector3>& corners, const engine::Vector3& inside);

    /// Box between `min` and `max` with its edges chamfered by `bevel` (m, 0 = sharp).
    void Box(int slot, const engine::Vector3& min, const engine::Vector3& max, float bevel = 0.0f);
    /// Prism: `profile` extruded across x from `x0` to `x1`, its side edges chamfered by `bevel`.
    /// Edge i of the profile (from point i to i + 1) is drawn with `edgeSlots[i]` (or `slot` when
    /// the list is shorter); both side faces with `sideSlot` (−1: `slot`).
    void Prism(int slot, const Profile& profile, float x0, float x1, float bevel = 0.0f,
               const std::vector<int>& edgeSlots = {}, int sideSlot = -1);
    /// Cylinder around the x axis, centre `c`, `segments` around, both caps closed.
    void CylinderX(int slot, const engine::Vector3& c, float radius, float width, int segments, int capSlot = -1);
    /// Cylinder along z (lamps, exhausts): centre `c` of its front face, depth along −z.
    void CylinderZ(int slot, const engine::Vector3& c, float radius, float depth, int segments, int capSlot = -1);

    /// Offsets following pieces by `offset` (m), for building parts around their own origin.
    void SetOffset(const engine::Vector3& offset) { m_offset = offset; }
    /// Mirrors following pieces across x = 0 as well (both sides of a symmetric car in one call).
    void SetMirrorX(bool mirror) { m_mirror = mirror; }

    int slotCount() const { return static_cast<int>(m_slots.size()); }
    std::size_t triangleCount() const;
    /// The mesh: sub-mesh i holds the triangles given slot `order[i]` (a slot listed nowhere is
    /// left out; a listed slot nothing was drawn with gives an empty sub-mesh).
    std::shared_ptr<engine::Mesh> Build(const std::vector<int>& order, const std::string& name) const;

private:
    void TriangleRaw(int slot, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, const engine::Vector3& inside,
                     engine::Vector2 uvA, engine::Vector2 uvB, engine::Vector2 uvC);

    std::vector<engine::Vector3> m_vertices;
    std::vector<engine::Vector3> m_normals;
    std::vector<engine::Vector2> m_uv;
    std::vector<std::vector<std::uint32_t>> m_slots;
    engine::Vector3 m_offset;
    bool m_mirror = false;
};

}  // namespace game
