/*
 * Turns simple shapes into flat-shaded triangles and packs them into a mesh. The shape methods
 * break down into Triangle or Quad calls, which settle the winding in local space, apply the
 * current pose and hand the points to Push, where normal and shaded colour are added. The pose is
 * shared state: it holds for the shapes added after SetPose until the next SetPose, and building a
 * mesh does not reset it. BuildInto moves the collected arrays out, so the batch can then be
 * filled again.
 */
#include "game/content/MeshBatch.h"

#include "engine/math/Mathf.h"
#include "engine/render/RenderSystem.h"

#include <cmath>

namespace game {

using engine::Color;
using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

// Mixes both inputs with wrapping unsigned arithmetic, so the same pair gives the same value on
// each run. The low 24 bits are kept because a float holds them exactly; dividing by 0xFFFFFF
// makes both 0 and 1 possible results.
float Hash01(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 374761393u + b * 668265263u + 0x9E3779B9u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF);
}

void MeshBatch::SetPose(const Vector3& position, float yawDegrees, float scale) {
    SetPose(position, Quaternion::Euler(0.0f, yawDegrees, 0.0f), Vector3::one() * scale);
}

void MeshBatch::SetPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    m_position = position;
    m_rotation = rotation;
    m_scale = scale;
}

// Scale comes first, then rotation, then position, so the scale acts along the shape's own axes.
Vector3 MeshBatch::Apply(const Vector3& p) const { return m_position + m_rotation * Vector3::Scale(p, m_scale); }

// Takes points that are already posed, so the normal is right under an uneven scale too. The
// length of the cross product is twice the triangle's area; slivers near zero are dropped because
// they have no usable normal, so a shape may add fewer triangles than it asked for.
void MeshBatch::Push(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color) {
    Vector3 n = Vector3::Cross(b - a, c - a);
    const float len = n.magnitude();
    if (len < 1e-9f) return;
    n = n / len;
    // Light from above a little stronger on the colour of up-facing faces: a hint of ambient
    // occlusion on the undersides keeps props from looking pasted on.
    const float shade = 0.82f + 0.18f * Mathf::Clamp01(n.y * 0.5f + 0.5f);
    // A face turned straight up keeps its full colour, a vertical one gets 0.91 of it and one
    // facing down 0.82.
    const Color c2{color.r * shade, color.g * shade, color.b * shade, color.a};
    for (const Vector3* p : {&a, &b, &c}) {
        m_vertices.push_back(*p);
        m_normals.push_back(n);
        m_colors.push_back(c2);
    }
}

// If the normal points towards the inside point, swapping b and c turns the face round. The test
// runs before the pose is applied, so a pose scale that mirrors the shape would turn its faces
// inward. An inside point in the triangle's own plane gives 0 and leaves the order as passed.
void MeshBatch::Triangle(Vector3 a, Vector3 b, Vector3 c, const Color& color, const Vector3& inside) {
    const Vector3 n = Vector3::Cross(b - a, c - a);
    const Vector3 centre = (a + b + c) / 3.0f;
    if (Vector3::Dot(n, centre - inside) < 0) std::swap(b, c);
    Push(Apply(a), Apply(b), Apply(c), color);
}

void MeshBatch::TriangleAsIs(Vector3 a, Vector3 b, Vector3 c, const Color& color, bool doubleSided) {
    Push(Apply(a), Apply(b), Apply(c), color);
    // The back is a second triangle with its own opposite normal, so the two sides are lit and
    // shaded separately.
    if (doubleSided) Push(Apply(a), Apply(c), Apply(b), color);
}

void MeshBatch::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, const Color& color,
                     const Vector3& inside) {
    // Splits along the a-c diagonal, so the corners must go round the outline; a crossed order
    // would make overlapping triangles. Either winding direction will do.
    Triangle(a, b, c, color, inside);
    Triangle(a, c, d, color, inside);
}

void MeshBatch::Box(const Vector3& center, const Vector3& size, const Color& color, float yaw) {
    const Vector3 h = size * 0.5f;
    const Quaternion q = Quaternion::Euler(0, yaw, 0);
    Vector3 p[8];
    // The bits of the corner index choose the signs: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5
    // is therefore +x, -y, +z, and the face 0, 1, 3, 2 is the one at -z.
    for (int i = 0; i < 8; ++i)
        p[i] = center + q * Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) Quad(p[f[0]], p[f[1]], p[f[2]], p[f[3]], color, center);
}

