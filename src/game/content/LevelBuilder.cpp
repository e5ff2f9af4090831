/*
 * Builds the game objects of a level from its LevelData and writes the template files that ask for
 * them. RegisterLevelHooks ties hook names such as "level.road" to builder functions; when the
 * scene loader runs a hook, the node's args give the level number, PartLevel loads that level,
 * SamplesOf turns its road into samples, and the builder fills the node's object.
 * LevelTemplateFiles is the other half: it writes JSON nodes that name the same hooks, so the
 * strings in both places must agree. Terrain and prop meshes are filled later, which is why those
 * builders hand shared data to their fill functions. Positions are set as local ones, so they
 * match level coordinates while the parents stand at the origin.
 */
#include "game/content/LevelBuilder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/HeightFieldCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/content/Animator.h"
#include "game/content/CoinSpin.h"
#include "game/content/StartAsleep.h"
#include "game/content/LevelRoad.h"
#include "game/content/MeshBatch.h"
#include "game/content/PropShapes.h"
#include "game/content/Scenery.h"
#include "game/content/LevelContent.h"
#include "game/content/LevelMovers.h"
#include "engine/core/SceneLoader.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <mutex>

namespace game {

using engine::Color;
using engine::GameObject;
using engine::Material;
using engine::Mathf;
using engine::Mesh;
using engine::MeshRenderer;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

using MaterialPtr = std::shared_ptr<Material>;

MaterialPtr Lit(const Color& c, const std::string& texture = {}, float specular = 0.0f) {
    auto m = std::make_shared<Material>(Material::Shading::Lit, c);
    if (!texture.empty()) m->mainTexture = engine::Resources::Load<engine::Texture>(texture);
    m->specular = specular;
    return m;
}

/// Materials shared by every level (built once per process).
struct Materials {
    MaterialPtr terrain, batched, water, crate, barrelSide, barrelTop, bark, barrier, checker, coinEdge, coinFace,
        steel;

    // The function-local static is built on the first call, and that start is thread-safe in C++.
    // The struct is const but its pointers lead to mutable materials, so changing one after this
    // point changes it on each object that shares it, in whichever level.
    static const Materials& Get() {
        static const Materials m = [] {
            Materials x;
            x.terrain = Lit(Color::white(), "Textures/Terrain/grain");
            x.terrain->mainTextureScale = {1.0f, 1.0f};
            x.batched = Lit(Color::white(), "Textures/Terrain/grain");
            x.water = Lit({0.85f, 0.95f, 1.0f, 0.82f}, "Textures/Props/water", 0.8f);
            x.water->transparent = true;
            x.crate = Lit(Color::white(), "Textures/Props/crate");
            x.barrelSide = Lit({0.75f, 0.20f, 0.14f}, {}, 0.4f);
            x.barrelTop = Lit({0.45f, 0.14f, 0.10f});
            x.bark = Lit(Color::white(), "Textures/Props/wood");
            x.barrier = Lit(Color::white(), "Textures/Props/barrier");
            x.checker = Lit(Color::white(), "Textures/Props/checker");
            x.checker->doubleSided = true;
            x.coinEdge = std::make_shared<Material>(Material::Shading::SelfLit, Color{1.0f, 0.74f, 0.16f});
            x.coinEdge->emission = 0.35f;
            x.coinEdge->specular = 0.9f;
            x.coinFace = std::make_shared<Material>(Material::Shading::SelfLit, Color{1.0f, 0.84f, 0.26f});
            x.coinFace->emission = 0.45f;
            x.coinFace->specular = 0.9f;
            x.steel = Lit({0.28f, 0.29f, 0.31f}, {}, 0.5f);
            return x;
        }();
        return m;
    }
};

// Position and rotation are local to the parent. Builders pass level coordinates here, so a part
// whose parent is moved or turned would shift its children with it; BuildFinish uses this on
// purpose and places its arch relative to the finish.
GameObject* Child(const std::string& name, Transform* parent, const Vector3& pos = Vector3::zero(),
                  const Quaternion& rot = Quaternion::identity()) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalRotation(rot);
    return go;
}

// The order of mats must follow the mesh's sub-meshes. For roads StripMesh and RoadPair take the
// same "marked" flag so that the two orders stay in step; for cylinders the side comes first, then
// the caps. The renderer is returned so that a caller can set more on it, as BuildWater does.
MeshRenderer* Render(GameObject* go, std::shared_ptr<Mesh> mesh, std::vector<MaterialPtr> mats, bool shadows = true) {
    auto* r = go->AddComponent<MeshRenderer>(std::move(mesh));
    r->SetMaterials(std::move(mats));
    r->castShadows = shadows;
    return r;
}

// Degrees around the vertical axis: forward +z gives 0 and +x gives 90, hence x before z in atan2.
// The slope of the road is ignored, so things placed with it stay upright on a hill.
float Yaw(const RoadSample& s) { return std::atan2(s.forward.x, s.forward.z) * Mathf::Rad2Deg; }

// Distances run along the road, and both ends of a bridge count as on it.
bool OnBridge(const LevelData& d, float distance) {
    for (const auto& b : d.bridges)
        if (distance >= b.first && distance <= b.second) return true;
    return false;
}

// --- road ----------------------------------------------------------------------------------

/// One ribbon strip: per sample a row of cross-section points, triangles between rows.
struct Strip {
    // The two arrays run in parallel, one uv per vertex, and both index lists below point into
    // them. Push through Add so that they keep the same length.
    std::vector<Vector3> vertices;
    std::vector<engine::Vector2> uv;
    // Two index lists over the same vertices; StripMesh turns them into the mesh's two sub-meshes
    // so that road edge and driving surface can have different materials.
    std::vector<std::uint32_t> edge, surface;

