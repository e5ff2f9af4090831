/*
 * Models roadside props from MeshBatch shapes. AddPropShape sets the batch's pose from the placed
 * prop, then picks a shape function by the prop's kind; those functions work in local coordinates
 * with the ground at y = 0. Variation comes from hashing the seed, so the same prop and seed give
 * the same triangles, which BatchMesh relies on when it fills a mesh late. PropKinds lists the
 * names that AddPropShape accepts, so a new kind has to be added to both.
 */
#include "game/content/PropShapes.h"

#include "engine/math/Mathf.h"

#include <cmath>

namespace game {

using engine::Color;
using engine::Mathf;
using engine::Vector3;

namespace {

// Brightness moves by up to ± amount, while a second hash makes the colour warmer or cooler by
// shifting red and blue in opposite directions. With amount 0.2, a first hash of 0.75 gives a
// factor of 1.1, and a second hash of 1 adds 0.03 to red and takes 0.02 from blue. The result is
// clamped and opaque.
Color Vary(const Color& c, std::uint32_t seed, float amount) {
    const float v = 1.0f + amount * (Hash01(seed, 7) - 0.5f) * 2.0f;
    const float hueShift = amount * (Hash01(seed, 11) - 0.5f);
    return {Mathf::Clamp01(c.r * v + hueShift * 0.3f), Mathf::Clamp01(c.g * v),
            Mathf::Clamp01(c.b * v - hueShift * 0.2f), 1};
}

const Color kBark{0.40f, 0.27f, 0.16f};
const Color kWood{0.62f, 0.44f, 0.26f};
const Color kPine{0.16f, 0.40f, 0.20f};
const Color kLeaf{0.33f, 0.58f, 0.20f};
const Color kGrass{0.40f, 0.64f, 0.22f};
const Color kStone{0.58f, 0.57f, 0.55f};

void Pine(MeshBatch& b, std::uint32_t s) {
    const Color green = Vary(kPine, s, 0.18f);
    b.Prism({0, 0, 0}, 0.28f, 0.2f, 1.4f, 5, kBark, false);
    // Radius, base height and height of each cone. They span 1.0 to 3.6, 2.4 to 4.8 and 3.7 to
    // 6.0, so each overlaps the one below. The trunk ends at 1.4 inside the lowest cone, which is
    // why it needs no caps.
    const float tiers[3][3] = {{2.3f, 1.0f, 2.6f}, {1.8f, 2.4f, 2.4f}, {1.2f, 3.7f, 2.3f}};
    for (int i = 0; i < 3; ++i)
        b.Cone({0, tiers[i][1], 0}, tiers[i][0], tiers[i][2], 7,
               Color{green.r, green.g * (1.0f + 0.06f * i), green.b, 1}, 0.5f * i);
}

void BroadLeaf(MeshBatch& b, std::uint32_t s) {
    const Color green = Vary(kLeaf, s, 0.2f);
    b.Prism({0, 0, 0}, 0.32f, 0.22f, 2.4f, 6, kBark, false);
    // The main crown reaches down past the trunk's open top at 2.4 even where the jitter pulls it
    // in. The smaller blobs use other seeds so their lumps differ.
    b.Blob({0, 3.3f, 0}, {2.1f, 1.7f, 2.1f}, green, 0.3f, s);
    b.Blob({0.9f, 2.7f, 0.4f}, {1.3f, 1.1f, 1.3f}, green * 1.06f, 0.3f, s + 1);
    b.Blob({-0.7f, 2.9f, -0.6f}, {1.2f, 1.0f, 1.2f}, green * 0.94f, 0.3f, s + 2);
}

void Bush(MeshBatch& b, std::uint32_t s, const Color& c) {
    const Color green = Vary(c, s, 0.2f);
    b.Blob({0, 0.45f, 0}, {0.9f, 0.65f, 0.9f}, green, 0.35f, s);
    b.Blob({0.6f, 0.35f, 0.2f}, {0.55f, 0.45f, 0.55f}, green * 1.08f, 0.35f, s + 3);
}

void Tuft(MeshBatch& b, std::uint32_t s, const Color& c, int blades, float height, const Color* tip = nullptr) {
    for (int i = 0; i < blades; ++i) {
        // Each blade gets a random angle within its own slice of the circle, so blades spread all
        // round without bunching up.
        const float a = (i + Hash01(s, i)) * 2.0f * Mathf::PI / blades;
        const float h = height * (0.7f + 0.6f * Hash01(s, i + 20));
        const Vector3 base{std::sin(a) * 0.12f, 0, std::cos(a) * 0.12f};
        // At right angles to the blade's direction, so its flat side faces outwards; the top leans
        // out to 2.6 times the base radius.
        const Vector3 side{std::cos(a) * 0.07f, 0, -std::sin(a) * 0.07f};
        const Vector3 top = base * 2.6f + Vector3{0, h, 0};
        // A blade is a single triangle, so it must be double-sided to be seen from behind.
        b.TriangleAsIs(base - side, base + side, top, Vary(c, s + i, 0.15f), true);
        if (tip && i % 2 == 0) b.Blob(top, {0.07f, 0.07f, 0.07f}, *tip, 0.1f, s + i, 0.0f);
    }
}

void Rock(MeshBatch& b, std::uint32_t s, const Color& c, float size) {
    // The lowest point lies below ground, by 0.3 of the size before jitter and still by 0.07 at
    // the strongest inward jitter, so the rock does not float.
    b.Blob({0, size * 0.35f, 0}, {size, size * 0.65f, size * 0.85f}, Vary(c, s, 0.12f), 0.35f, s, 0.12f);
}

void Cactus(MeshBatch& b, std::uint32_t s) {
    const Color green = Vary({0.30f, 0.52f, 0.26f}, s, 0.15f);
    const float h = 2.6f + 1.2f * Hash01(s, 1);
    b.Prism({0, 0, 0}, 0.3f, 0.26f, h, 7, green);
    b.Cone({0, h, 0}, 0.26f, 0.25f, 7, green);
    // A hash of 0.3 gives one arm and 0.7 gives two, the second on the opposite side.
    const int arms = 1 + static_cast<int>(Hash01(s, 2) * 2.0f);
    for (int i = 0; i < arms; ++i) {
        const float side = i == 0 ? 1.0f : -1.0f;
        const float y = h * (0.35f + 0.2f * Hash01(s, 3 + i));
        // The stub spans 0.25 to 0.85 sideways, so its inner end is buried in the trunk, and the
        // upright part rises from inside it.
        b.Box({side * 0.55f, y, 0}, {0.6f, 0.34f, 0.34f}, green);
        b.Prism({side * 0.75f, y, 0}, 0.18f, 0.16f, 1.0f + 0.5f * Hash01(s, 5 + i), 6, green);
    }
}

void DryBush(MeshBatch& b, std::uint32_t s) {
    const Color c = Vary({0.55f, 0.45f, 0.28f}, s, 0.15f);
    for (int i = 0; i < 6; ++i) {
        // 1.05 radians is about 60 degrees, so six twigs go once round before the hash turns each
        // by up to one radian more.
        const float a = i * 1.05f + Hash01(s, i);
        const Vector3 tip{std::sin(a) * 0.7f, 0.5f + 0.3f * Hash01(s, i + 9), std::cos(a) * 0.7f};
        b.TriangleAsIs({-0.05f, 0, 0}, {0.05f, 0, 0}, tip, c, true);
    }
    b.Blob({0, 0.3f, 0}, {0.45f, 0.3f, 0.45f}, c * 0.9f, 0.5f, s);
}

void Fence(MeshBatch& b) {
    // The loop value goes into z: the fence runs along local z. The rails end at ±1.55, just
    // inside the posts' outer faces at ±1.57.
    for (float x : {-1.5f, 1.5f}) b.Box({0, 0.55f, x}, {0.14f, 1.1f, 0.14f}, kWood * 0.85f);
    b.Box({0, 0.85f, 0}, {0.08f, 0.14f, 3.1f}, kWood);
    b.Box({0, 0.45f, 0}, {0.08f, 0.14f, 3.1f}, kWood);
}

void Wall(MeshBatch& b, std::uint32_t s) {
    for (int i = 0; i < 3; ++i)
        b.Blob({0, 0.35f, -1.0f + i * 1.0f}, {0.45f, 0.4f, 0.6f}, Vary(kStone, s + i, 0.1f), 0.2f, s + i);
}

void Post(MeshBatch& b) {
    b.Box({0, 0.55f, 0}, {0.14f, 1.1f, 0.14f}, {0.95f, 0.95f, 0.93f});
    // The red band is slightly wider than the post, so its faces lie in front of the white ones
    // instead of flickering with them.
    b.Box({0, 0.95f, 0}, {0.15f, 0.18f, 0.15f}, {0.88f, 0.18f, 0.12f});
}

void Chevron(MeshBatch& b, bool right) {
    // The board faces the oncoming driver (local -z); the arrow points into the bend.
    b.Box({-0.45f, 0.6f, 0}, {0.1f, 1.2f, 0.1f}, {0.3f, 0.3f, 0.3f});
    b.Box({0.45f, 0.6f, 0}, {0.1f, 1.2f, 0.1f}, {0.3f, 0.3f, 0.3f});
    b.Box({0, 1.45f, 0}, {1.4f, 0.7f, 0.08f}, {0.96f, 0.52f, 0.10f});
    const float dir = right ? -1.0f : 1.0f;  // seen from -z, +x is on the viewer's left
    const Color white{0.97f, 0.97f, 0.95f};
    for (float start : {-0.35f, 0.1f}) {
        // For the right-hand sign a start of 0.1 gives x0 = 0.1 and a tip at x1 = 0.32; the
        // left-hand sign mirrors both to -0.1 and -0.32. Mirroring reverses the winding, which
        // Triangle corrects from the inside point behind the board.
        const float x0 = start * -dir, x1 = (start + 0.22f) * -dir;
        const Vector3 in{0, 1.45f, 1.0f};
        // The board's front is at z = -0.04, so the arrows lie 5 mm in front of it.
        b.Triangle({x0, 1.2f, -0.045f}, {x1, 1.45f, -0.045f}, {x0, 1.7f, -0.045f}, white, in);
    }
}

void Flag(MeshBatch& b, std::uint32_t s) {
    b.Prism({0, 0, 0}, 0.05f, 0.04f, 4.0f, 5, {0.85f, 0.85f, 0.85f});
    // Odd seeds give orange cloth, even seeds red.
    const Color cloth = (s % 2) ? Color{0.95f, 0.45f, 0.08f} : Color{0.92f, 0.16f, 0.14f};
    b.TriangleAsIs({0, 3.9f, 0}, {0, 2.9f, 0}, {0, 3.4f, 1.3f}, cloth, true);
}

void StartGate(MeshBatch& b, float span) {
    const Color steel{0.25f, 0.26f, 0.28f};
    // The span is measured between post centres. The crossbar's underside is at 4.55, which is the
    // clear height before the pose's scale, and the pale panel shows on the -z side only.
    for (float x : {-span * 0.5f, span * 0.5f}) b.Box({x, 2.6f, 0}, {0.35f, 5.2f, 0.35f}, steel);
    b.Box({0, 5.0f, 0}, {span + 0.6f, 0.9f, 0.25f}, {0.96f, 0.50f, 0.10f});
    b.Box({0, 5.0f, -0.14f}, {span * 0.6f, 0.5f, 0.05f}, {0.98f, 0.96f, 0.9f});
}

void HayBale(MeshBatch& b, std::uint32_t s) {
    const Color hay = Vary({0.86f, 0.72f, 0.36f}, s, 0.08f);
    b.Log({0, 0.6f, 0}, 0.6f, 1.2f, 10, hay, hay * 0.85f);
    // The lower bale's top is at 1.2 and this one's underside at 1.15, so it sinks in a little and
    // leaves no gap.
    b.Log({0.3f, 1.6f, 0.1f}, 0.45f, 1.0f, 10, hay * 1.05f, hay * 0.85f);
}

void LogPile(MeshBatch& b) {
    const Color cut{0.80f, 0.64f, 0.42f};
    for (int i = 0; i < 3; ++i) b.Log({0, 0.3f, -0.65f + 0.65f * i}, 0.3f, 3.0f, 7, kBark, cut);
    // The upper logs lie over the gaps between the lower ones, at z = -0.33 and 0.32 above logs at
    // -0.65, 0 and 0.65.
    for (int i = 0; i < 2; ++i) b.Log({0, 0.82f, -0.33f + 0.65f * i}, 0.3f, 3.0f, 7, kBark, cut);
}

void Barrels(MeshBatch& b, std::uint32_t s) {
    const Color colours[3] = {{0.16f, 0.36f, 0.66f}, {0.80f, 0.20f, 0.14f}, {0.20f, 0.50f, 0.30f}};
    for (int i = 0; i < 3; ++i) {
        const Vector3 p{-0.5f + 0.8f * (i % 2), 0, -0.4f + 0.7f * i};
        // The seed picks the first colour and the next two follow in turn, so the three barrels
        // always differ.
        const Color c = colours[(s + i) % 3];
        b.Prism(p, 0.36f, 0.36f, 0.95f, 9, c);
        b.Prism(p + Vector3{0, 0.3f, 0}, 0.375f, 0.375f, 0.06f, 9, c * 0.7f, false);
    }
}

void Tyres(MeshBatch& b) {
    const Color rubber{0.12f, 0.12f, 0.13f};
    for (int i = 0; i < 3; ++i) {
        b.Prism({0, i * 0.32f, 0}, 0.45f, 0.45f, 0.3f, 10, rubber, false, 0.3f * i);
        // A nearly flat ring from radius 0.45 in to 0.2 forms the tyre's upper side and leaves the
        // hole open. Its tiny height matters: at 0 the inside point would lie in the ring's plane
        // and Triangle could not tell which way is up.
        b.Prism({0, i * 0.32f + 0.3f, 0}, 0.45f, 0.2f, 0.001f, 10, rubber * 1.3f, false, 0.3f * i);
    }
}

}  // namespace

const std::vector<std::string_view>& PropKinds() {
    static const std::vector<std::string_view> kinds{
        "pine",     "tree",   "bush",      "grass",   "flowers", "rock",    "boulder",
        "drygrass", "cactus", "drybush",   "fence",   "wall",    "post",    "chevronL",
        "chevronR", "flag",   "startgate", "haybale", "logpile", "barrels", "tyres"};
    return kinds;
}

bool AddPropShape(MeshBatch& b, const PlacedProp& p, Scenery scenery, std::uint32_t seed) {
    // The pose is set before the kind is checked, so an unknown kind still changes the batch's
    // pose, though it adds no triangles and returns false.
    b.SetPose(p.position, p.yaw, p.scale);
    const std::string& k = p.kind;
    // Only "rock" and "boulder" follow the scenery; the wall keeps its grey stone everywhere.
    const Color rockColour = scenery == Scenery::Desert ? Color{0.80f, 0.70f, 0.56f}
                             : scenery == Scenery::Rock ? Color{0.52f, 0.48f, 0.44f}
                                                        : kStone;
    if (k == "pine")
        Pine(b, seed);
    else if (k == "tree")
        BroadLeaf(b, seed);
    else if (k == "bush")
        Bush(b, seed, {0.24f, 0.48f, 0.18f});
    else if (k == "grass")
        Tuft(b, seed, kGrass, 7, 0.55f);
    else if (k == "flowers") {
        static const Color petals[3] = {{0.98f, 0.92f, 0.30f}, {0.96f, 0.96f, 0.96f}, {0.90f, 0.36f, 0.50f}};
        Tuft(b, seed, kGrass, 6, 0.45f, &petals[seed % 3]);
    } else if (k == "drygrass")
        Tuft(b, seed, {0.72f, 0.64f, 0.36f}, 7, 0.6f);
    else if (k == "rock")
        Rock(b, seed, rockColour, 0.8f);
    else if (k == "boulder")
        Rock(b, seed, rockColour, 2.4f);
    else if (k == "cactus")
        Cactus(b, seed);
    else if (k == "drybush")
        DryBush(b, seed);
    else if (k == "fence")
        Fence(b);
    else if (k == "wall")
        Wall(b, seed);
    else if (k == "post")
        Post(b);
    else if (k == "chevronL" || k == "chevronR")
        Chevron(b, k == "chevronR");
    else if (k == "flag")
        Flag(b, seed);
    else if (k == "startgate")
        StartGate(b, 10.0f * p.scale);
    else if (k == "haybale")
        HayBale(b, seed);
    else if (k == "logpile")
        LogPile(b);
    else if (k == "barrels")
        Barrels(b, seed);
    else if (k == "tyres")
        Tyres(b);
    else
        return false;
    return true;
}

}  // namespace game
