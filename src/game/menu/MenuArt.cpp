/*
 * Draws the menu's icons, the level cards' star rows and the rounded panels pixel by pixel and
 * hands them to the UI as sprites. An icon is a stack of coloured distance shapes: Paint turns the
 * stack into plain pixels on a worker thread, and ToSprite makes the texture on the thread that
 * asked. RegisterMenuArt only registers loaders by path, so icon and star painting waits for the
 * first load. Stars are sampled as polygons instead, and RoundedPanel draws its own texture in
 * Start, sharing it through a cache keyed by its look.
 */
#include "game/menu/MenuArt.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>

namespace game {
namespace {

using engine::Color;
using engine::Vector2;

// Signed distances (negative inside) in a unit box of -1 … 1, y up.
float Circle(Vector2 p, Vector2 c, float r) { return (p - c).magnitude() - r; }
// `half` is the outer half size, rounding included: the box is shrunk by `round` and the distance
// then reduced by it. With half (0.7, 0.12) and round 0.06, the point (0.8, 0) gives dx = 0.16 and
// dy = -0.06, so 0.16 - 0.06 = 0.1 outside. `round` must not exceed the smaller half size.
float Box(Vector2 p, Vector2 c, Vector2 half, float round = 0.0f) {
    const float dx = std::fabs(p.x - c.x) - half.x + round, dy = std::fabs(p.y - c.y) - half.y + round;
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - round;
}
// A line with round ends of radius r. h is the nearest place on the line, 0 at a and 1 at b,
// clamped so that points past an end measure to that end. a and b must differ, or the division is
// by zero.
float Segment(Vector2 p, Vector2 a, Vector2 b, float r) {
    const Vector2 pa = p - a, ba = b - a;
    const float h = std::clamp(Vector2::Dot(pa, ba) / Vector2::Dot(ba, ba), 0.0f, 1.0f);
    return (pa - ba * h).magnitude() - r;
}
// A convex polygon given counter-clockwise.
float Polygon(Vector2 p, const std::vector<Vector2>& v) {
    // The largest distance to any edge line decides, so a point is inside only when it is behind
    // all edges. Beyond a corner this is less than the true distance, which is why subtracting a
    // margin grows the shape with sharp corners.
    float d = -1e9f;
    for (size_t i = 0; i < v.size(); ++i) {
        const Vector2 a = v[i], b = v[(i + 1) % v.size()];
        // The edge direction turned clockwise, which points outward only for counter-clockwise
        // points. For the bottom edge (0, 0) to (1, 0) it is (0, -1). Clockwise points would turn
        // the inside out.
        Vector2 n(b.y - a.y, a.x - b.x);
        n = n / n.magnitude();
        d = std::max(d, Vector2::Dot(p - a, n));
    }
    return d;
}
// A point is in the union when it is inside either shape, so the smaller distance wins.
float Union(float a, float b) { return std::min(a, b); }
// Cuts b out of a: negating b swaps its inside and outside, and the larger distance keeps only
// points in a and not in b.
float Minus(float a, float b) { return std::max(a, -b); }

// One coloured shape of an icon. The shape is called for every pixel, on a worker thread, so it
// must not touch shared changing state.
struct Layer {
    std::function<float(Vector2)> shape;
    Color color;
};

constexpr int kIconSize = 128;

// A picture's pixels, rows bottom first; painted off the main thread, made a texture on it.
struct Pixels {
    int width = 0, height = 0;
    // Needs width * height entries before SetPixel is used, which does not check bounds. In a
    // picture 128 wide, pixel (3, 2) is entry 2 * 128 + 3 = 259.
    std::vector<Color> rgba;
    void SetPixel(int x, int y, Color c) { rgba[static_cast<size_t>(y * width + x)] = c; }
};

std::shared_ptr<engine::Sprite> ToSprite(const std::string& name, const Pixels& p) {
    auto tex = std::make_shared<engine::Texture>(p.width, p.height, Color::clear());
    tex->name = name;
    tex->filterMode = engine::Texture::FilterMode::Bilinear;
    // Keeps bilinear filtering at the border from mixing in pixels of the opposite edge.
    tex->wrapMode = engine::Texture::WrapMode::Clamp;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) tex->SetPixel(x, y, p.rgba[static_cast<size_t>(y * p.width + x)]);
    tex->Apply();
    return std::make_shared<engine::Sprite>(tex);
}

// Draws layers (later ones on top) with a soft edge and a dark outline for contrast.
Pixels Paint(const std::vector<Layer>& layers, int size = kIconSize) {
    Pixels picture;
    picture.width = picture.height = size;
    picture.rgba.assign(static_cast<size_t>(size * size), Color::clear());
    Pixels* tex = &picture;
    // The width of one pixel in shape units, 2 / 128 = 0.015625 for an icon. Dividing a distance
    // by it gives pixels, so edges stay equally soft at any picture size.
    const float px = 2.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples the pixel's centre: at size 128, x = 0 maps to about -0.992 and x = 127 to
            // about 0.992. Row 0 is the bottom, matching y up.
            const Vector2 p((static_cast<float>(x) + 0.5f) * px - 1.0f, (static_cast<float>(y) + 0.5f) * px - 1.0f);
            Color out = Color::clear();
            // Outline of everything: the union grown by a few pixels, in translucent black.
            float all = 1e9f;
            for (const Layer& l : layers) all = std::min(all, l.shape(p));
            // Full up to 2.5 pixels outside the shapes and gone at 3.5. It is also full beneath
            // them, so their soft edges blend into dark instead of into nothing.
            const float outline = std::clamp(0.5f - (all - 3.0f * px) / px, 0.0f, 1.0f);
            out = Color(0, 0, 0, 0.55f * outline);
            for (const Layer& l : layers) {
                // Coverage falls from 1 to 0 over the one pixel centred on the edge; a pixel
                // exactly on the edge gets 0.5.
                const float a = std::clamp(0.5f - l.shape(p) / px, 0.0f, 1.0f) * l.color.a;
                // Here `out` holds colour already multiplied by alpha; the black outline it starts
                // from is the same either way. White at a = 0.5 over outline alpha 0.55 gives
                // colour 0.5 and alpha 0.5 + 0.55 * 0.5 = 0.775, and the division below restores
                // about 0.645.
                out = Color(l.color.r * a + out.r * (1 - a), l.color.g * a + out.g * (1 - a),
                            l.color.b * a + out.b * (1 - a), a + out.a * (1 - a));
            }
            // Stored straight (not premultiplied).
            if (out.a > 0) out = Color(out.r / out.a, out.g / out.a, out.b / out.a, out.a);
            tex->SetPixel(x, y, out);
        }
    }
    return *tex;
}