    // Returns the index of the new vertex, so the first call on an empty strip gives 0.
    std::uint32_t Add(const Vector3& p, float u, float v) {
        vertices.push_back(p);
        uv.push_back({u, v});
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    /// Quad between rows a and b, columns i and i + 1, wound to face up.
    static void Quad(std::vector<std::uint32_t>& out, std::uint32_t a0, std::uint32_t a1, std::uint32_t b0,
                     std::uint32_t b1) {
        // Rows run along +forward, columns from left to right: a0 (left, near), a1 (right, near),
        // b0 (left, far), b1 (right, far). Clockwise seen from above: a0, b0, b1 and a0, b1, a1.
        out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
    }
};

/// The road's cross-section: offsets from the centre (m, right positive) and heights above the
/// surface line; columns 0-2 and 6-8 are the edges, 2-6 the surface.
struct Section {
    // u is the texture coordinate across the road. surface is true just for the three inner
    // columns; the border columns 2 and 6 are marked false although they belong to both parts, and
    // RoadRows handles them by index.
    float offset, lift, u;
    bool surface;
};

// With halfW = 4 the offsets are -5.4, -4.5, -4, -2, 0, 2, 4, 4.5 and 5.4: a flat surface, a lip
// 0.15 high on both sides and an outer rim 0.9 below the road line. RoadRows has the column count
// and the indices 2 and 6 built in, so a column added here needs changes there as well.
std::vector<Section> CrossSection(float halfW) {
    return {{-halfW - 1.4f, -0.9f, 0.45f, false},
            {-halfW - 0.5f, 0.15f, 0.16f, false},
            {-halfW, 0.0f, 0.0f, false},
            {-halfW * 0.5f, 0.0f, 0.25f, true},
            {0.0f, 0.0f, 0.5f, true},
            {halfW * 0.5f, 0.0f, 0.75f, true},
            {halfW, 0.0f, 0.0f, false},
            {halfW + 0.5f, 0.15f, 0.16f, false},
            {halfW + 1.4f, -0.9f, 0.45f, false}};
}

Vector3 SectionPoint(const RoadSample& s, const Section& c) { return s.Surface(c.offset) + Vector3::up() * c.lift; }

// Builds the rows from "from" to "to", both included, so "to" must be a valid sample index.
// Visible quads go into strip, which belongs to one piece, while collider geometry is appended to
// lists that the caller shares between pieces. When colliderVerts is given, colliderTris must be
// given too.
void RoadRows(Strip& strip, const std::vector<RoadSample>& samples, std::size_t from, std::size_t to,
              const LevelData& d, std::vector<Vector3>* colliderVerts, std::vector<std::uint32_t>* colliderTris) {
    // Vertex indices of the previous row; empty during the first row, which therefore adds
    // vertices but no quads.
    std::vector<std::uint32_t> prev;
    for (std::size_t k = from; k <= to; ++k) {
        const RoadSample& s = samples[k];
        const auto sec = CrossSection(s.width * 0.5f);
        std::vector<std::uint32_t> row;
        // Surface columns need their own vertices (other uv) where they meet the edges.
        for (std::size_t c = 0; c < sec.size(); ++c) {
            const Vector3 p = SectionPoint(s, sec[c]);
            const bool surfaceCol = sec[c].surface || c == 2 || c == 6;
            // The edge texture repeats every 4 units of distance, the surface texture once per
            // road width, which keeps its proportions on wide and narrow roads. At distance 24 on
            // a road 8 wide, vEdge is 6 and vSurface is 3.
            const float vEdge = s.distance / 4.0f, vSurface = s.distance / s.width;
            // The push order matters here and at column 6: the quads below use row entries 0-2 and
            // 8-10 for the edges and 3-7 for the surface. Entries 2 and 3, like 7 and 8, are the
            // same point with different uv, so no quad is needed between them.
            if (c == 2) {  // the left edge meets the surface: edge vertex, then surface vertex
                row.push_back(strip.Add(p, 0.0f, vEdge));
                row.push_back(strip.Add(p, 0.0f, vSurface));
            } else if (c == 6) {  // the surface meets the right edge
                row.push_back(strip.Add(p, 1.0f, vSurface));
                row.push_back(strip.Add(p, 0.0f, vEdge));
            } else {
                row.push_back(strip.Add(p, surfaceCol ? sec[c].u : sec[c].u, surfaceCol ? vSurface : vEdge));
            }
        }
        // row: 0 1 2e 2s 3 4 5 6s 6e 7 8  (11 vertices)
        if (!prev.empty()) {
            // A stretch is left out when both of its ends lie on a bridge. With a bridge from 100
            // to 120, the stretch 98-102 is still drawn, so the road reaches the planks without a
            // gap, while 102-106 is not. OnBridge does not tell bridges apart, so two samples on
            // different bridges count as well.
            const bool render = !(OnBridge(d, s.distance) && OnBridge(d, samples[k - 1].distance));
            if (render) {
                Strip::Quad(strip.edge, prev[0], prev[1], row[0], row[1]);
                Strip::Quad(strip.edge, prev[1], prev[2], row[1], row[2]);
                Strip::Quad(strip.surface, prev[3], prev[4], row[3], row[4]);
                Strip::Quad(strip.surface, prev[4], prev[5], row[4], row[5]);
                Strip::Quad(strip.surface, prev[5], prev[6], row[5], row[6]);
                Strip::Quad(strip.surface, prev[6], prev[7], row[6], row[7]);
                Strip::Quad(strip.edge, prev[8], prev[9], row[8], row[9]);
                Strip::Quad(strip.edge, prev[9], prev[10], row[9], row[10]);
            }
        }
        // The collider is built outside the render test, so it runs on across bridges;
        // BuildBridges draws planks but adds nothing solid, and this is what carries a car there.
        if (colliderVerts && k > from) {
            // The collider: the same section without duplicated columns.
            const RoadSample& a = samples[k - 1];
            const auto secA = CrossSection(a.width * 0.5f);
            // Indices count from the start of the shared list, not of this piece. Each stretch
            // appends 18 points of its own, 9 for the near row and 9 for the far one, so the far
            // row begins at base + n and 8 quads join the two.
            const auto base = static_cast<std::uint32_t>(colliderVerts->size());
            for (const auto& c : secA) colliderVerts->push_back(SectionPoint(a, c));
            for (const auto& c : sec) colliderVerts->push_back(SectionPoint(s, c));
            const std::uint32_t n = static_cast<std::uint32_t>(sec.size());
            for (std::uint32_t c = 0; c + 1 < n; ++c) {
                const std::uint32_t a0 = base + c, a1 = base + c + 1, b0 = base + n + c, b1 = base + n + c + 1;
                colliderTris->insert(colliderTris->end(), {a0, b0, b1, a0, b1, a1});
            }
        }
        prev = row;
    }
}

// Empties the strip: its arrays are moved into the mesh, so the caller must be done with them,
// including any check for empty lists. surfaceFirst swaps the sub-mesh order and has to match the
// flag given to RoadPair. Normals and bounds come last because they are worked out from the
// vertices and triangles.
std::shared_ptr<Mesh> StripMesh(Strip& strip, const std::string& name, bool surfaceFirst) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = name;
    mesh->vertices = std::move(strip.vertices);
    mesh->uv = std::move(strip.uv);
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles(surfaceFirst ? std::move(strip.surface) : std::move(strip.edge), 0);
    mesh->SetTriangles(surfaceFirst ? std::move(strip.edge) : std::move(strip.surface), 1);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// Gives the two materials in sub-mesh order: edge then surface for a plain piece, surface then
// edge for a marked one. When the level's dressing changes materials, its two slots are swapped
// just for marked pieces and just if markerCheck is set; otherwise slot0 stays first. Without such
// a change the level's own edge and surface materials are used, swapped for marked pieces.
std::vector<MaterialPtr> RoadPair(const LevelData& d, bool marked) {
    LevelDressing dress = DressingOfLevel(d.level);
    std::string a = dress.slot0, b = dress.slot1;
    bool swap = dress.markerCheck && marked;
    if (!dress.changeMaterials) {
        // Levels that keep their own materials: marked pieces hold surface first.
        a = d.edgeMaterial;
        b = d.surfaceMaterial;
        swap = marked;
    }
    auto ma = engine::Resources::Load<Material>(a), mb = engine::Resources::Load<Material>(b);
    return swap ? std::vector{mb, ma} : std::vector{ma, mb};
}

// Splits the samples over the level's named pieces, one renderer each, and gathers one collider
// for the whole road.
void BuildRoad(const LevelData& d, const std::vector<RoadSample>& samples, GameObject* road) {
    std::vector<Vector3> colVerts;
    std::vector<std::uint32_t> colTris;
    // The +1 rounds up so that the pieces together reach the end of the road. 100 samples over 4
    // pieces give 26, so the pieces cover 0-26, 26-52, 52-78 and 78-99. Neighbours share their
    // border row, which leaves no gap between them. The max avoids a division by zero when a level
    // names no pieces.
    const std::size_t perPiece = samples.size() / std::max<std::size_t>(1, d.pieces.size()) + 1;
    for (std::size_t i = 0; i < d.pieces.size(); ++i) {
        const std::size_t from = i * perPiece;
        // A piece needs at least two rows. With 3 samples and 5 pieces, the pieces 0-1 and 1-2 are
        // built and the rest get no object. The test also catches an empty sample list before
        // samples.size() - 1 below could wrap around.
        if (from + 1 >= samples.size()) break;
        const std::size_t to = std::min(samples.size() - 1, from + perPiece);
        Strip strip;
        RoadRows(strip, samples, from, to, d, &colVerts, &colTris);
        // RoadRows has to run before this test: even a piece with nothing to draw has added its
        // share of the collider.
        if (strip.edge.empty() && strip.surface.empty()) continue;  // all bridge
        const bool marked = HasRoadMarker(d.pieces[i]);
        GameObject* piece = Child(d.pieces[i], &road->transform());
        Render(piece, StripMesh(strip, d.pieces[i], marked), RoadPair(d, marked));
    }
    // Made after the loop, once colVerts and colTris hold the stretches of all pieces.
    GameObject* col = Child("RoadCollider", &road->transform());
    auto* mc = col->AddComponent<engine::MeshCollider>();
    mc->friction = 1.0f;
    mc->SetMesh(std::move(colVerts), std::move(colTris));
}

// Lays each ramp along the road's own samples, so it follows bends and slopes, and gives it its
// own mesh and collider.
void BuildRamps(const LevelData& d, const std::vector<RoadSample>& samples, GameObject* ramps) {
    int index = 0;
    for (const Ramp& r : d.ramps) {
        const float top = 1.2f, down = 5.0f, total = r.length + top + down;
        // Height above the road at u units from the ramp's start: a straight rise, a flat top of
        // 1.2 and a fall over 5. With length 6 and height 1.5, u = 3 gives 0.75, 6 to 7.2 gives
        // 1.5, 9.7 gives 0.75 and 12.2 gives 0. A length of 0 goes straight to the flat top and is
        // not divided by.
        auto lift = [&](float u) {
            if (u < r.length) return r.height * u / r.length;
            if (u < r.length + top) return r.height;
            return r.height * (1.0f - (u - r.length - top) / down);
        };
        std::vector<float> us;
        // Rows every 0.75 on the way up, then rows exactly where the profile bends, so the corners
        // are not cut off. Length 2 gives 0, 0.75, 1.5, 2, 3.2 and 8.2. The strict comparison
        // keeps r.length from being added twice.
        for (float u = 0; u < r.length; u += 0.75f) us.push_back(u);
        us.insert(us.end(), {r.length, r.length + top, total});
        Strip strip;
        std::vector<Vector3> colVerts;
        std::vector<std::uint32_t> colTris;
        std::vector<std::uint32_t> prev;
        for (float u : us) {
            const RoadSample s = RoadAt(samples, r.at + u);
            // The ramp stays 0.6 inside the road's border on both sides: 3.4 to each side on a
            // road 8 wide.
            const float hw = s.width * 0.5f - 0.6f, h = lift(u);
            // Two further columns, 4 and 5, repeat the top points with uv for the side walls, so
            // the walls can be textured apart from the driving surface. The feet sit 0.05 below
            // the road, which closes the seam and keeps the walls from having no height where the
            // ramp starts at 0.
            const Vector3 up = Vector3::up();
            // Columns: left foot, left top, right top, right foot (surface between the tops).
            std::vector<std::uint32_t> row{strip.Add(s.Surface(-hw) - up * 0.05f, 0.0f, u / 4.0f),
                                           strip.Add(s.Surface(-hw) + up * h, 0.0f, u / s.width),
                                           strip.Add(s.Surface(hw) + up * h, 1.0f, u / s.width),
                                           strip.Add(s.Surface(hw) - up * 0.05f, 1.0f, u / 4.0f),
                                           strip.Add(s.Surface(-hw) + up * h, 0.4f, u / 4.0f),
                                           strip.Add(s.Surface(hw) + up * h, 0.4f, u / 4.0f)};
            if (!prev.empty()) {
                Strip::Quad(strip.surface, prev[1], prev[2], row[1], row[2]);
                // Sides: left wall faces left, right wall faces right.
                auto wall = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c, const Vector3& outward) {
                    // Compares the triangle's normal with the outward direction and swaps two
                    // corners if it points inward, so the calls below need not care about their
                    // corner order.
                    const Vector3 n =
                        Vector3::Cross(strip.vertices[b] - strip.vertices[a], strip.vertices[c] - strip.vertices[a]);
                    if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
                    strip.edge.insert(strip.edge.end(), {a, b, c});
                };
                wall(prev[0], row[4], row[0], s.right * -1.0f);
                wall(prev[0], prev[4], row[4], s.right * -1.0f);
                wall(prev[3], row[3], row[5], s.right);
                wall(prev[3], row[5], prev[5], s.right);
            }
            // Two collider points per row, so base - 2 and base - 1 are the previous row's left
            // and right: the second row has base 2 and adds 0, 2, 3 and 0, 3, 1. The first row
            // must add no triangles, as base - 2 would wrap around. The collider covers the top of
            // the ramp, not its side walls.
            const auto base = static_cast<std::uint32_t>(colVerts.size());
            colVerts.push_back(s.Surface(-hw) + up * h);
            colVerts.push_back(s.Surface(hw) + up * h);
            if (!prev.empty()) colTris.insert(colTris.end(), {base - 2, base, base + 1, base - 2, base + 1, base - 1});
            prev = row;
        }
        static const int plain[] = {3, 5, 8, 9, 10, 11};
        // The number cycles through 6 values and the letter through 26, so index 0 is "Ramp_3_a"
        // and index 7 is "Ramp_5_h". A name first repeats after 78 ramps, the least common
        // multiple of the two.
        const std::string name = "Ramp_" + std::to_string(plain[index % 6]) + "_" + static_cast<char>('a' + index % 26);
        ++index;
        GameObject* ramp = Child(name, &ramps->transform());
        Render(ramp, StripMesh(strip, name, false), RoadPair(d, false));
        auto* mc = ramp->AddComponent<engine::MeshCollider>();
        mc->friction = 1.0f;
        mc->SetMesh(std::move(colVerts), std::move(colTris));
    }
}

