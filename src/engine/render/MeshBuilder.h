#pragma once
// Meshes built in code: the shapes scenes, content loaders and tests need. Every builder returns a
// mesh with normals, texture coordinates and bounds, centred on the local origin unless it says
// otherwise, and wound clockwise seen from outside.

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

#include <functional>
#include <memory>

namespace engine {

class MeshBuilder {
public:
    /// Box of the given size (m); 24 vertices so each face has its own normal; one sub-mesh.
    static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3::one());

    /// Flat grid in the x-z plane facing +y, width along x and depth along z (m), with `segmentsX`
    /// by `segmentsZ` cells (each at least 1); uv 0..1 over the whole plane.
    static std::shared_ptr<Mesh> Plane(float width, float depth, int segmentsX = 1, int segmentsZ = 1);

    /// Height(x, z) in local metres, for Terrain.
    using HeightFunction = std::function<float(float x, float z)>;
    /// Vertex colour for a point of the terrain (position and unit normal), for Terrain.
    using ColorFunction = std::function<Color(const Vector3& position, const Vector3& normal)>;
    /// Grid like Plane whose vertices are lifted to height(x, z); normals follow the slopes. uv
    /// repeat once per `uvTile` metres. With a colour function the vertices get its colours.
    static std::shared_ptr<Mesh> Terrain(float width, float depth, int segmentsX, int segmentsZ,
                                         const HeightFunction& height, float uvTile = 4.0f,
                                         const ColorFunction& color = {});

    /// Cylinder around the local x axis (a wheel lies this way on a car): `radius` (m), `width` (m)
    /// along x, `segments` around (at least 3). Sub-mesh 0 is the tread, sub-mesh 1 the two caps.
    static std::shared_ptr<Mesh> Cylinder(float radius, float width, int segments = 24);

    /// Cone along +z: base circle of `radius` at z = 0, tip at z = `length` (m); one sub-mesh.
    static std::shared_ptr<Mesh> Cone(float radius, float length, int segments = 16);

    /// UV sphere of `radius` (m) with `segments` around (at least 3) and `rings` from pole to pole
    /// (at least 2); one sub-mesh.
    static std::shared_ptr<Mesh> Sphere(float radius, int segments = 24, int rings = 12);
};

}  // namespace engine