const Color kWhite(1, 1, 1, 1);
const Color kGold(1.0f, 0.78f, 0.2f, 1);
const Color kGoldDark(0.8f, 0.55f, 0.1f, 1);
const Color kOrange(1.0f, 0.55f, 0.12f, 1);
const Color kRed(0.9f, 0.2f, 0.15f, 1);
const Color kGrey(0.75f, 0.78f, 0.82f, 1);

// The single list of icons: the name becomes the last part of the resource path, and the layers go
// from bottom to top. An entry added here is registered and painted without further changes.
// Shapes should leave room for the outline, about 0.05 units, inside the -1 … 1 box.
std::vector<std::pair<std::string, std::vector<Layer>>> Icons() {
    using V = Vector2;
    std::vector<std::pair<std::string, std::vector<Layer>>> icons;
    // The smaller disc leaves a dark rim 0.85 - 0.68 = 0.17 wide.
    icons.push_back({"coin",
                     {{[](V p) {
                           return Circle(p, {0, 0}, 0.85f);
                       },
                       kGoldDark},
                      {[](V p) {
                           return Circle(p, {0, 0}, 0.68f);
                       },
                       kGold},
                      {[](V p) {
                           return Box(p, {0, 0}, {0.12f, 0.4f}, 0.05f);
                       },
                       kGoldDark}}});
    icons.push_back({"fuel",
                     {{[](V p) {
                           return Box(p, {-0.1f, -0.1f}, {0.55f, 0.75f}, 0.12f);
                       },
                       kRed},
                      {[](V p) {
                           return Box(p, {-0.1f, 0.25f}, {0.32f, 0.2f}, 0.05f);
                       },
                       kWhite},
                      {[](V p) {
                           // The hose starts at x = 0.45, the right side of the body (-0.1 +
                           // 0.55), and the next segment continues from its end.
                           return Segment(p, {0.45f, 0.3f}, {0.75f, 0.6f}, 0.08f);
                       },
                       kGrey},
                      {[](V p) {
                           return Segment(p, {0.75f, 0.6f}, {0.75f, -0.5f}, 0.08f);
                       },
                       kGrey}}});
    icons.push_back({"wrench",
                     {{[](V p) {
                           // The square covers 0.46 … 0.78 on both axes and so removes the outer
                           // diagonal part of the round head, leaving the two jaws.
                           return Minus(Union(Segment(p, {-0.55f, -0.55f}, {0.35f, 0.35f}, 0.13f),
                                              Circle(p, {0.45f, 0.45f}, 0.36f)),
                                        Box(p, {0.62f, 0.62f}, {0.16f, 0.16f}));
                       },
                       kGrey}}});
    icons.push_back({"lock",
                     {{[](V p) {
                           // The shackle. The box below removes the ring under y = 0.3, and two
                           // legs continue it: at x = ±0.35 and 0.1 to each side they span 0.25 …
                           // 0.45, just the ring's radii. They reach down to -0.02, behind the
                           // body, whose top is at 0.15.
                           const float ring = Minus(Circle(p, {0, 0.3f}, 0.45f), Circle(p, {0, 0.3f}, 0.25f));
                           return Union(
                               Minus(ring, Box(p, {0, -0.2f}, {1, 0.5f})),
                               Union(Box(p, {-0.35f, 0.15f}, {0.1f, 0.17f}), Box(p, {0.35f, 0.15f}, {0.1f, 0.17f})));
                       },
                       kGrey},
                      {[](V p) {
                           return Box(p, {0, -0.35f}, {0.65f, 0.5f}, 0.1f);
                       },
                       kGold},
                      {[](V p) {
                           return Union(Circle(p, {0, -0.25f}, 0.12f), Box(p, {0, -0.45f}, {0.05f, 0.18f}));
                       },
                       Color(0.3f, 0.2f, 0.05f, 1)}}});
    icons.push_back({"arrowLeft",
                     {{[](V p) {
                           // Subtracting 0.08 pushes each side outward by that much, so the right
                           // side lies at x = 0.53.
                           return Polygon(p, {{0.45f, -0.8f}, {0.45f, 0.8f}, {-0.55f, 0.0f}}) - 0.08f;
                       },
                       kWhite}}});
    icons.push_back({"arrowRight",
                     {{[](V p) {
                           // The mirror image of arrowLeft. Mirroring reverses the turning
                           // direction, so the last two points are swapped to keep them
                           // counter-clockwise.
                           return Polygon(p, {{-0.45f, -0.8f}, {0.55f, 0.0f}, {-0.45f, 0.8f}}) - 0.08f;
                       },
                       kWhite}}});
    icons.push_back({"play",
                     {{[](V p) {
                           return Polygon(p, {{-0.4f, -0.7f}, {0.7f, 0.0f}, {-0.4f, 0.7f}}) - 0.06f;
                       },
                       kWhite}}});
    icons.push_back({"back",
                     {{[](V p) {
                           // The shaft starts at x = -0.3 and the head ends at -0.2; the overlap
                           // avoids a seam.
                           return Union(Polygon(p, {{-0.85f, 0.0f}, {-0.2f, -0.6f}, {-0.2f, 0.6f}}),
                                        Box(p, {0.25f, 0}, {0.55f, 0.18f}));
                       },
                       kWhite}}});
    icons.push_back({"next",
                     {{[](V p) {
                           // The mirrored "back" arrow, again with two points swapped to stay
                           // counter-clockwise.
                           return Union(Polygon(p, {{0.85f, 0.0f}, {0.2f, 0.6f}, {0.2f, -0.6f}}),
                                        Box(p, {-0.25f, 0}, {0.55f, 0.18f}));
                       },
                       kWhite}}});
    icons.push_back({"gear",
                     {{[](V p) {
                           const float a = std::atan2(p.y, p.x);
                           // cos(8a) is positive for half of each 45 degree period, which gives
                           // eight teeth of 22.5 degrees, reaching radius 0.84 over a wheel of
                           // 0.7.
                           const float teeth = 0.7f + 0.14f * (std::cos(8 * a) > 0 ? 1.0f : 0.0f);
                           return Minus(p.magnitude() - teeth, Circle(p, {0, 0}, 0.28f));
                       },
                       kWhite}}});
    icons.push_back({"person",
                     {{[](V p) {
                           return Circle(p, {0, 0.35f}, 0.33f);
                       },
                       kWhite},
                      {[](V p) {
                           // Shoulders: the circle's top is at y = -0.05, just under the head's
                           // lowest point at 0.02, and the box cuts it off flat at -0.9.
                           return Minus(Circle(p, {0, -0.75f}, 0.7f), Box(p, {0, -1.2f}, {1, 0.3f}));
                       },
                       kWhite}}});
    icons.push_back({"video",
                     {{[](V p) {
                           return Box(p, {-0.2f, 0}, {0.55f, 0.45f}, 0.12f);
                       },
                       kWhite},
                      {[](V p) {
                           // The tip touches the camera body's right side at x = -0.2 + 0.55 =
                           // 0.35.
                           return Polygon(p, {{0.35f, 0.0f}, {0.85f, -0.4f}, {0.85f, 0.4f}});
                       },
                       kWhite},
                      {[](V p) {
                           return Polygon(p, {{-0.4f, -0.22f}, {0.05f, 0.0f}, {-0.4f, 0.22f}});
                       },
                       kOrange}}});
    icons.push_back({"close",
                     {{[](V p) {
                           return Union(Segment(p, {-0.55f, -0.55f}, {0.55f, 0.55f}, 0.14f),
                                        Segment(p, {-0.55f, 0.55f}, {0.55f, -0.55f}, 0.14f));
                       },
                       kWhite}}});
    icons.push_back({"speaker",
                     {{[](V p) {
                           return Union(Box(p, {-0.55f, 0}, {0.2f, 0.25f}),
                                        Polygon(p, {{-0.4f, -0.25f}, {0.1f, -0.65f}, {0.1f, 0.65f}, {-0.4f, 0.25f}}));
                       },
                       kWhite},
                      {[](V p) {
                           // A sound wave: the ring between radii 0.6 and 0.75, with everything
                           // left of x = 0.3 removed. The box must reach past the ring's left end
                           // at -0.65, or a piece would remain there.
                           return Minus(Minus(Circle(p, {0.1f, 0}, 0.75f), Circle(p, {0.1f, 0}, 0.6f)),
                                        Box(p, {-0.2f, 0}, {0.5f, 1}));
                       },
                       kWhite}}});
    icons.push_back({"trophy",
                     {{[](V p) {
                           // The box removes the circle above y = 0.55, which gives the cup its
                           // flat rim. The stem below starts at -0.2, inside the cup's bottom at
                           // -0.3, so the two join.
                           return Minus(Circle(p, {0, 0.25f}, 0.55f), Box(p, {0, 0.9f}, {1, 0.35f}));
                       },
                       kGold},
                      {[](V p) {
                           return Box(p, {0, -0.45f}, {0.1f, 0.25f});
                       },
                       kGold},
                      {[](V p) {
                           return Box(p, {0, -0.72f}, {0.42f, 0.1f}, 0.04f);
                       },
                       kGoldDark}}});
    icons.push_back({"list",
                     {{[](V p) {
                           return Box(p, {0, 0.5f}, {0.7f, 0.12f}, 0.06f);
                       },
                       kWhite},
                      {[](V p) {
                           return Box(p, {0, 0.0f}, {0.7f, 0.12f}, 0.06f);
                       },
                       kWhite},
                      {[](V p) {
                           return Box(p, {0, -0.5f}, {0.7f, 0.12f}, 0.06f);
                       },
                       kWhite}}});
    icons.push_back({"paint",
                     {{[](V p) {
                           return Box(p, {-0.15f, 0.35f}, {0.6f, 0.28f}, 0.1f);
                       },
                       kOrange},
                      {[](V p) {
                           return Segment(p, {0.55f, 0.35f}, {0.75f, 0.35f}, 0.06f);
                       },
                       kGrey},
                      {[](V p) {
                           // Each segment of the roller's arm starts where the last one ended, and
                           // the equal round ends fill the corners.
                           return Segment(p, {0.75f, 0.35f}, {0.75f, -0.05f}, 0.06f);
                       },
                       kGrey},
                      {[](V p) {
                           return Segment(p, {0.75f, -0.05f}, {0.0f, -0.15f}, 0.06f);
                       },
                       kGrey},
                      {[](V p) {
                           return Box(p, {0.0f, -0.55f}, {0.1f, 0.35f}, 0.05f);
                       },
                       kGrey}}});
    icons.push_back({"tyre",
                     {{[](V p) {
                           return Circle(p, {0, 0}, 0.85f);
                       },
                       Color(0.12f, 0.12f, 0.13f, 1)},
                      {[](V p) {
                           return Circle(p, {0, 0}, 0.5f);
                       },
                       kGrey},
                      {[](V p) {
                           return Circle(p, {0, 0}, 0.15f);
                       },
                       Color(0.3f, 0.3f, 0.32f, 1)}}});
    icons.push_back({"phone",
                     {{[](V p) {
                           return Minus(Box(p, {0, 0}, {0.45f, 0.8f}, 0.12f), Box(p, {0, 0.05f}, {0.33f, 0.6f}, 0.04f));
                       },
                       kWhite},
                      {[](V p) {
                           return Circle(p, {0, -0.7f}, 0.06f);
                       },
                       kWhite},
                      {[](V p) {
                           // The arc above the phone: a ring 0.12 wide around (0, -0.2), of which
                           // the box leaves only the part above y = 0.3.
                           return Minus(Minus(Circle(p, {0, -0.2f}, 0.98f), Circle(p, {0, -0.2f}, 0.86f)),
                                        Box(p, {0, -0.6f}, {1, 0.9f}));
                       },
                       kOrange}}});
    icons.push_back({"games",
                     {{[](V p) {
                           return Box(p, {0, 0}, {0.85f, 0.5f}, 0.35f);
                       },
                       kWhite},
                      {[](V p) {
                           // Two crossed bars make the direction pad; the two circles of the next
                           // layer are the buttons.
                           return Union(Box(p, {-0.4f, 0}, {0.2f, 0.06f}), Box(p, {-0.4f, 0}, {0.06f, 0.2f}));
                       },
                       kOrange},
                      {[](V p) {
                           return Union(Circle(p, {0.35f, 0.1f}, 0.09f), Circle(p, {0.5f, -0.08f}, 0.09f));
                       },
                       kOrange}}});
    return icons;
}

}  // namespace