// --- terrain -------------------------------------------------------------------------------

Color TerrainColour(Scenery s, const Vector3& p, const Vector3& n, bool shoulder, const LevelData& d) {
    // Later blends cover earlier ones: ground noise, then steepness, then shoulder, and water
    // last. The noise is sampled at the position in the level, so colours run on across chunk
    // borders. n must be a unit normal that points up, which the caller sees to.
    const float noise = Mathf::PerlinNoise(p.x * 0.045f + 3.0f, p.z * 0.045f + 9.0f);
    const float patch = Mathf::PerlinNoise(p.x * 0.012f + 21.0f, p.z * 0.012f + 4.0f);
    // 0 for slopes up to about 31 degrees (n.y 0.86), 1 from about 49 degrees (n.y 0.66) and half
    // at n.y 0.76.
    const float steep = Mathf::Clamp01((0.86f - n.y) / 0.2f);
    Color c;
    switch (s) {
        case Scenery::Desert: {
            c = Color::Lerp({0.86f, 0.68f, 0.44f}, {0.95f, 0.80f, 0.56f}, noise * 0.7f + patch * 0.3f);
            c = Color::Lerp(c, {0.74f, 0.50f, 0.33f}, steep);
            if (shoulder) c = Color::Lerp(c, {0.84f, 0.70f, 0.48f}, 0.3f);
            break;
        }
        case Scenery::Rock: {
            c = Color::Lerp({0.46f, 0.43f, 0.38f}, {0.58f, 0.54f, 0.46f}, noise);
            // The factor 1 - steep keeps the green patches off the cliffs, which get their own
            // banded colour next.
            c = Color::Lerp(c, {0.52f, 0.55f, 0.30f}, Mathf::Clamp01((patch - 0.38f) * 3.0f) * (1.0f - steep));
            // Brightness between 0.8 and 1.0 that depends on height alone, which gives the cliffs
            // level stripes roughly 3.7 units apart.
            const float band = 0.9f + 0.1f * std::sin(p.y * 1.7f);
            c = Color::Lerp(c, Color{0.44f, 0.41f, 0.38f} * band, steep);
            if (shoulder) c = Color::Lerp(c, {0.52f, 0.50f, 0.46f}, 0.3f);
            break;
        }
        default: {
            c = Color::Lerp({0.34f, 0.56f, 0.19f}, {0.48f, 0.68f, 0.25f}, noise);
            c = Color::Lerp(c, {0.27f, 0.47f, 0.17f}, Mathf::Clamp01((patch - 0.5f) * 4.0f));
            c = Color::Lerp(c, {0.50f, 0.49f, 0.46f}, steep);
            if (shoulder) c = Color::Lerp(c, Color{0.44f, 0.52f, 0.24f}, 0.4f);
            break;
        }
    }
    // The order of the two tests matters, since a low point passes both. With water at 10, a facet
    // at 10.5 becomes mostly sand, and one at 9.5 is first sand and then replaced by the dark bed
    // colour.
    if (d.hasWater && s != Scenery::Desert) {
        if (p.y < d.waterLevel + 0.7f) c = Color::Lerp(c, {0.80f, 0.74f, 0.54f}, 0.85f);
        if (p.y < d.waterLevel - 0.4f) c = {0.36f, 0.42f, 0.34f};
    }
    return c;
}