void MeshBatch::Prism(const Vector3& base, float r0, float r1, float height, int sides, const Color& color, bool caps,
                      float twist) {
    const Vector3 inside = base + Vector3{0, height * 0.5f, 0};
    for (int i = 0; i < sides; ++i) {
        // Twist is counted in sides, not degrees: 0.5 on a six-sided prism turns it by 30 degrees.
        const float a0 = (i + twist) * 2.0f * Mathf::PI / sides, a1 = (i + 1 + twist) * 2.0f * Mathf::PI / sides;
        const Vector3 b0 = base + Vector3{std::sin(a0) * r0, 0, std::cos(a0) * r0};
        const Vector3 b1 = base + Vector3{std::sin(a1) * r0, 0, std::cos(a1) * r0};
        const Vector3 t0 = base + Vector3{std::sin(a0) * r1, height, std::cos(a0) * r1};
        const Vector3 t1 = base + Vector3{std::sin(a1) * r1, height, std::cos(a1) * r1};
        Quad(b0, b1, t1, t0, color, inside);
        if (caps) {
            // The caps need other inside points than the walls. A point above the bottom cap makes
            // it face down, and the base centre makes the top cap face up.
            Triangle(base, b0, b1, color, inside + Vector3{0, height, 0});
            Triangle(base + Vector3{0, height, 0}, t0, t1, color, base);
        }
    }
}

void MeshBatch::Cone(const Vector3& base, float radius, float height, int sides, const Color& color, float twist) {
    const Vector3 tip = base + Vector3{0, height, 0};
    const Vector3 inside = base + Vector3{0, height * 0.3f, 0};
    for (int i = 0; i < sides; ++i) {
        const float a0 = (i + twist) * 2.0f * Mathf::PI / sides, a1 = (i + 1 + twist) * 2.0f * Mathf::PI / sides;
        const Vector3 b0 = base + Vector3{std::sin(a0) * radius, 0, std::cos(a0) * radius};
        const Vector3 b1 = base + Vector3{std::sin(a1) * radius, 0, std::cos(a1) * radius};
        // Alternate faces a touch lighter and darker: the facets read even in flat light.
        const float v = (i % 2 == 0) ? 1.04f : 0.94f;
        Triangle(b0, b1, tip, Color{color.r * v, color.g * v, color.b * v, color.a}, inside);
        // The underside is added too, darker, and turned away from the tip so that it faces down.
        Triangle(base, b0, b1, color * 0.8f, tip);
    }
}