const std::vector<std::string>& MenuIconNames() {
    // Taken from Icons() itself, so names and pictures cannot drift apart. The layers are built
    // once just for this and dropped again.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& i : Icons()) n.push_back(i.first);
        return n;
    }();
    return names;
}

namespace {
// A five-pointed star of outer radius r around c, point up.
struct StarShape {
    Vector2 c;
    float r;
    std::vector<Vector2> v;
    StarShape(Vector2 centre, float radius) : c(centre), r(radius) {
        // Ten corners, 36 degrees apart and counter-clockwise from the top, alternate between the
        // tips and the notches. With r = 60 the tips lie at 60 and the notches at 27.
        for (int i = 0; i < 10; ++i) {
            const float a = engine::Mathf::PI * 0.5f + static_cast<float>(i) * engine::Mathf::PI / 5.0f;
            const float rr = i % 2 == 0 ? r : r * 0.45f;
            v.emplace_back(c.x + rr * std::cos(a), c.y + rr * std::sin(a));
        }
    }
    /// Where the edges cross the line at height `qy`: a point (x, qy) lies inside when x is left
    /// of an odd number of them (the even-odd rule over the ten edges).
    struct Crossings {
        // Room for one crossing per edge, which is the most CrossingsAt can store with ten edges.
        float x[10];
        int n = 0;
    };
    Crossings CrossingsAt(float qy) const {
        Crossings out;
        // j trails i by one and starts at the last corner, so the closing edge is included. An
        // edge counts only if its ends lie on different sides of the line; this counts a corner on
        // the line consistently and skips level edges, which would divide by zero.
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
            if ((v[i].y > qy) != (v[j].y > qy))
                out.x[out.n++] = (v[j].x - v[i].x) * (qy - v[i].y) / (v[j].y - v[i].y) + v[i].x;
        return out;
    }
    // The crossings need no sorting, since only their number to the right matters. With crossings
    // at 10 and 30, x = 20 flips once and is inside, while x = 5 flips twice and is outside.
    static bool Inside(float qx, const Crossings& row) {
        bool in = false;
        for (int k = 0; k < row.n; ++k)
            if (qx < row.x[k]) in = !in;
        return in;
    }
    /// The crossings of the four sample rows of pixel row y (see Cover).
    void SampleRows(int y, Crossings (&rows)[4]) const {
        const float py = static_cast<float>(y) + 0.5f;
        // The samples lie at y + 0.125, 0.375, 0.625 and 0.875. Crossings depend on the height
        // alone, so a caller computes them once per pixel row and reuses them for every column.
        for (int sy = 0; sy < 4; ++sy) rows[sy] = CrossingsAt(py - 0.5f + (static_cast<float>(sy) + 0.5f) / 4.0f);
    }
    // Coverage 0 … 1 of the pixel centred at p (4 × 4 samples), given its row's sample rows.
    float Cover(Vector2 p, const Crossings (&rows)[4]) const {
        // Cheap way out for pixels far from the star. The margin of 1.5 is more than half a
        // pixel's diagonal (about 0.71), so no pixel that touches the star is lost.
        if ((p - c).sqrMagnitude() > (r + 1.5f) * (r + 1.5f)) return 0.0f;
        int inside = 0;
        for (int sy = 0; sy < 4; ++sy) {
            const Crossings& row = rows[sy];
            const float first = p.x - 0.5f + 0.5f / 4.0f, last = p.x - 0.5f + 3.5f / 4.0f;
            // No edge between the row's first and last sample: all four lie on the same side.
            bool crossed = false;
            // Uses the same "<" as Inside, so a crossing exactly on a sample is judged alike and
            // the shortcut gives the same count as testing all four samples.
            for (int k = 0; k < row.n && !crossed; ++k) crossed = first < row.x[k] && !(last < row.x[k]);
            if (!crossed) {
                inside += Inside(first, row) ? 4 : 0;
                continue;
            }
            for (int sx = 0; sx < 4; ++sx) inside += Inside(p.x - 0.5f + (static_cast<float>(sx) + 0.5f) / 4.0f, row);
        }
        // Of 16 samples, so coverage moves in steps of 1/16: ten samples inside give 0.625.
        return static_cast<float>(inside) / 16.0f;
    }
};

// Three stars in a row, the first `lit` gold, the others dark: the level cards' pictures.
Pixels StarRow(int lit) {
    // Three cells of 128 × 128 pixels, one for each star; here shapes are measured in pixels, not
    // in the unit box.
    const int w = 384, h = 128;
    Pixels picture;
    picture.width = w;
    picture.height = h;
    picture.rgba.assign(static_cast<size_t>(w * h), Color::clear());
    Pixels* tex = &picture;
    std::vector<StarShape> outer, inner;
    for (int i = 0; i < 3; ++i) {
        outer.emplace_back(Vector2(64.0f + 128.0f * static_cast<float>(i), 60.0f), 60.0f);
        // Same centre but radius 50 instead of 60, so a dark rim of the outer star shows around
        // the fill.
        inner.emplace_back(Vector2(64.0f + 128.0f * static_cast<float>(i), 60.0f), 50.0f);
    }
    StarShape::Crossings outerRows[3][4], innerRows[3][4];
    for (int y = 0; y < h; ++y) {
        // Must come before the column loop, as Cover reads these rows for each pixel of row y.
        for (int i = 0; i < 3; ++i) {
            outer[i].SampleRows(y, outerRows[i]);
            inner[i].SampleRows(y, innerRows[i]);
        }
        for (int x = 0; x < w; ++x) {
            const Vector2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            Color out = Color::clear();
            for (int i = 0; i < 3; ++i) {
                const float rim = outer[i].Cover(p, outerRows[i]);
                if (rim <= 0.0f) continue;
                const float body = inner[i].Cover(p, innerRows[i]);
                // lit = 0 leaves all three dark; lit = 2 makes the first two gold.
                const Color fill = i < lit ? kGold : Color(0.3f, 0.32f, 0.38f, 1);
                const Color c2 = Color::Lerp(Color(0.06f, 0.06f, 0.08f, 1), fill, body);
                // Replaces rather than blends, which works because the stars never overlap: each
                // reaches about 57 pixels to either side of its centre, and the centres are 128
                // apart. The rim's coverage is the alpha, while `body` only mixes the colours.
                out = Color(c2.r, c2.g, c2.b, rim);
            }
            tex->SetPixel(x, y, out);
        }
    }
    return picture;
}
}  // namespace