/// Grid points that lie on the road's shoulders (they get a gravel or dirt colour).
std::vector<std::uint8_t> Shoulders(const LevelData& d, const std::vector<RoadSample>& samples) {
    // One byte per grid point, row by row along x; readers must index it the same way, as j *
    // countX + i.
    std::vector<std::uint8_t> shoulder(static_cast<std::size_t>(d.countX) * d.countZ, 0);
    for (const auto& s : samples) {
        // Slightly more than the road's cross-section, which ends 1.4 beyond the half width, so
        // the colour shows past the rim.
        const float reach = s.width * 0.5f + 1.6f;
        const int i0 = static_cast<int>(std::floor((s.position.x - reach - d.originX) / d.cell));
        const int j0 = static_cast<int>(std::floor((s.position.z - reach - d.originZ) / d.cell));
        // Enough points to cover the whole circle wherever it falls in a cell: a reach of 5.6 with
        // cells of 4 gives 4 steps from i0. The loops clamp this square to the grid, so a road
        // that leaves the terrain does no harm.
        const int span = static_cast<int>(std::ceil(2 * reach / d.cell)) + 1;
        for (int j = std::max(0, j0); j <= std::min(d.countZ - 1, j0 + span); ++j)
            for (int i = std::max(0, i0); i <= std::min(d.countX - 1, i0 + span); ++i) {
                const float dx = d.originX + i * d.cell - s.position.x, dz = d.originZ + j * d.cell - s.position.z;
                if (dx * dx + dz * dz < reach * reach) shoulder[static_cast<std::size_t>(j) * d.countX + i] = 1;
            }
    }
    return shoulder;
}

/// The terrain's visible surface in chunks of 40 x 40 cells, each its own renderer (culled
/// whole). Only renderers read it, so without a GPU each chunk is filled when first drawn.
void BuildTerrainMeshes(const std::shared_ptr<const LevelData>& data,
                        const std::shared_ptr<const std::vector<RoadSample>>& samples, Transform* parent) {
    const LevelData& d = *data;
    // Shared by the chunks, worked out when the first of them is filled.
    struct Shared {
        std::shared_ptr<const LevelData> data;
        std::shared_ptr<const std::vector<RoadSample>> samples;
        std::vector<std::uint8_t> shoulder;
        bool ready = false;
        // Worked out on the first request and kept, so the chunks share one pass over the road,
        // and a run that draws no terrain skips it.
        const std::vector<std::uint8_t>& Shoulder() {
            if (!ready) shoulder = Shoulders(*data, *samples);
            ready = true;
            return shoulder;
        }
    };
    auto shared = std::make_shared<Shared>();
    shared->data = data;
    shared->samples = samples;
    static constexpr int chunk = 40;  // cells per piece along each side
    // There is one cell fewer than there are grid points along each side: 121 points make 120
    // cells and so 3 chunks. Chunks read the same points along their common border, so they meet
    // without a gap.
    for (int cj = 0; cj < d.countZ - 1; cj += chunk)
        for (int ci = 0; ci < d.countX - 1; ci += chunk) {
            // The function may run long after BuildTerrainMeshes has returned, so it captures the
            // shared holder by value and fetches the level data again from it. Capturing the outer
            // d by reference would leave it dangling.
            auto fill = [shared, ci, cj](MeshBatch& batch) {
                const LevelData& d = *shared->data;
                const std::vector<std::uint8_t>& shoulder = shared->Shoulder();
                for (int j = cj; j < std::min(cj + chunk, d.countZ - 1); ++j)
                    for (int i = ci; i < std::min(ci + chunk, d.countX - 1); ++i) {
                        auto P = [&](int a, int b) {
                            return Vector3{d.originX + a * d.cell, d.Height(a, b), d.originZ + b * d.cell};
                        };
                        // The digits are the steps along x and then z: p10 is the next point in x,
                        // p01 the next in z.
                        const Vector3 p00 = P(i, j), p10 = P(i + 1, j), p01 = P(i, j + 1), p11 = P(i + 1, j + 1);
                        const bool sh = shoulder[static_cast<std::size_t>(j) * d.countX + i] ||
                                        shoulder[static_cast<std::size_t>(j + 1) * d.countX + i + 1];
                        // Alternate the diagonal so the facets do not line up in rows.
                        const bool flip = ((i + j) & 1) != 0;
                        // Even cells use this pair, which with flip false reads p00, p01, p11 and
                        // p00, p11, p10 and cuts along p00-p11. Odd cells use trisB below, cut
                        // along p01-p10.
                        const Vector3 tris[2][3] = {{p00, flip ? p11 : p01, flip ? p01 : p11},
                                                    {p00, flip ? p10 : p11, flip ? p11 : p10}};
                        const Vector3 trisB[2][3] = {{p00, p01, p10}, {p10, p01, p11}};
                        for (const auto& t : flip ? trisB : tris) {
                            const Vector3 centre = (t[0] + t[1] + t[2]) / 3.0f;
                            Vector3 n = Vector3::Cross(t[1] - t[0], t[2] - t[0]).normalized();
                            // TerrainColour measures steepness by n.y, so the normal must point up
                            // whatever the corner order. It also makes centre - n a point below
                            // the facet.
                            if (n.y < 0) n = n * -1.0f;
                            batch.Triangle(t[0], t[1], t[2], TerrainColour(d.scenery, centre, n, sh, d), centre - n);
                        }
                    }
            };
            GameObject* go = Child("Terrain_" + std::to_string(ci / chunk) + "_" + std::to_string(cj / chunk), parent);
            Render(go, BatchMesh("Terrain", 0.125f, std::move(fill)), {Materials::Get().terrain}, false);
        }
}

