/*
 * Turns files under the content directory into textures, materials and meshes. RegisterLoaders
 * hands the three Load functions to Resources, and each adds its own extensions to the path it is
 * given. Material and mesh files are read whole by ReadFile, then parsed from memory by
 * ParseMaterial or ParseObj. A material asks Resources for its texture in turn, so it depends on
 * the texture loader being registered. Failure is reported as a null pointer.
 */
#include "engine/render/RenderResources.h"

#include "engine/render/RenderSystem.h"

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>
#include "engine/core/Debug.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {

namespace {

// A missing file fails without a log line, since LoadMaterial goes on to try a picture; one that
// is too large, or whose size cannot be had, is logged. An empty file succeeds with empty text,
// which the parsers reject.
bool ReadFile(const std::filesystem::path& file, std::string& out) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return false;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > RenderResources::kMaxFileBytes) {
        Debug::LogError("Resources: '{}' is too large to load", file.string());
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

// Three numbers are enough, and alpha then stays that of the fallback: [1, 0.5, 0] over an alpha
// of 1 gives (1, 0.5, 0, 1). An entry that is not a number keeps the fallback's channel.
Color ReadColor(const nlohmann::json& j, const Color& fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    Color c = fallback;
    for (std::size_t i = 0; i < 4 && i < j.size(); ++i)
        if (j[i].is_number()) c[static_cast<int>(i)] = j[i].get<float>();
    return c;
}

// All or nothing, unlike ReadColor: anything but exactly two numbers gives the whole fallback.
Vector2 ReadVector2(const nlohmann::json& j, const Vector2& fallback) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return fallback;
    return {j[0].get<float>(), j[1].get<float>()};
}

// Parses one OBJ index ("3", "-1") against a count; returns -1 when missing or out of range.
long ObjIndex(std::string_view s, std::size_t count) {
    // -1 stands for an index left out, which ParseObj accepts for uv and normal; -2 stands for one
    // that is given but unusable.
    if (s.empty()) return -1;
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || v == 0) return -2;
    const long n = static_cast<long>(count);
    // OBJ counts from 1, or back from the latest element when negative. With 8 elements, 3 gives
    // 2, -1 gives 7, and 9 gives 8, which is out of range.
    const long i = v > 0 ? v - 1 : n + v;
    return i >= 0 && i < n ? i : -2;
}

}  // namespace

void RenderResources::RegisterLoaders() {
    Resources::RegisterLoader<Texture>(&RenderResources::LoadTexture);
    Resources::RegisterLoader<Material>(&RenderResources::LoadMaterial);
    Resources::RegisterLoader<Mesh>(&RenderResources::LoadMesh);
}

std::shared_ptr<Texture> RenderResources::LoadTexture(const std::string& path) {
    for (const char* ext : {".png", ".jpg"}) {
        const std::filesystem::path file = Resources::ContentPath(path + ext);
        std::error_code ec;
        if (!file.empty() && std::filesystem::is_regular_file(file, ec)) {
            // Without a GPU most pictures are never read (only their size is): decode on first use.
            const RenderSystem* render = RenderSystem::Current();
            const bool gpu = render != nullptr && render->hasGpu();
            auto tex = Texture::LoadFromFile(file.string(), gpu ? Texture::Decode::Now : Texture::Decode::OnFirstUse);
            if (tex) tex->name = path;
            // The first file found decides: if a .png exists but fails to load, null is returned
            // without trying the .jpg.
            return tex;
        }
    }
    return nullptr;
}

std::shared_ptr<Material> RenderResources::ParseMaterial(std::string_view json, const std::string& what) {
    // With exceptions off, broken JSON comes back as a discarded value. Further down, a field of
    // the wrong type is passed over and the material's own default stands.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) {
        Debug::LogError("Resources: material '{}' is not a JSON object", what);
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    m->name = what;
    if (auto it = j.find("shader"); it != j.end() && it->is_string())
        m->shading = Material::ShadingForShaderName(it->get<std::string>());
    if (auto it = j.find("color"); it != j.end()) m->color = ReadColor(*it, m->color);
    if (auto it = j.find("texture"); it != j.end() && it->is_string()) {
        const std::string tex = it->get<std::string>();
        m->mainTexture = Resources::Load<Texture>(tex);
        if (!m->mainTexture) Debug::LogWarning("Resources: material '{}' names a missing texture '{}'", what, tex);
    }
    if (auto it = j.find("tiling"); it != j.end()) m->mainTextureScale = ReadVector2(*it, m->mainTextureScale);
    if (auto it = j.find("offset"); it != j.end()) m->mainTextureOffset = ReadVector2(*it, m->mainTextureOffset);
    if (auto it = j.find("emission"); it != j.end() && it->is_number()) m->emission = it->get<float>();
    if (auto it = j.find("specular"); it != j.end() && it->is_number()) m->specular = it->get<float>();
    if (auto it = j.find("transparent"); it != j.end() && it->is_boolean()) m->transparent = it->get<bool>();
    if (auto it = j.find("doubleSided"); it != j.end() && it->is_boolean()) m->doubleSided = it->get<bool>();
    return m;
}

