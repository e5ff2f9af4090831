#include "engine/render/MeshBuilder.h"

#include "engine/math/Mathf.h"

#include <algorithm>

namespace engine {

namespace {

using Index = std::uint32_t;

// Adds a quad a-b-c-d (clockwise seen from the front) as two triangles.
void Quad(std::vector<Index>& tris, Index a, Index b, Index c, Index d) { tris.insert(tris.end(), {a, b, c, a, c, d}); }

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> mesh) {
    mesh->RecalculateBounds();
    mesh->MarkChanged();
    return mesh;
}

}  // namespace

std::shared_ptr<Mesh> MeshBuilder::Box(const Vector3& size) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Box";
    const Vector3 h = size * 0.5f;
    // Each face: its normal and two in-plane axes u (right) and v (up) as seen from outside, so the
    // corners -u-v, -u+v, +u+v, +u-v run clockwise seen from the front.
    struct Face {
        Vector3 n, u, v;
    };
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // back (-z), seen from -z: +x is to the right
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},   // front (+z)
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // right (+x)
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},  // left (-x)
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // top (+y)
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // bottom (-y)
    };
    std::vector<Index> tris;
    for (const Face& f : faces) {
        const Index base = static_cast<Index>(mesh->vertices.size());
        const float su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
        for (int k = 0; k < 4; ++k) {
            Vector3 p = f.n + f.u * su[k] + f.v * sv[k];
            mesh->vertices.push_back(Vector3::Scale(p, h));
            mesh->normals.push_back(f.n);
            mesh->uv.push_back({su[k] * 0.5f + 0.5f, sv[k] * 0.5f + 0.5f});
        }
        Quad(tris, base, base + 1, base + 2, base + 3);
    }
    mesh->SetTriangles(std::move(tris), 0);
    return Finish(mesh);
}

std::shared_ptr<Mesh> MeshBuilder::Plane(float width, float depth, int segmentsX, int segmentsZ) {
    auto mesh = Terrain(
        width, depth, segmentsX, segmentsZ, [](float, float) { return 0.0f; }, 0.0f);
    mesh->name = "Plane";
    return mesh;
}

std::shared_ptr<Mesh> MeshBuilder::Terrain(float width, float depth, int segmentsX, int segmentsZ,
                                           const HeightFunction& height, float uvTile, const ColorFunction& color) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Terrain";
    const int nx = std::max(1, segmentsX), nz = std::max(1, segmentsZ);
    const float dx = width / static_cast<float>(nx), dz = depth / static_cast<float>(nz);
    auto h = [&](float x, float z) { return height ? height(x, z) : 0.0f; };
    for (int j = 0; j <= nz; ++j) {
        for (int i = 0; i <= nx; ++i) {
            const float x = -width * 0.5f + dx * static_cast<float>(i);
            const float z = -depth * 0.5f + dz * static_cast<float>(j);
            Vector3 p{x, h(x, z), z};
            // Normal from central differences of the height field: (-dh/dx, 1, -dh/dz).
            const float ex = Mathf::Max(dx * 0.5f, 1e-3f), ez = Mathf::Max(dz * 0.5f, 1e-3f);
            const float gx = (h(x + ex, z) - h(x - ex, z)) / (2.0f * ex);
            const float gz = (h(x, z + ez) - h(x, z - ez)) / (2.0f * ez);
            Vector3 n = Vector3{-gx, 1.0f, -gz}.normalized();
            mesh->vertices.push_back(p);
            mesh->normals.push_back(n);
            if (uvTile > 0.0f)
                mesh->uv.push_back({x / uvTile, z / uvTile});
            else
                mesh->uv.push_back(
                    {static_cast<float>(i) / static_cast<float>(nx), static_cast<float>(j) / static_cast<float>(nz)});
            if (color) mesh->colors.push_back(color(p, n));
        }
    }
    std::vector<Index> tris;
    tris.reserve(static_cast<std::size_t>(nx * nz * 6));
    const Index row = static_cast<Index>(nx + 1);
    for (int j = 0; j < nz; ++j) {
        for (int i = 0; i < nx; ++i) {
            const Index a = static_cast<Index>(j) * row + static_cast<Index>(i);
            // Seen from above (+y) with +z up the page: a (near left), a+row (far left),
            // a+row+1 (far right), a+1 (near right) runs clockwise.
            Quad(tris, a, a + row, a + row + 1, a + 1);
        }
    }
    mesh->SetTriangles(std::move(tris), 0);
    return Finish(mesh);
}