// --- objects ------------------------------------------------------------------------------

void BuildWater(const LevelData& d, GameObject* water) {
    // Without water the node's object stays in the tree but gets no renderer.
    if (!d.hasWater || (d.lakes.empty() && d.rivers.empty())) return;
    auto mesh = std::make_shared<Mesh>();
    std::vector<std::uint32_t> tris;
    auto add = [&](const Vector3& p) {
        mesh->vertices.push_back(p);
        mesh->normals.push_back(Vector3::up());
        // The uv comes from the position in the level, one repeat per 16 units, so the texture
        // runs on without a seam where a river meets a lake.
        mesh->uv.push_back({p.x / 16.0f, p.z / 16.0f});
        return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
    };
    const float y = d.waterLevel;
    for (const auto& l : d.lakes) {
        const std::uint32_t c = add({l.x, y, l.z});
        const int n = 28;
        // The drawn disc reaches a quarter beyond the lake's radius; rivers are likewise drawn at
        // one and a half times their width.
        const float r = l.radius * 1.25f;
        std::uint32_t first = 0, prev = 0;
        for (int k = 0; k <= n; ++k) {
            const float a = k * 2.0f * Mathf::PI / n;
            // The last step reuses the first rim vertex, which closes the circle exactly: 28 rim
            // points plus the centre make 28 triangles.
            const std::uint32_t v = k == n ? first : add({l.x + std::sin(a) * r, y, l.z + std::cos(a) * r});
            if (k == 0)
                first = v;
            else
                tris.insert(tris.end(), {c, prev, v});
            prev = v;
        }
    }
    for (const auto& rv : d.rivers) {
        const Quaternion q = Quaternion::Euler(0, rv.yaw, 0);
        const Vector3 c{rv.x, y, rv.z};
        const float hw = rv.width * 0.75f, hl = rv.length * 0.5f;
        const std::uint32_t a = add(c + q * Vector3{-hw, 0, -hl}), b = add(c + q * Vector3{hw, 0, -hl});
        const std::uint32_t e = add(c + q * Vector3{hw, 0, hl}), f = add(c + q * Vector3{-hw, 0, hl});
        tris.insert(tris.end(), {a, f, e, a, e, b});
    }
    // Wound clockwise from above: (centre, previous, next) runs counter-clockwise around +y as
    // the angle grows from +z toward +x, so flip it when the normal would point down.
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        // Puts lakes and rivers through one test, so neither loop above has to get its winding
        // right. It must run before tris is moved into the mesh.
        const Vector3 n = Vector3::Cross(mesh->vertices[tris[t + 1]] - mesh->vertices[tris[t]],
                                         mesh->vertices[tris[t + 2]] - mesh->vertices[tris[t]]);
        if (n.y < 0) std::swap(tris[t + 1], tris[t + 2]);
    }
    mesh->SetTriangles(std::move(tris), 0);
    mesh->RecalculateBounds();
    Render(water, mesh, {Materials::Get().water}, false)->receiveShadows = true;
}

// Draws all bridges into one batch, and so one renderer. It adds no colliders: the road's collider
// runs underneath, and BuildRails puts solid boxes along the sides.
void BuildBridges(const LevelData& d, const std::vector<RoadSample>& samples, GameObject* go) {
    if (d.bridges.empty()) return;
    MeshBatch batch;
    const Color plank{0.60f, 0.42f, 0.24f}, beam{0.38f, 0.26f, 0.16f}, rail{0.66f, 0.48f, 0.28f};
    for (const auto& b : d.bridges) {
        // Planks 0.56 deep every 0.62 leave narrow gaps, and the row runs 1 unit past both ends to
        // overlap the road drawn there.
        for (float at = b.first - 1.0f; at <= b.second + 1.0f; at += 0.62f) {
            const RoadSample s = RoadAt(samples, at);
            // The shade comes from the plank's distance along the road, so a bridge looks the same
            // each time it is built.
            const float v = 0.9f + 0.2f * Hash01(static_cast<std::uint32_t>(at * 10));
            batch.SetPose(s.position, Yaw(s));
            batch.Box({0, -0.09f, 0}, {s.width + 1.2f, 0.16f, 0.56f}, plank * v);
        }
        // Posts stand 3 units apart and the rails are 3 long, centred 1.5 ahead of their post, so
        // each rail reaches the next post.
        for (float at = b.first - 1.0f; at <= b.second + 1.0f; at += 3.0f) {
            const RoadSample s = RoadAt(samples, at);
            batch.SetPose(s.position, Yaw(s));
            const float hw = s.width * 0.5f + 0.45f;
            for (float side : {-1.0f, 1.0f}) {
                batch.Box({side * hw, 0.55f, 0}, {0.18f, 1.1f, 0.18f}, beam);
                batch.Box({side * hw, 1.0f, 1.5f}, {0.12f, 0.12f, 3.0f}, rail);
                batch.Box({side * hw, 0.55f, 1.5f}, {0.08f, 0.1f, 3.0f}, rail * 0.9f);
                batch.Box({side * (hw - 0.6f), -0.35f, 1.5f}, {0.3f, 0.3f, 3.0f}, beam);
            }
        }
        for (float at : {b.first, 0.5f * (b.first + b.second), b.second}) {
            const RoadSample s = RoadAt(samples, at);
            batch.SetPose(s.position, Yaw(s));
            // The piers end 3 units below the water level and rise to the road line: a road at 8
            // over water at 2 gives a depth of 9.
            const float depth = s.position.y - d.waterLevel + 3.0f;
            for (float side : {-1.0f, 1.0f})
                batch.Prism({side * (s.width * 0.5f - 0.4f), -depth, 0}, 0.35f, 0.3f, depth, 6, beam);
        }
    }
    Render(go, batch.Build("Bridges", 0.5f), {Materials::Get().batched});
}