// Call this before the menu loads its pictures by path.
void RegisterMenuArt() {
    // Painted when first loaded, so scenes without the menu pay nothing for them. The icons come
    // together (the menu shows them all at once): the first one asked for paints every one of them
    // in parallel (pure pixel work) and makes them textures here on the calling thread.
    struct IconSet {
        std::mutex mutex;
        bool painted = false;
        std::map<std::string, std::shared_ptr<engine::Sprite>> sprites;
        std::shared_ptr<engine::Sprite> Get(const std::string& path) {
            // Held during the whole painting, so a second thread asking meanwhile waits and then
            // finds the complete set.
            std::lock_guard<std::mutex> lock(mutex);
            if (!painted) {
                painted = true;
                std::vector<std::pair<std::string, std::future<Pixels>>> jobs;
                // The job gets its own copy of the layers, because the list from Icons() is gone
                // when this loop ends while jobs may still be running.
                for (auto& [name, layers] : Icons())
                    jobs.emplace_back("Menu/Icons/" + name,
                                      std::async(std::launch::async, [l = layers] { return Paint(l); }));
                // get() waits for each job in turn; only the pixel work ran elsewhere, and the
                // textures are made here.
                for (auto& [p, job] : jobs) sprites[p] = ToSprite(p, job.get());
            }
            // Looks the path up without inserting, so an unknown one gives null and leaves the map
            // alone.
            auto it = sprites.find(path);
            return it == sprites.end() ? nullptr : it->second;
        }
    };
    // Shared by all the loaders registered below, which keep the set alive after this function
    // returns.
    auto icons = std::make_shared<IconSet>();
    for (const std::string& name : MenuIconNames()) {
        const std::string path = "Menu/Icons/" + name;
        engine::Resources::RegisterLazy<engine::Sprite>(path, [icons, path] { return icons->Get(path); });
    }
    // The star pictures of the level list, drawn when the content has none (each when first loaded).
    const char* stars[4] = {"Hud/nostar", "Hud/1star", "Hud/2star", "Hud/3star"};
    // The index is also the number of lit stars handed to StarRow. A picture that already loads
    // under the path is kept.
    for (int i = 0; i < 4; ++i)
        if (!engine::Resources::TryLoad<engine::Sprite>(stars[i]))
            engine::Resources::RegisterLazy<engine::Sprite>(
                stars[i], [i, path = std::string(stars[i])] { return ToSprite(path, StarRow(i)); });
}