std::shared_ptr<Mesh> MeshBuilder::Cylinder(float radius, float width, int segments) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cylinder";
    const int n = std::max(3, segments);
    const float hw = width * 0.5f;
    std::vector<Index> tread, caps;
    // Tread: a ring of vertex pairs (left x = -hw, right x = +hw), the seam duplicated for uv.
    for (int k = 0; k <= n; ++k) {
        const float a = 2.0f * Mathf::PI * static_cast<float>(k) / static_cast<float>(n);
        const Vector3 radial{0.0f, Mathf::Cos(a), Mathf::Sin(a)};
        const float u = static_cast<float>(k) / static_cast<float>(n);
        mesh->vertices.push_back({-hw, radial.y * radius, radial.z * radius});
        mesh->vertices.push_back({hw, radial.y * radius, radial.z * radius});
        mesh->normals.push_back(radial);
        mesh->normals.push_back(radial);
        mesh->uv.push_back({u, 0.0f});
        mesh->uv.push_back({u, 1.0f});
    }
    for (int k = 0; k < n; ++k) {
        const Index l0 = static_cast<Index>(2 * k), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        // The angle runs from +y toward +z; seen from outside that is clockwise with l0, r0, r1, l1.
        Quad(tread, l0, l1, r1, r0);
    }
    // Caps: a centre vertex and a ring per side.
    for (int side = 0; side < 2; ++side) {
        const float sx = side == 0 ? -1.0f : 1.0f;
        const Vector3 nrm{sx, 0.0f, 0.0f};
        const Index centre = static_cast<Index>(mesh->vertices.size());
        mesh->vertices.push_back({sx * hw, 0.0f, 0.0f});
        mesh->normals.push_back(nrm);
        mesh->uv.push_back({0.5f, 0.5f});
        for (int k = 0; k < n; ++k) {
            const float a = 2.0f * Mathf::PI * static_cast<float>(k) / static_cast<float>(n);
            const float c = Mathf::Cos(a), s = Mathf::Sin(a);
            mesh->vertices.push_back({sx * hw, c * radius, s * radius});
            mesh->normals.push_back(nrm);
            mesh->uv.push_back({0.5f + 0.5f * s, 0.5f + 0.5f * c});
        }
        for (int k = 0; k < n; ++k) {
            const Index p0 = centre + 1 + static_cast<Index>(k);
            const Index p1 = centre + 1 + static_cast<Index>((k + 1) % n);
            // (p0 - centre) x (p1 - centre) points along +x: the right cap's order, reversed on the left.
            if (side == 0)
                caps.insert(caps.end(), {centre, p1, p0});
            else
                caps.insert(caps.end(), {centre, p0, p1});
        }
    }
    mesh->SetTriangles(std::move(tread), 0);
    mesh->SetTriangles(std::move(caps), 1);
    return Finish(mesh);
}

std::shared_ptr<Mesh> MeshBuilder::Cone(float radius, float length, int segments) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Cone";
    const int n = std::max(3, segments);
    std::vector<Index> tris;
    const float slope = radius / Mathf::Max(length, 1e-6f);
    for (int k = 0; k < n; ++k) {
        const float a0 = 2.0f * Mathf::PI * static_cast<float>(k) / static_cast<float>(n);
        const float a1 = 2.0f * Mathf::PI * static_cast<float>(k + 1) / static_cast<float>(n);
        const float am = 0.5f * (a0 + a1);
        const Index base = static_cast<Index>(mesh->vertices.size());
        // Side triangle: two base points and the tip, each with the side's slanted normal.
        const Vector3 p0{Mathf::Cos(a0) * radius, Mathf::Sin(a0) * radius, 0.0f};
        const Vector3 p1{Mathf::Cos(a1) * radius, Mathf::Sin(a1) * radius, 0.0f};
        auto sideNormal = [&](float a) { return Vector3{Mathf::Cos(a), Mathf::Sin(a), slope}.normalized(); };
        mesh->vertices.insert(mesh->vertices.end(), {p0, p1, {0.0f, 0.0f, length}});
        mesh->normals.insert(mesh->normals.end(), {sideNormal(a0), sideNormal(a1), sideNormal(am)});
        mesh->uv.insert(mesh->uv.end(), {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 1.0f}});
        tris.insert(tris.end(), {base, base + 1, base + 2});
        // Base triangle facing -z.
        const Index b = static_cast<Index>(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), {{0.0f, 0.0f, 0.0f}, p0, p1});
        mesh->normals.insert(mesh->normals.end(), 3, Vector3::back());
        mesh->uv.insert(mesh->uv.end(), {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 0.0f}});
        tris.insert(tris.end(), {b, b + 2, b + 1});
    }
    mesh->SetTriangles(std::move(tris), 0);
    return Finish(mesh);
}

std::shared_ptr<Mesh> MeshBuilder::Sphere(float radius, int segments, int rings) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Sphere";
    const int ns = std::max(3, segments), nr = std::max(2, rings);
    for (int r = 0; r <= nr; ++r) {
        const float polar = Mathf::PI * static_cast<float>(r) / static_cast<float>(nr);  // 0 at the top
        for (int s = 0; s <= ns; ++s) {
            const float az = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(ns);
            const Vector3 n{Mathf::Sin(polar) * Mathf::Sin(az), Mathf::Cos(polar), Mathf::Sin(polar) * Mathf::Cos(az)};
            mesh->vertices.push_back(n * radius);
            mesh->normals.push_back(n);
            mesh->uv.push_back({static_cast<float>(s) / static_cast<float>(ns),
                                1.0f - static_cast<float>(r) / static_cast<float>(nr)});
        }
    }
    std::vector<Index> tris;
    const Index row = static_cast<Index>(ns + 1);
    for (int r = 0; r < nr; ++r) {
        for (int s = 0; s < ns; ++s) {
            const Index a = static_cast<Index>(r) * row + static_cast<Index>(s);
            // Seen from outside with the pole up, a is upper-left and the azimuth grows to the left
            // (from +z toward +x is leftward seen from outside at +z): a, a+row, a+row+1, a+1 is clockwise.
            Quad(tris, a, a + row, a + row + 1, a + 1);
        }
    }
    mesh->SetTriangles(std::move(tris), 0);
    return Finish(mesh);
}

}  // namespace engine