// Moves the finish object itself onto the road, so the trigger and the arch below are given
// relative to it. It sets no tag; the "Finish" tag comes from the template node in ObjectsNode.
void BuildFinish(const LevelData& d, const std::vector<RoadSample>& samples, GameObject* finish) {
    const RoadSample s = RoadAt(samples, d.finish);
    finish->transform().SetLocalPosition(s.position);
    finish->transform().SetLocalRotation(Quaternion::Euler(0, Yaw(s), 0));
    auto* trigger = finish->AddComponent<engine::BoxCollider>();
    trigger->isTrigger = true;
    // 1.5 wider than the road on both sides. Half of the height of 4 is added as the centre's y,
    // so the box stands on the road instead of being half buried.
    trigger->size = {s.width + 3.0f, 4.0f, 3.0f};
    trigger->center = {0, 2.0f, 0};
    // The arch: two posts and a chequered banner, with orange caps.
    const float span = s.width + 2.4f;
    GameObject* arch = Child("FinishArch", &finish->transform());
    const auto& m = Materials::Get();
    MeshBatch posts;
    for (float x : {-span * 0.5f, span * 0.5f}) {
        posts.Box({x, 2.9f, 0}, {0.45f, 5.8f, 0.45f}, {0.95f, 0.50f, 0.10f});
        posts.Box({x, 5.95f, 0}, {0.6f, 0.3f, 0.6f}, {0.2f, 0.2f, 0.22f});
        posts.Box({x, 0.15f, 0}, {0.8f, 0.3f, 0.8f}, {0.25f, 0.25f, 0.27f});
    }
    Render(Child("Posts", &arch->transform()), posts.Build("FinishPosts"), {m.batched});
    GameObject* banner = Child("Banner", &arch->transform(), {0, 5.1f, 0});
    auto bannerMesh = engine::MeshBuilder::Box({span - 0.4f, 1.1f, 0.2f});
    // Stretches u with the banner's width, about one repeat per 2.2 units, so the checks keep
    // their size on wide and narrow roads.
    for (auto& uv : bannerMesh->uv) uv = {uv.x * span / 2.2f, uv.y};
    Render(banner, bannerMesh, {m.checker});
}

// The coins share one mesh. The trigger radius of 0.9 is about twice that of the coin, so a car
// collects it without hitting it exactly. Tag and trigger sit on the parent and the mesh on a
// child.
void BuildCoins(const LevelData& d, GameObject* coins) {
    auto mesh = engine::MeshBuilder::Cylinder(0.42f, 0.1f, 20);
    const auto& m = Materials::Get();
    for (const Vector3& p : d.coins) {
        GameObject* coin = Child("Coin", &coins->transform(), p);
        coin->SetTag("Coin");
        auto* trigger = coin->AddComponent<engine::SphereCollider>();
        trigger->isTrigger = true;
        trigger->radius = 0.9f;
        coin->AddComponent<Animator>();
        coin->AddComponent<CoinSpin>();
        Render(Child("CoinMesh", &coin->transform()), mesh, {m.coinEdge, m.coinFace});
    }
}

// Level positions lie on the ground. Crates, barrels, logs and barriers are raised by half their
// height so that object and collider share a centre; tyres and rocks stay on the ground and shift
// the collider instead. A kind that is not named here becomes a rock.
void BuildObstacles(const LevelData& d, GameObject* group) {
    const auto& m = Materials::Get();
    auto box = engine::MeshBuilder::Box({1.0f, 1.0f, 1.0f});
    auto barrel = engine::MeshBuilder::Cylinder(0.36f, 0.92f, 14);
    auto log = engine::MeshBuilder::Cylinder(0.3f, 4.0f, 9);
    auto barrier = engine::MeshBuilder::Box({0.5f, 0.8f, 2.0f});
    // Advances just for tyres and rocks, so adding a crate leaves their shapes alone, while adding
    // a rock changes the shapes of those after it.
    std::uint32_t seed = d.seed;
    for (const LevelObstacle& o : d.obstacles) {
        const Quaternion yaw = Quaternion::Euler(0, o.yaw, 0);
        GameObject* go = nullptr;
        if (o.kind == "crate") {
            go = Child("Crate", &group->transform(), o.position + Vector3{0, 0.5f, 0}, yaw);
            Render(go, box, {m.crate});
            go->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
        } else if (o.kind == "barrel") {
            go = Child("Barrel", &group->transform(), o.position + Vector3{0, 0.46f, 0}, yaw);
            // The cylinder's axis runs along x, so the mesh is turned upright on a child. Turning
            // the barrel itself would tip over its box collider as well.
            Render(Child("BarrelMesh", &go->transform(), Vector3::zero(), Quaternion::Euler(0, 0, 90)), barrel,
                   {m.barrelSide, m.barrelTop});
            go->AddComponent<engine::BoxCollider>()->size = {0.72f, 0.92f, 0.72f};
        } else if (o.kind == "log") {
            // The extra quarter turn is applied before the yaw, so the log lies along the
            // obstacle's forward direction.
            go = Child("Log", &group->transform(), o.position + Vector3{0, 0.3f, 0}, yaw * Quaternion::Euler(0, 90, 0));
            Render(go, log, {m.bark, m.bark});
            go->AddComponent<engine::BoxCollider>()->size = {4.0f, 0.6f, 0.6f};
        } else if (o.kind == "barrier") {
            go = Child("Barrier", &group->transform(), o.position + Vector3{0, 0.4f, 0}, yaw);
            Render(go, barrier, {m.barrier});
            go->AddComponent<engine::BoxCollider>()->size = {0.5f, 0.8f, 2.0f};
        } else if (o.kind == "tyres") {
            go = Child("Tyres", &group->transform(), o.position, yaw);
            MeshBatch b;
            AddPropShape(b, {"tyres", Vector3::zero(), 0, 1}, d.scenery, seed++);
            Render(go, b.Build("Tyres"), {m.batched});
            auto* c = go->AddComponent<engine::BoxCollider>();
            c->size = {0.9f, 0.95f, 0.9f};
            c->center = {0, 0.48f, 0};
        } else {  // rock
            go = Child("Rock", &group->transform(), o.position, yaw);
            MeshBatch b;
            b.Blob({0, 0.35f, 0}, {0.75f, 0.55f, 0.65f},
                   d.scenery == Scenery::Desert ? Color{0.80f, 0.70f, 0.56f} : Color{0.55f, 0.53f, 0.50f}, 0.35f,
                   seed++);
            Render(go, b.Build("Rock"), {m.batched});
            auto* c = go->AddComponent<engine::SphereCollider>();
            c->radius = 0.6f;
            c->center = {0, 0.35f, 0};
        }
        go->SetTag("Accident");
        // Obstacles that cannot move get a collider without a Rigidbody.
        if (o.movable) {
            auto* rb = go->AddComponent<engine::Rigidbody>();
            rb->mass = o.kind == "crate" ? 30.0f : 24.0f;
            // It stands where the level put it until something touches it: no settling first.
            go->AddComponent<StartAsleep>();
        }
    }
}

