/*
 * Turns boxes, prisms and cylinders into flat-shaded triangles, gathered by material slot until
 * Build copies them into an engine mesh. The shape methods hand their triangles to Triangle, which
 * applies mirror and offset, and on to TriangleRaw, which settles the winding and appends the
 * vertices. Winding comes from a point inside the piece, so corner order is free but pieces must
 * be convex. Offset and mirror affect only pieces added after they are set.
 */
#include "game/cars/LowPolyMesh.h"

#include "engine/math/Mathf.h"
#include "engine/render/Mesh.h"

#include <algorithm>

namespace game {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

namespace {

// Planar texture coordinates seen from above: a car-sized picture spans 4 m across and 8 m along.
Vector2 TopUv(const Vector3& p) { return {0.5f + p.x / 4.0f, 0.5f + p.z / 8.0f}; }

Vector3 Centroid(const std::vector<Vector3>& points) {
    Vector3 c;
    for (const Vector3& p : points) c += p;
    return points.empty() ? c : c / static_cast<float>(points.size());
}

// The profile moved inward by `d` on every edge (a convex polygon stays convex for small d).
LowPolyMesh::Profile Inset(const LowPolyMesh::Profile& p, float d) {
    // Each edge normal is turned towards the mean of the corners, so the profile may run either
    // way round.
    const size_t n = p.size();
    if (d <= 0.0f || n < 3) return p;
    Vector2 centre;
    for (const Vector2& q : p) centre = centre + q;
    centre = centre / static_cast<float>(n);
    auto inward = [&](size_t i) {
        const Vector2 a = p[i], b = p[(i + 1) % n];
        Vector2 e = (b - a).normalized();
        Vector2 normal{-e.y, e.x};
        if (Vector2::Dot(normal, centre - a) < 0.0f) normal = normal * -1.0f;
        return normal;
    };
    LowPolyMesh::Profile out(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector2 n1 = inward((i + n - 1) % n), n2 = inward(i);
        // A corner must move by d along both neighbouring edge normals, which is (n1 + n2) * d /
        // (1 + n1·n2). For a right-angled corner at (0, 0) the dot product is 0, so d = 0.1 moves
        // it to (0.1, 0.1). Nearly opposite normals would divide by almost 0, hence the fallback.
        const float k = 1.0f + Vector2::Dot(n1, n2);
        out[i] = k > 1e-3f ? p[i] + (n1 + n2) * (d / k) : p[i] + n2 * d;
    }
    return out;
}

}  // namespace

// `slot` must be 0 or more; one past the end grows the list and leaves the skipped slots empty. A
// degenerate triangle returns before that, so it adds neither vertices nor a slot.
void LowPolyMesh::TriangleRaw(int slot, Vector3 a, Vector3 b, Vector3 c, const Vector3& inside, Vector2 uvA,
                              Vector2 uvB, Vector2 uvC) {
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.sqrMagnitude() < 1e-12f) return;  // degenerate
    // A normal pointing back towards `inside` means the winding is reversed. Swapping b and c
    // turns it round, and their texture coordinates must go with them.
    if (Vector3::Dot(n, (a + b + c) / 3.0f - inside) < 0.0f) {
        std::swap(b, c);
        std::swap(uvB, uvC);
        n = n * -1.0f;
    }
    n = n.normalized();
    if (slot >= static_cast<int>(m_slots.size())) m_slots.resize(static_cast<size_t>(slot) + 1);
    auto& tris = m_slots[static_cast<size_t>(slot)];
    const auto base = static_cast<std::uint32_t>(m_vertices.size());
    m_vertices.insert(m_vertices.end(), {a, b, c});
    m_normals.insert(m_normals.end(), {n, n, n});
    m_uv.insert(m_uv.end(), {uvA, uvB, uvC});
    tris.insert(tris.end(), {base, base + 1, base + 2});
}