// Draws the panel from its fields as they are now; a field changed after Start does not alter the
// picture. The object gets an Image if it has none.
void RoundedPanel::Start() {
    auto* image = GetComponent<engine::Image>();
    if (!image) image = gameObject().AddComponent<engine::Image>();
    // Panels of one look share their picture (the sixty level cards, the fifty page buttons …).
    struct Key {
        // A new field that affects the drawing must also go into this array, with its length and
        // both 15s raised; otherwise panels that differ in it would share one picture.
        float v[15];
        bool operator<(const Key& o) const { return std::lexicographical_compare(v, v + 15, o.v, o.v + 15); }
    };
    const Key key{{size.x, size.y, radius, border, fill.r, fill.g, fill.b, fill.a, fillBottom.r, fillBottom.g,
                   fillBottom.b, fillBottom.a, borderColor.r, borderColor.g, borderColor.b + 10.0f * borderColor.a}};
    // Weak references, so the cache does not keep pictures alive: once the last user lets go,
    // lock() gives null and the next such panel is drawn anew. A new key starts with an empty
    // entry and takes the same path. The map has no lock, so Start must not run on several threads
    // at once.
    static std::map<Key, std::weak_ptr<engine::Sprite>> cache;
    if (auto shared = cache[key].lock()) {
        image->sprite = shared;
        return;
    }
    // Half the canvas resolution is plenty for a soft panel; corners are drawn at that scale.
    const float scale = 0.5f;
    // A 400 × 100 panel becomes 200 × 50 pixels. The limits keep tiny or empty sizes drawable and
    // huge ones bounded.
    const int w = std::clamp(static_cast<int>(size.x * scale), 4, 2048);
    const int h = std::clamp(static_cast<int>(size.y * scale), 4, 2048);
    // At most half the shorter side, as Box requires. For 200 × 50 pixels a radius of 80 becomes
    // 40 and is then limited to 25, giving fully round ends.
    const float r = std::min(radius * scale, 0.5f * static_cast<float>(std::min(w, h)));
    const float b = border * scale;
    auto tex = std::make_shared<engine::Texture>(w, h, Color::clear());
    tex->name = "RoundedPanel";
    tex->filterMode = engine::Texture::FilterMode::Bilinear;
    tex->wrapMode = engine::Texture::WrapMode::Clamp;
    const Vector2 half(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    for (int y = 0; y < h; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(std::max(1, h - 1));  // 0 bottom, 1 top
        const Color body = Color::Lerp(fillBottom, fill, t);
        for (int x = 0; x < w; ++x) {
            const Vector2 p(static_cast<float>(x) + 0.5f - half.x, static_cast<float>(y) + 0.5f - half.y);
            // Measured in pixels around the panel's centre, so the soft edge below needs no
            // scaling by pixel size.
            const float d = Box(p, Vector2(0, 0), half, r);
            const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
            Color c = body;
            if (b > 0.0f) {
                // -d is the depth inside the panel. With b = 2, a depth of 1 gives 1, a depth of 2
                // gives 0.5 and a depth of 3 gives 0.
                const float edge = std::clamp(0.5f - (-d - b), 0.0f, 1.0f);  // 1 within the border band
                // The border's alpha is already in the blend weight, so the colour itself goes in
                // opaque.
                c = Color::Lerp(body, Color(borderColor.r, borderColor.g, borderColor.b, 1.0f), edge * borderColor.a);
                // Replaces the blended alpha, so that a solid border stays solid around a
                // translucent fill: 0.4 inside, 1 in the band.
                c.a = std::max(body.a, edge * borderColor.a);
            }
            // Comes last, so fill and border fade together at the rounded outline.
            c.a *= cover;
            tex->SetPixel(x, y, c);
        }
    }
    tex->Apply();
    image->sprite = std::make_shared<engine::Sprite>(tex);
    // Stored only once the picture is finished; the image holds the owning reference.
    cache[key] = image->sprite;
}

// Lists the fields by name and passes on the base component's table, so its fields stay reachable
// too.
const engine::FieldTable& RoundedPanel::Fields() const {
    static const auto table = engine::FieldTable::Of<RoundedPanel>({{"size", &RoundedPanel::size},
                                                                    {"radius", &RoundedPanel::radius},
                                                                    {"border", &RoundedPanel::border},
                                                                    {"fill", &RoundedPanel::fill},
                                                                    {"fillBottom", &RoundedPanel::fillBottom},
                                                                    {"borderColor", &RoundedPanel::borderColor}},
                                                                   &engine::Component::Fields());
    return table;
}

}  // namespace game