/// Guard rails over drops and along both sides of each bridge: a row of solid boxes (not
/// obstacles: touching one costs nothing), drawn as posts and a steel band where the bridge's own
/// wooden rails are not.
void BuildRails(const LevelData& d, const std::vector<RoadSample>& samples, GameObject* group) {
    MeshBatch batch;
    auto row = [&](float from, float to, float side, float lateral, bool visible) {
        // Boxes of 4 units with a shorter last one: 0 to 10 gives 4, 4 and 2, centred at 2, 6 and
        // 9. Short straight boxes follow the bends, and the extra 0.05 of length makes neighbours
        // overlap. An empty range adds nothing.
        for (float at = from; at < to; at += 4.0f) {
            const float len = std::min(4.0f, to - at);
            const RoadSample s = RoadAt(samples, at + len * 0.5f);
            const Vector3 p = s.Surface(side * (s.width * 0.5f + lateral));
            GameObject* go = Child("Rail", &group->transform(), p, Quaternion::Euler(0, Yaw(s), 0));
            auto* c = go->AddComponent<engine::BoxCollider>();
            c->size = {0.3f, 1.1f, len + 0.05f};
            c->center = {0, 0.45f, 0};
            if (!visible) continue;
            batch.SetPose(p, Yaw(s));
            batch.Box({0, 0.2f, 0}, {0.12f, 1.2f, 0.12f}, {0.35f, 0.36f, 0.38f});
            // The offset against side moves the band slightly toward the road, in front of its
            // post.
            batch.Box({side * -0.05f, 0.62f, 0}, {0.06f, 0.3f, len + 0.02f}, {0.86f, 0.87f, 0.88f});
        }
    };
    for (const Rail& r : d.rails) row(r.from, r.to, r.side, 0.9f, true);
    // These rails start 6 before the bridge and end 6 after it. Their offset of 0.45 is the one
    // BuildBridges uses for its wooden rails, so the solid boxes stand where the drawn ones are;
    // change both together.
    for (const auto& b : d.bridges)
        for (float side : {-1.0f, 1.0f}) row(b.first - 6.0f, b.second + 6.0f, side, 0.45f, false);
    // With bridge rails alone nothing was drawn, so no renderer is made.
    if (!batch.empty()) Render(group, batch.Build("Rails"), {Materials::Get().batched});
}

// The zone's kind goes into the object's name; the "Kill" tag is the same for all of them.
void BuildKillZones(const LevelData& d, GameObject* group) {
    for (const KillZone& k : d.kill) {
        GameObject* go = Child("Kill_" + k.kind, &group->transform(), k.position, Quaternion::Euler(0, k.yaw, 0));
        go->SetTag("Kill");
        auto* c = go->AddComponent<engine::BoxCollider>();
        c->isTrigger = true;
        c->size = k.size;
    }
}

/// Props grouped in 100 m squares, one batched renderer each, so whole squares are culled. Only
/// renderers read them, so without a GPU each square is filled when first drawn.
void BuildBatches(const std::vector<PlacedProp>& props, const LevelData& d, Transform* parent,
                  const std::string& prefix) {
    // Each prop keeps the seed of its place in the list, whichever square it falls in.
    using Placed = std::vector<std::pair<PlacedProp, std::uint32_t>>;
    std::map<std::pair<int, int>, Placed> cells;
    std::uint32_t seed = d.seed * 31u + 7u;
    for (const PlacedProp& p : props) {
        // floor rather than a plain cast, because a cast rounds toward zero: x = -20 and x = 20
        // would both land in square 0, making it twice as wide. With floor they go to -1 and 0.
        const auto key = std::make_pair(static_cast<int>(std::floor(p.position.x / 100.0f)),
                                        static_cast<int>(std::floor(p.position.z / 100.0f)));
        // Works on a copy, so the forced scale for "startgate" does not reach the level data.
        PlacedProp q = p;
        if (q.kind == "startgate") q.scale = 1.0f;
        cells[key].emplace_back(std::move(q), seed++);
    }
    const Scenery scenery = d.scenery;
    for (auto& [key, placed] : cells) {
        // A square whose props draw nothing gets no renderer (tried prop by prop: usually the first tells).
        bool empty = true;
        for (const auto& [q, s] : placed) {
            MeshBatch probe;
            // Uses the same seed and scenery as the real fill, so the answer holds for the mesh
            // drawn later.
            AddPropShape(probe, q, scenery, s);
            if (!probe.empty()) {
                empty = false;
                break;
            }
        }
        if (empty) continue;
        // The fill can run after this function has returned, so it owns the list through a shared
        // pointer. Moving it out of the map is fine, as each square is visited once and just its
        // key is still needed.
        auto list = std::make_shared<const Placed>(std::move(placed));
        auto fill = [list, scenery](MeshBatch& batch) {
            for (const auto& [q, s] : *list) AddPropShape(batch, q, scenery, s);
        };
        GameObject* go = Child(prefix + "_" + std::to_string(key.first) + "_" + std::to_string(key.second), parent);
        Render(go, BatchMesh(prefix, 0.35f, std::move(fill)), {Materials::Get().batched});
    }
}

// The start stands 0.3 above the road and is pitched to the slope over the next 3 units. A rise of
// 0.3 gives about -5.7 degrees; the minus is there because a positive pitch turns the nose down.
void BuildStart(const LevelData& d, const std::vector<RoadSample>& samples, GameObject* start) {
    const RoadSample s = RoadAt(samples, d.start);
    const RoadSample ahead = RoadAt(samples, d.start + 3.0f);
    const float pitch = -std::atan2(ahead.position.y - s.position.y, 3.0f) * Mathf::Rad2Deg;
    start->transform().SetLocalPosition(s.position + Vector3{0, 0.3f, 0});
    start->transform().SetLocalRotation(Quaternion::Euler(pitch, Yaw(s), 0));
}

void BuildTerrainCollider(const LevelData& d, GameObject* go) {
    // The visible terrain uses the heights as level heights, so y must stay 0 here; x and z move
    // the field to the grid's origin.
    go->transform().SetLocalPosition({d.originX, 0, d.originZ});
    auto* hf = go->AddComponent<engine::HeightFieldCollider>();
    hf->friction = 0.9f;
    hf->SetHeights(d.countX, d.countZ, d.cell, d.cell, d.heights);
}

/// The road's samples of a level: every part of it needs them, so they are worked out once for
/// the level data last built from.
std::shared_ptr<const std::vector<RoadSample>> SamplesOf(const std::shared_ptr<const LevelData>& data) {
    static std::mutex mutex;
    static std::shared_ptr<const LevelData> last;
    static std::shared_ptr<const std::vector<RoadSample>> samples;
    // Held while the road is sampled too, so a second caller waits for the result instead of
    // repeating the work.
    std::lock_guard<std::mutex> lock(mutex);
    // Compares pointers, not contents: the samples are reused when the same LevelData object comes
    // back. Keeping "last" alive also means that a new level cannot turn up at the old address and
    // be mistaken for it.
    if (last != data) {
        samples = std::make_shared<const std::vector<RoadSample>>(SampleRoad(*data));
        last = data;
    }
    // Callers share ownership, so samples held by unfilled terrain chunks survive when another
    // level replaces the cached ones.
    return samples;
}

/// A hook that builds one part of level args.level into its node's object.
using PartBuilder = void (*)(const LevelData&, const std::vector<RoadSample>&, GameObject*);

