#pragma once
// Resource loaders of the renderer, for Resources::Load<T>(path) (path without extension, under
// the content directory):
//   Texture  – "<path>.png" (or .jpg);
//   Material – "<path>.material.json", or else a picture "<path>.png" which becomes a Lit
//              material with it as main texture;
//   Mesh     – "<path>.obj" (Wavefront OBJ: v, vt, vn, f, one sub-mesh per usemtl / o group).
//
// A material file:
//   { "shader": "Lit" | "Unlit" | "Self-Illumin/Diffuse",  "color": [r, g, b, a],
//     "texture": "Textures/Road/asphalt_albedo", "tiling": [x, y], "offset": [x, y],
//     "emission": 1, "specular": 0, "transparent": false, "doubleSided": false }
// Every field is optional. Bad files log one error with the path and load as null.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Material;
class Mesh;
class Texture;

class RenderResources {
public:
    /// Registers the three loaders with Resources (again after Resources::ResetForTests).
    static void RegisterLoaders();

    static std::shared_ptr<Texture> LoadTexture(const std::string& path);
    static std::shared_ptr<Material> LoadMaterial(const std::string& path);
    static std::shared_ptr<Mesh> LoadMesh(const std::string& path);

    /// Parses a material file's text; `what` names it in error lines. Null on bad data.
    static std::shared_ptr<Material> ParseMaterial(std::string_view json, const std::string& what);
    /// Parses OBJ text; null (one error) when it holds no triangles or bad indices.
    static std::shared_ptr<Mesh> ParseObj(std::string_view text, const std::string& what);

    /// Largest material or mesh file read (bytes).
    static constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;
};

}  // namespace engine