std::shared_ptr<Material> RenderResources::LoadMaterial(const std::string& path) {
    std::string text;
    // Once the material file has been read it settles the matter, even when parsing gives null.
    if (ReadFile(Resources::ContentPath(path + ".material.json"), text)) return ParseMaterial(text, path);
    // A bare picture at the path stands for a lit material showing it.
    if (auto tex = Resources::TryLoad<Texture>(path)) {
        auto m = std::make_shared<Material>();
        m->name = path;
        m->mainTexture = std::move(tex);
        return m;
    }
    return nullptr;
}

std::shared_ptr<Mesh> RenderResources::ParseObj(std::string_view text, const std::string& what) {
    std::vector<Vector3> positions, normals;
    std::vector<Vector2> uvs;
    auto mesh = std::make_shared<Mesh>();
    mesh->name = what;
    // OBJ indexes position, uv and normal separately, but a mesh vertex has one index for all
    // three. A cube with 8 positions and flat normals therefore ends with 24 vertices, as each
    // face brings its own normal.
    std::map<std::string, std::uint32_t> corners;  // "v/vt/vn" -> vertex index
    std::vector<std::vector<std::uint32_t>> groups(1);
    bool anyNormals = false;
    std::size_t lineNo = 0;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "v") {
            Vector3 p;
            ls >> p.x >> p.y >> p.z;
            positions.push_back(p);
        } else if (tag == "vt") {
            Vector2 t;
            ls >> t.x >> t.y;
            uvs.push_back(t);
        } else if (tag == "vn") {
            Vector3 n;
            ls >> n.x >> n.y >> n.z;
            normals.push_back(n.normalized());
        } else if (tag == "usemtl" || tag == "o" || tag == "g") {
            // A new group opens only once the current one has triangles, so "o" followed by
            // "usemtl" makes one sub-mesh, not two.
            if (!groups.back().empty()) groups.emplace_back();
        } else if (tag == "f") {
            // A face is cut into a fan around its first corner: a, b, c, d become the triangles a
            // c b and a d c. Fewer than three corners add nothing.
            std::vector<std::uint32_t> face;
            std::string corner;
            while (ls >> corner) {
                auto found = corners.find(corner);
                if (found != corners.end()) {
                    face.push_back(found->second);
                    continue;
                }
                std::string_view c(corner);
                const auto s1 = c.find('/');
                const auto s2 = s1 == std::string_view::npos ? std::string_view::npos : c.find('/', s1 + 1);
                const long vi = ObjIndex(c.substr(0, s1), positions.size());
                // In "3//5" the text between the slashes is empty and gives -1. In "3/4" there is
                // no second slash, so the length comes out huge and substr stops at the end of the
                // corner.
                const long ti = s1 == std::string_view::npos ? -1 : ObjIndex(c.substr(s1 + 1, s2 - s1 - 1), uvs.size());
                const long ni = s2 == std::string_view::npos ? -1 : ObjIndex(c.substr(s2 + 1), normals.size());
                if (vi < 0 || ti == -2 || ni == -2) {
                    Debug::LogError("Resources: mesh '{}' line {}: face index out of range", what, lineNo);
                    return nullptr;
                }
                // The three arrays must grow together, since one index reads them all; a missing
                // uv or normal is filled with zero.
                const auto index = static_cast<std::uint32_t>(mesh->vertices.size());
                mesh->vertices.push_back(positions[static_cast<std::size_t>(vi)]);
                mesh->uv.push_back(ti >= 0 ? uvs[static_cast<std::size_t>(ti)] : Vector2::zero());
                mesh->normals.push_back(ni >= 0 ? normals[static_cast<std::size_t>(ni)] : Vector3::zero());
                anyNormals = anyNormals || ni >= 0;
                corners.emplace(corner, index);
                face.push_back(index);
            }
            // OBJ faces are counter-clockwise seen from the front. Negating z below keeps the
            // shape as it looked, so it still looks counter-clockwise: reverse to our clockwise.
            for (std::size_t k = 1; k + 1 < face.size(); ++k)
                groups.back().insert(groups.back().end(), {face[0], face[k + 1], face[k]});
        }
    }
    if (!groups.empty() && groups.back().empty() && groups.size() > 1) groups.pop_back();
    std::size_t tris = 0;
    for (const auto& g : groups) tris += g.size();
    if (tris == 0) {
        Debug::LogError("Resources: mesh '{}' holds no faces", what);
        return nullptr;
    }
    // The file's right-handed space (x right, y up, z toward the viewer) to ours (z forward).
    for (auto& v : mesh->vertices) v.z = -v.z;
    for (auto& n : mesh->normals) n.z = -n.z;
    for (std::size_t g = 0; g < groups.size(); ++g) mesh->SetTriangles(std::move(groups[g]), static_cast<int>(g));
    // Has to follow the flip of z and SetTriangles, as normals depend on the final positions and
    // winding. It runs only when no corner named a normal.
    if (!anyNormals) mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Mesh> RenderResources::LoadMesh(const std::string& path) {
    std::string text;
    if (!ReadFile(Resources::ContentPath(path + ".obj"), text)) return nullptr;
    return ParseObj(text, path);
}

}  // namespace engine
