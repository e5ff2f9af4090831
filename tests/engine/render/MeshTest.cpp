// Meshes built in code: every builder must give a valid mesh whose triangles face the way its
// normals say (clockwise seen from the front), whose bounds hold every vertex, and whose size is
// what was asked.

#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace engine;

namespace {

struct BuilderCase {
    std::string name;
    std::function<std::shared_ptr<Mesh>()> build;
    Vector3 size;  // expected bounds size
    int subMeshes;
};

// Fraction of triangles whose geometric front (b - a) x (c - a) agrees with their vertex normals.
float FrontFacingAgreement(const Mesh& m) {
    int agree = 0, total = 0;
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& t = m.GetTriangles(s);
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const Vector3 a = m.vertices[t[i]], b = m.vertices[t[i + 1]], c = m.vertices[t[i + 2]];
            const Vector3 face = Vector3::Cross(b - a, c - a);
            const Vector3 n = m.normals[t[i]] + m.normals[t[i + 1]] + m.normals[t[i + 2]];
            if (face.sqrMagnitude() < 1e-12f) continue;  // degenerate (a pole of the sphere)
            ++total;
            if (Vector3::Dot(face, n) > 0.0f) ++agree;
        }
    }
    return total == 0 ? 0.0f : static_cast<float>(agree) / static_cast<float>(total);
}

}  // namespace

TEST(MeshBuilder, EveryShapeIsValidFacesOutwardAndHasItsSize) {
    const BuilderCase cases[] = {
        // name, builder, size of the bounds, sub-meshes
        {"box",
         [] {
             return MeshBuilder::Box({2, 3, 4});
         },
         {2, 3, 4},
         1},
        {"plane", [] { return MeshBuilder::Plane(10, 6, 4, 3); }, {10, 0, 6}, 1},
        {"terrain",
         [] { return MeshBuilder::Terrain(8, 8, 8, 8, [](float x, float z) { return 0.1f * x * z; }); },
         {8, 3.2f, 8},
         1},
        {"cylinder (tread + caps)", [] { return MeshBuilder::Cylinder(0.5f, 0.3f, 16); }, {0.3f, 1.0f, 1.0f}, 2},
        {"cone", [] { return MeshBuilder::Cone(0.5f, 2.0f, 12); }, {1.0f, 1.0f, 2.0f}, 1},
        {"sphere", [] { return MeshBuilder::Sphere(1.5f, 16, 8); }, {3, 3, 3}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = c.build();
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->IsValid());
        EXPECT_EQ(m->subMeshCount(), c.subMeshes);
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        EXPECT_EQ(m->uv.size(), m->vertices.size());
        EXPECT_FLOAT_EQ(FrontFacingAgreement(*m), 1.0f);
        const Vector3 size = m->bounds().size();
        EXPECT_NEAR(size.x, c.size.x, 0.02f);
        EXPECT_NEAR(size.y, c.size.y, 0.02f);
        EXPECT_NEAR(size.z, c.size.z, 0.02f);
        for (const Vector3& v : m->vertices) {
            Bounds grown = m->bounds();
            grown.extents += Vector3::one() * 1e-4f;
            EXPECT_TRUE(grown.Contains(v));
        }
    }
}

TEST(MeshBuilder, TerrainNormalsFollowTheSlope) {
    // Ground rising toward +x: its normals lean toward -x and stay unit length.
    auto m = MeshBuilder::Terrain(10, 10, 5, 5, [](float x, float) { return 0.5f * x; });
    for (const Vector3& n : m->normals) {
        EXPECT_NEAR(n.magnitude(), 1.0f, 1e-4f);
        EXPECT_NEAR(n.x, -0.5f / std::sqrt(1.25f), 1e-3f);
        EXPECT_NEAR(n.z, 0.0f, 1e-4f);
    }
}

TEST(Mesh, RecalculateNormalsAgreesWithTheWinding) {
    auto built = MeshBuilder::Box({1, 1, 1});
    Mesh m = *built;
    m.normals.clear();
    m.RecalculateNormals();
    // Each box corner is shared by its own face only, so the normals come back exactly.
    for (std::size_t i = 0; i < m.normals.size(); ++i) {
        EXPECT_NEAR(Vector3::Distance(m.normals[i], built->normals[i]), 0.0f, 1e-5f);
    }
}

TEST(Mesh, InvalidDataIsDetected) {
    Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.SetTriangles({0, 1, 2});
    EXPECT_TRUE(m.IsValid());
    m.SetTriangles({0, 1, 3});  // index past the last vertex
    EXPECT_FALSE(m.IsValid());
    m.SetTriangles({0, 1});  // not whole triangles
    EXPECT_FALSE(m.IsValid());
    m.SetTriangles({0, 1, 2});
    m.uv = {{0, 0}};  // uv shorter than the vertices
    EXPECT_FALSE(m.IsValid());
}

TEST(Mesh, CopiesAreNewResourcesAndChangesBumpTheVersion) {
    auto a = MeshBuilder::Box();
    Mesh b = *a;
    EXPECT_NE(a->id(), b.id());
    const auto v = b.version();
    b.SetTriangles({0, 1, 2}, 0);
    EXPECT_GT(b.version(), v);
    EXPECT_TRUE(b.GetTriangles(5).empty());  // out of range reads as empty
}

TEST(Mesh, ADeferredMeshIsFilledOnceWhenItsDataIsFirstAskedFor) {
    int fills = 0;
    auto m = Mesh::Deferred("Later", [&](Mesh& mesh) {
        ++fills;
        mesh.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
        mesh.SetTriangles({0, 1, 2});
        mesh.RecalculateNormals();
        mesh.RecalculateBounds();
    });
    EXPECT_TRUE(m->pending());
    EXPECT_EQ(m->name, "Later");
    EXPECT_TRUE(m->vertices.empty());  // the arrays are read directly only after Realize
    EXPECT_EQ(fills, 0);
    // Any reader that goes through the mesh fills it: bounds, sub-meshes, triangles, validity.
    EXPECT_EQ(m->bounds().max(), Vector3(1, 1, 0));
    EXPECT_FALSE(m->pending());
    EXPECT_EQ(m->subMeshCount(), 1);
    EXPECT_EQ(m->triangleCount(), 1u);
    EXPECT_TRUE(m->IsValid());
    m->Realize();
    EXPECT_EQ(fills, 1);
    // A copy made before the fill fills itself the same way.
    auto n = Mesh::Deferred("Copy", [](Mesh& mesh) { mesh.SetTriangles({}, 2); });
    Mesh copy = *n;
    EXPECT_EQ(copy.subMeshCount(), 3);
    EXPECT_EQ(n->subMeshCount(), 3);
}