void LowPolyMesh::Triangle(int slot, Vector3 a, Vector3 b, Vector3 c, const Vector3& inside, const Vector2& uvA,
                           const Vector2& uvB, const Vector2& uvC) {
    // Three zero coordinates count as none given. The picture is then projected from above onto
    // the moved point: x = 1, z = 2 gives (0.75, 0.75).
    const bool planar = uvA == Vector2{} && uvB == Vector2{} && uvC == Vector2{};
    auto emit = [&](float sx) {
        // The mirror acts before the offset: with an x offset of 1, x = 0.5 lands at 1.5 and its
        // copy at 0.5. `inside` is mirrored too, so that the copy also winds outwards.
        auto m = [&](Vector3 p) { return Vector3{p.x * sx, p.y, p.z} + m_offset; };
        const Vector3 ma = m(a), mb = m(b), mc = m(c), mi = m(inside);
        TriangleRaw(slot, ma, mb, mc, mi, planar ? TopUv(ma) : uvA, planar ? TopUv(mb) : uvB, planar ? TopUv(mc) : uvC);
    };
    emit(1.0f);
    if (m_mirror) emit(-1.0f);
}

void LowPolyMesh::Polygon(int slot, const std::vector<Vector3>& corners, const Vector3& inside) {
    for (size_t i = 1; i + 1 < corners.size(); ++i) Triangle(slot, corners[0], corners[i], corners[i + 1], inside);
}

void LowPolyMesh::Box(int slot, const Vector3& min, const Vector3& max, float bevel) {
    // A box is a prism of its side profile (z, y) across x.
    const float b = std::min({bevel, (max.y - min.y) * 0.45f, (max.z - min.z) * 0.45f});
    // The chamfer takes at most 45% of height and depth, which keeps a flat strip between opposite
    // corners: a height of 0.1 m limits it to 0.045.
    Profile profile;
    if (b > 0.0f)
        profile = {{min.z + b, min.y}, {max.z - b, min.y}, {max.z, min.y + b}, {max.z, max.y - b},
                   {max.z - b, max.y}, {min.z + b, max.y}, {min.z, max.y - b}, {min.z, min.y + b}};
    else
        profile = {{min.z, min.y}, {max.z, min.y}, {max.z, max.y}, {min.z, max.y}};
    Prism(slot, profile, min.x, max.x, std::min(bevel, (max.x - min.x) * 0.45f));
}

void LowPolyMesh::Prism(int slot, const Profile& profile, float x0, float x1, float bevel,
                        const std::vector<int>& edgeSlots, int sideSlot) {
    const size_t n = profile.size();
    if (n < 3) return;
    // For x from -1 to 1 and a bevel of 0.1, the full profile spans -0.9 to 0.9, and the side
    // faces at -1 and 1 use the profile inset by 0.1. The chamfers join the two.
    const float b = std::clamp(bevel, 0.0f, std::abs(x1 - x0) * 0.45f);
    const Profile inner = Inset(profile, b);
    const float lo = std::min(x0, x1), hi = std::max(x0, x1);
    auto at = [](const Vector2& p, float x) { return Vector3{x, p.y, p.x}; };
    std::vector<Vector3> all;
    for (const Vector2& p : profile) all.push_back(at(p, (lo + hi) * 0.5f));
    const Vector3 inside = Centroid(all);
    auto edgeSlot = [&](size_t i) { return i < edgeSlots.size() ? edgeSlots[i] : slot; };
    const int side = sideSlot >= 0 ? sideSlot : slot;

    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const int s = edgeSlot(i);
        // The strip across the top between the two bevels …
        Triangle(s, at(profile[i], lo + b), at(profile[j], lo + b), at(profile[j], hi - b), inside);
        Triangle(s, at(profile[i], lo + b), at(profile[j], hi - b), at(profile[i], hi - b), inside);
        if (b <= 0.0f) continue;
        // … and the chamfers down to the inset side faces.
        Triangle(s, at(inner[i], lo), at(inner[j], lo), at(profile[j], lo + b), inside);
        Triangle(s, at(inner[i], lo), at(profile[j], lo + b), at(profile[i], lo + b), inside);
        Triangle(s, at(inner[i], hi), at(inner[j], hi), at(profile[j], hi - b), inside);
        Triangle(s, at(inner[i], hi), at(profile[j], hi - b), at(profile[i], hi - b), inside);
    }
    std::vector<Vector3> left, right;
    for (const Vector2& p : inner) {
        left.push_back(at(p, lo));
        right.push_back(at(p, hi));
    }
    Polygon(side, left, inside);
    Polygon(side, right, inside);
}