/// The level a part's hook arguments name ({"level": N}); a level that does not load fails the hook.
std::shared_ptr<const LevelData> PartLevel(const char* name, const engine::Json& args) {
    // Missing args, a missing "level" or one that is not a whole number gives 0, so an error that
    // names level 0 may mean a malformed node.
    const int n =
        args.is_object() && args.contains("level") && args["level"].is_number_integer() ? args["level"].get<int>() : 0;
    std::string why;
    auto data = LoadLevelData(n, &why, /*quiet=*/true);
    if (!data) throw std::runtime_error(std::string(name) + ": level " + std::to_string(n) + ": " + why);
    return data;
}

// The hook keeps the name as a bare pointer, so it must outlive the registration; string literals
// do. The builder gets references that are sure to hold just for the duration of the call. One
// that needs the data later has to go through RegisterSharedPart.
void RegisterPart(const char* name, PartBuilder build) {
    engine::SceneLoader::RegisterHook(name, [build, name](GameObject& object, const engine::Json& args) {
        auto data = PartLevel(name, args);
        build(*data, *SamplesOf(data), &object);
    });
}

/// Like RegisterPart, for builders that keep the level and its road for later (deferred meshes).
using SharedPartBuilder = void (*)(const std::shared_ptr<const LevelData>&,
                                   const std::shared_ptr<const std::vector<RoadSample>>&, GameObject*);

void RegisterSharedPart(const char* name, SharedPartBuilder build) {
    engine::SceneLoader::RegisterHook(name, [build, name](GameObject& object, const engine::Json& args) {
        auto data = PartLevel(name, args);
        build(data, SamplesOf(data), &object);
    });
}

}  // namespace

// Has to run before a template with these hooks is instantiated. The names are also written into
// the template files by ObjectsNode and LevelTemplateFiles, so renaming one means writing those
// files again.
void RegisterLevelHooks() {
    // This hook sits on the level's root and stores the road's samples with the start and finish
    // distances; the visible road and its collider come from "level.roadPieces".
    RegisterPart("level.road", [](const LevelData& d, const std::vector<RoadSample>& s, GameObject* o) {
        o->AddComponent<LevelRoad>()->SetRoad(s, d.start, d.finish);
    });
    RegisterPart("level.start", BuildStart);
    RegisterPart("level.roadPieces", BuildRoad);
    RegisterPart("level.ramps", BuildRamps);
    RegisterPart("level.terrainCollider",
                 [](const LevelData& d, const std::vector<RoadSample>&, GameObject* o) { BuildTerrainCollider(d, o); });
    RegisterSharedPart("level.terrain", [](const std::shared_ptr<const LevelData>& d,
                                           const std::shared_ptr<const std::vector<RoadSample>>& s,
                                           GameObject* o) { BuildTerrainMeshes(d, s, &o->transform()); });
    RegisterPart("level.water",
                 [](const LevelData& d, const std::vector<RoadSample>&, GameObject* o) { BuildWater(d, o); });
    RegisterPart("level.bridges", BuildBridges);
    RegisterPart("level.finish", BuildFinish);
    RegisterPart("level.coins",
                 [](const LevelData& d, const std::vector<RoadSample>&, GameObject* o) { BuildCoins(d, o); });
    RegisterPart("level.obstacles",
                 [](const LevelData& d, const std::vector<RoadSample>&, GameObject* o) { BuildObstacles(d, o); });
    RegisterPart("level.rails", BuildRails);
    RegisterPart("level.movers",
                 [](const LevelData& d, const std::vector<RoadSample>&, GameObject* o) { BuildMovers(d, o); });
    RegisterPart("level.killZones",
                 [](const LevelData& d, const std::vector<RoadSample>&, GameObject* o) { BuildKillZones(d, o); });
    RegisterPart("level.decor", [](const LevelData& d, const std::vector<RoadSample>&, GameObject* o) {
        BuildBatches(d.decor, d, &o->transform(), "Decor");
    });
    RegisterPart("level.props", [](const LevelData& d, const std::vector<RoadSample>&, GameObject* o) {
        BuildBatches(d.props, d, &o->transform(), "Props");
    });
}

namespace {

using Json = nlohmann::ordered_json;  // keeps "name" first in the files

// Keys are written in the order name, extras, hook, args. A null hook makes a plain grouping node,
// and n is then not used.
Json Node(const std::string& name, const char* hook, int n, Json extra = Json::object()) {
    Json node = {{"name", name}};
    for (auto& [k, v] : extra.items()) node[k] = v;
    if (hook) {
        node["hook"] = hook;
        node["args"] = {{"level", n}};
    }
    return node;
}

Json ObjectsNode(int n) {
    const std::string id = std::to_string(n);
    // The group itself has no hook. "Finish" gets its tag here because BuildFinish does not set
    // one.
    return Node("Level" + id + "Objects", nullptr, n,
                {{"children",
                  Json::array({Node("Terrain", "level.terrain", n), Node("Water", "level.water", n),
                               Node("Bridges", "level.bridges", n),
                               Node("Finish", "level.finish", n, {{"tag", "Finish"}}), Node("Coins", "level.coins", n),
                               Node("Obstacles", "level.obstacles", n), Node("Rails", "level.rails", n),
                               Node("KillZones", "level.killZones", n), Node("Movers", "level.movers", n)})}});
}

std::string File(const std::string& path, const Json& root) {
    return Json{{"template", path}, {"root", root}}.dump(2) + "\n";
}

}  // namespace

// Returns pairs of template path and JSON text and writes nothing to disk. Level 7 of the main
// series gives four files: "Levels/Level7", "L_Objects/Level7Objects", "Ins/Level7Ex" and
// "Ins2/Level7Ek". Otherwise a single file holds the same nodes. It does not check that level n
// exists; that comes to light when a hook runs.
std::vector<std::pair<std::string, std::string>> LevelTemplateFiles(int n, bool mainSeries) {
    const std::string id = std::to_string(n);
    Json children = Json::array({Node("StartPosition", "level.start", n), Node("Road", "level.roadPieces", n),
                                 Node("Ramps", "level.ramps", n), Node("TerrainCollider", "level.terrainCollider", n)});
    std::vector<std::pair<std::string, std::string>> files;
    if (!mainSeries) {
        // Loaded whole: its objects and both decoration sets live under the level itself.
        children.push_back(ObjectsNode(n));
        children.push_back(Node("Level" + id + "Ex", "level.decor", n));
        children.push_back(Node("Level" + id + "Ek", "level.props", n));
    }
    files.emplace_back("Levels/Level" + id,
                       File("Levels/Level" + id, Node("Level" + id, "level.road", n, {{"children", children}})));
    // Here the level file holds just the road, its ramps, the start and the terrain collider;
    // objects and decoration are separate templates that have to be instantiated on their own.
    if (mainSeries) {
        files.emplace_back("L_Objects/Level" + id + "Objects",
                           File("L_Objects/Level" + id + "Objects", ObjectsNode(n)));
        files.emplace_back("Ins/Level" + id + "Ex",
                           File("Ins/Level" + id + "Ex", Node("Level" + id + "Ex", "level.decor", n)));
        files.emplace_back("Ins2/Level" + id + "Ek",
                           File("Ins2/Level" + id + "Ek", Node("Level" + id + "Ek", "level.props", n)));
    }
    return files;
}

}  // namespace game