void MeshBatch::Blob(const Vector3& center, const Vector3& radii, const Color& color, float roughness,
                     std::uint32_t seed, float shadeVariation) {
    // Octahedron, each face split into four, points on the unit sphere then jittered.
    static const Vector3 v[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    static const int f[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {0, 4, 3}, {4, 1, 3}, {1, 5, 3}, {5, 0, 3}};
    auto jitter = [&](Vector3 p) {
        p = p.normalized();
        // The same point always moves the same way, so shared edges stay closed.
        const std::uint32_t key = static_cast<std::uint32_t>(std::lround(p.x * 1000) * 73856093) ^
                                  static_cast<std::uint32_t>(std::lround(p.y * 1000) * 19349663) ^
                                  static_cast<std::uint32_t>(std::lround(p.z * 1000) * 83492791);
        // The factor runs from 1 - roughness to 1 + roughness: with 0.35 and a hash of 0.9 it is
        // 1.28. Roughness should stay below 1, or a point could reach the centre or pass through
        // it.
        const float k = 1.0f + roughness * (Hash01(key, seed) - 0.5f) * 2.0f;
        return center + Vector3::Scale(p * k, radii);
    };
    int face = 0;
    for (const auto& t : f) {
        const Vector3 a = v[t[0]], b = v[t[1]], c = v[t[2]];
        const Vector3 ab = (a + b) * 0.5f, bc = (b + c) * 0.5f, ca = (c + a) * 0.5f;
        // Three corner triangles and the middle one, giving 32 for the whole ball. The midpoints
        // lie inside the sphere until jitter normalises them.
        const Vector3 tris[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
        for (const auto& tri : tris) {
            // The running face number gives each small triangle its own brightness, within 1 ±
            // shadeVariation.
            const float s = 1.0f + shadeVariation * (Hash01(seed, static_cast<std::uint32_t>(face++)) - 0.5f) * 2.0f;
            Triangle(jitter(tri[0]), jitter(tri[1]), jitter(tri[2]),
                     Color{color.r * s, color.g * s, color.b * s, color.a}, center);
        }
    }
}

void MeshBatch::Log(const Vector3& center, float radius, float length, int sides, const Color& bark, const Color& cut) {
    const float h = length * 0.5f;
    for (int i = 0; i < sides; ++i) {
        const float a0 = i * 2.0f * Mathf::PI / sides, a1 = (i + 1) * 2.0f * Mathf::PI / sides;
        const Vector3 p0 = center + Vector3{0, std::cos(a0) * radius, std::sin(a0) * radius};
        const Vector3 p1 = center + Vector3{0, std::cos(a1) * radius, std::sin(a1) * radius};
        const Vector3 dx{h, 0, 0};
        Quad(p0 - dx, p1 - dx, p1 + dx, p0 + dx, bark, center);
        // Each end disc uses the centre of the opposite end as its inside point, so both face
        // outwards.
        Triangle(center - dx, p0 - dx, p1 - dx, cut, center + dx);
        Triangle(center + dx, p0 + dx, p1 + dx, cut, center - dx);
    }
}

std::shared_ptr<engine::Mesh> MeshBatch::Build(const std::string& name, float uvScale) {
    auto mesh = std::make_shared<engine::Mesh>();
    BuildInto(*mesh, name, uvScale);
    return mesh;
}

// Positions are already posed, so the uv runs on across neighbouring shapes instead of starting
// again for each one.
void MeshBatch::BuildInto(engine::Mesh& mesh, const std::string& name, float uvScale) {
    mesh.name = name;
    mesh.vertices = std::move(m_vertices);
    mesh.normals = std::move(m_normals);
    mesh.colors = std::move(m_colors);
    mesh.uv.clear();
    mesh.uv.reserve(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const Vector3& p = mesh.vertices[i];
        const Vector3& n = mesh.normals[i];
        // Project on the plane the face turns to most.
        if (std::fabs(n.y) > 0.7f)
            mesh.uv.push_back({p.x * uvScale, p.z * uvScale});
        else if (std::fabs(n.x) > std::fabs(n.z))
            mesh.uv.push_back({p.z * uvScale, p.y * uvScale});
        else
            mesh.uv.push_back({p.x * uvScale, p.y * uvScale});
    }
    std::vector<std::uint32_t> idx(mesh.vertices.size());
    // Triangles share no vertices, so the indices simply count up: 0, 1, 2 is the first triangle.
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<std::uint32_t>(i);
    mesh.SetSubMeshCount(1);
    mesh.SetTriangles(std::move(idx), 0);
    mesh.RecalculateBounds();
    mesh.MarkChanged();
    // A moved-from vector is valid but its content is unspecified; clearing makes the batch
    // reliably empty for reuse.
    m_vertices.clear();
    m_normals.clear();
    m_colors.clear();
}

std::shared_ptr<engine::Mesh> BatchMesh(const std::string& name, float uvScale, std::function<void(MeshBatch&)> fill) {
    const engine::RenderSystem* render = engine::RenderSystem::Current();
    if (render != nullptr && render->hasGpu()) {
        MeshBatch batch;
        fill(batch);
        return batch.Build(name, uvScale);
    }
    // Here fill is stored and runs later, so anything it captures by reference must still be alive
    // then. In the branch above it runs before the function returns.
    return engine::Mesh::Deferred(name, [name, uvScale, fill = std::move(fill)](engine::Mesh& mesh) {
        MeshBatch batch;
        fill(batch);
        batch.BuildInto(mesh, name, uvScale);
    });
}

}  // namespace game