// Each segment adds two wall triangles and one per cap, so 12 segments give 48 triangles.
void LowPolyMesh::CylinderX(int slot, const Vector3& c, float radius, float width, int segments, int capSlot) {
    const int n = std::max(3, segments);
    const float hw = width * 0.5f;
    const int cap = capSlot >= 0 ? capSlot : slot;
    for (int k = 0; k < n; ++k) {
        const float a0 = 2.0f * Mathf::PI * static_cast<float>(k) / static_cast<float>(n);
        const float a1 = 2.0f * Mathf::PI * static_cast<float>(k + 1) / static_cast<float>(n);
        const Vector3 r0{0.0f, Mathf::Cos(a0) * radius, Mathf::Sin(a0) * radius};
        const Vector3 r1{0.0f, Mathf::Cos(a1) * radius, Mathf::Sin(a1) * radius};
        const Vector3 l{-hw, 0, 0}, r{hw, 0, 0};
        Triangle(slot, c + l + r0, c + l + r1, c + r + r1, c);
        Triangle(slot, c + l + r0, c + r + r1, c + r + r0, c);
        Triangle(cap, c + l, c + l + r0, c + l + r1, c);
        Triangle(cap, c + r, c + r + r0, c + r + r1, c);
    }
}

void LowPolyMesh::CylinderZ(int slot, const Vector3& c, float radius, float depth, int segments, int capSlot) {
    const int n = std::max(3, segments);
    const int cap = capSlot >= 0 ? capSlot : slot;
    const Vector3 back{0, 0, -depth};
    // c lies in the front face, so measuring from it would give the front cap a dot product of 0
    // and leave its winding unchecked. Half the depth back is inside for every face.
    const Vector3 mid = c + back * 0.5f;
    for (int k = 0; k < n; ++k) {
        const float a0 = 2.0f * Mathf::PI * static_cast<float>(k) / static_cast<float>(n);
        const float a1 = 2.0f * Mathf::PI * static_cast<float>(k + 1) / static_cast<float>(n);
        const Vector3 r0{Mathf::Cos(a0) * radius, Mathf::Sin(a0) * radius, 0.0f};
        const Vector3 r1{Mathf::Cos(a1) * radius, Mathf::Sin(a1) * radius, 0.0f};
        Triangle(slot, c + r0, c + r1, c + back + r1, mid);
        Triangle(slot, c + r0, c + back + r1, c + back + r0, mid);
        Triangle(cap, c, c + r0, c + r1, mid);
        Triangle(slot, c + back, c + back + r0, c + back + r1, mid);
    }
}

std::size_t LowPolyMesh::triangleCount() const {
    std::size_t n = 0;
    for (const auto& s : m_slots) n += s.size() / 3;
    return n;
}

// With order {2, 0}, sub-mesh 0 gets slot 2 and sub-mesh 1 gets slot 0. All vertices are copied,
// even those of slots not listed. The builder is unchanged, so it can build again with another
// order.
std::shared_ptr<engine::Mesh> LowPolyMesh::Build(const std::vector<int>& order, const std::string& name) const {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    mesh->vertices = m_vertices;
    mesh->normals = m_normals;
    mesh->uv = m_uv;
    mesh->SetSubMeshCount(static_cast<int>(order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        const int s = order[i];
        mesh->SetTriangles(s >= 0 && s < slotCount() ? m_slots[static_cast<size_t>(s)] : std::vector<std::uint32_t>{},
                           static_cast<int>(i));
    }
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    return mesh;
}

}  // namespace game
