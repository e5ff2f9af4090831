// ridgeback-texgen: paints the level pictures (road surfaces and edges, terrain grain, props) and
// writes them as PNG under the content directory given as the only argument:
//   ridgeback-texgen <content dir>
// Every picture tiles seamlessly and is repeatable: the same program writes the same bytes.

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/render/Texture.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using engine::Color;
using engine::Mathf;
using engine::Texture;

// Hashes a lattice point and seed to a repeatable value from 0 to 1, both included. The casts to
// unsigned make negative inputs and overflowing products wrap in a defined way.
float Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

/// Value noise that tiles with the given period (in lattice cells).
float TileNoise(float x, float y, int period, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    auto at = [&](int i, int j) {
        // The second modulo handles negative indices, for which % alone gives a negative result.
        // With period 16, index 16 wraps to 0 and -1 to 15, so opposite borders share their
        // lattice values.
        return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    // The smoothstep weights have zero slope at both ends, which hides the lattice lines that
    // plain linear blending would show.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = Mathf::Lerp(at(x0, y0), at(x0 + 1, y0), sx);
    const float b = Mathf::Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), sx);
    return Mathf::Lerp(a, b, sy);
}

/// Fractal tiling noise over a picture of `size` texels, 0..1.
float Fbm(int px, int py, int size, int baseCells, int octaves, int seed) {
    // Each octave halves the amplitude and doubles the cells. The cell count is also passed as the
    // period, so every octave repeats after exactly `size` texels. Dividing by norm (0.9375 for
    // four octaves) brings the sum back to 0..1.
    float sum = 0, amp = 0.5f, norm = 0;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        const float s = static_cast<float>(cells) / size;
        sum += amp * TileNoise(px * s, py * s, cells, seed + o * 31);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    return sum / norm;
}

// Scales brightness and leaves alpha alone. Factors above 1 brighten, and nothing is clamped here.
Color Shade(const Color& c, float v) { return {c.r * v, c.g * v, c.b * v, c.a}; }

using Painter = std::function<Color(int x, int y, int size)>;

// Holds the output root and counts failed pictures, so that one failure does not stop the rest and
// main can still report it in the exit code.
struct Writer {
    std::filesystem::path root;
    int failures = 0;

    // Calls the painter once per texel. Painters compute each colour from the position and size
    // alone, so the order of the loops does not affect the picture.
    void Write(const std::string& path, int size, const Painter& paint) {
        Texture tex(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) tex.SetPixel(x, y, paint(x, y, size));
        const auto file = root / (path + ".png");
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!tex.SavePng(file.string())) {
            std::fprintf(stderr, "ridgeback-texgen: cannot write %s\n", file.string().c_str());
            ++failures;
        }
    }
};

// Road pictures: x runs across the road (0 = left edge, size = right edge), y along it.

Color Asphalt(int x, int y, int n) {
    const float grain = 0.75f * Fbm(x, y, n, 16, 4, 1) + 0.25f * Hash(x, y, 2);
    Color c = Shade({0.30f, 0.30f, 0.32f}, 0.82f + 0.3f * grain);
    const float u = static_cast<float>(x) / n;
    // Solid white lines near both sides, a dashed yellow line in the middle.
    const bool sideLine = (u > 0.06f && u < 0.09f) || (u > 0.91f && u < 0.94f);
    // The pattern repeats every n / 2 rows and is on for half of that: at 256 texels, two dashes
    // of 64 rows with gaps of 64. Two whole periods per picture keep the dashes even across the
    // tile border.
    const bool dash = std::fabs(u - 0.5f) < 0.018f && (y % (n / 2)) < n / 4;
    if (sideLine) c = Shade({0.92f, 0.92f, 0.90f}, 0.9f + 0.1f * grain);
    if (dash) c = Shade({0.95f, 0.78f, 0.20f}, 0.9f + 0.1f * grain);
    return c;
}

Color DirtRoad(int x, int y, int n) {
    const float u = static_cast<float>(x) / n;
    const float grain = Fbm(x, y, n, 8, 5, 11);
    Color c = Color::Lerp({0.55f, 0.40f, 0.26f}, {0.66f, 0.52f, 0.34f}, grain);
    // Two darker, packed ruts where the wheels run, wobbling a little along the road.
    const float wobble = 0.02f * std::sin(y * 6.2831853f * 2.0f / n);
    for (float rut : {0.3f, 0.7f}) {
        const float d = std::fabs(u - rut - wobble);
        // The blend weight falls from 1 at the rut's centre to 0 at its side, so the rut has no
        // hard edge.
        if (d < 0.07f) c = Color::Lerp(c, Shade({0.42f, 0.30f, 0.20f}, 0.9f + 0.2f * grain), 1.0f - d / 0.07f);
    }
    // Pebbles.
    if (Hash(x / 3, y / 3, 12) > 0.965f) c = Shade({0.70f, 0.66f, 0.60f}, 0.8f + 0.3f * Hash(x, y, 13));
    return c;
}

Color DirtEdge(int x, int y, int n) {
    const float grain = Fbm(x, y, n, 8, 5, 21);
    const float tufts = Fbm(x, y, n, 16, 3, 22);
    Color grass = Color::Lerp({0.30f, 0.50f, 0.16f}, {0.46f, 0.62f, 0.22f}, grain);
    Color dirt = Color::Lerp({0.50f, 0.38f, 0.24f}, {0.60f, 0.47f, 0.30f}, grain);
    // Noise up to 0.42 is bare dirt and from 0.62 on full grass; the factor 5 sets how narrow the
    // mixed zone between them is.
    return Color::Lerp(dirt, grass, Mathf::Clamp01((tufts - 0.42f) * 5.0f));
}

Color StoneRoad(int x, int y, int n) {
    // Setts: rows of rectangular stones, every other row shifted by half a stone.
    const int rows = 8, cols = 6;
    // The size must be at least 8, or a stone dimension becomes 0 and the divisions below fail. At
    // 256 a stone is 42 by 32 texels.
    const int ch = n / rows, cw = n / cols;
    const int row = y / ch;
    const int shift = (row % 2) * cw / 2;
    // The modulo gives the cut stones at the right and left borders of a shifted row the same
    // column, and so the same tint.
    const int col = ((x + shift) / cw) % cols;
    const int lx = (x + shift) % cw, ly = y % ch;
    const float tint = 0.85f + 0.25f * Hash(col, row, 31);
    const float grain = Fbm(x, y, n, 16, 3, 32);
    // Distance to the nearest side of the stone. The tests below run from the outside in: two
    // texels of joint, two of darker rim, then the face.
    const int edge = std::min(std::min(lx, cw - 1 - lx), std::min(ly, ch - 1 - ly));
    Color stone = Shade(Color{0.56f, 0.54f, 0.52f}, tint * (0.88f + 0.2f * grain));
    if (edge < 2) return Shade({0.30f, 0.28f, 0.26f}, 0.9f + 0.2f * grain);
    if (edge < 4) return Shade(stone, 0.82f);
    return stone;
}

Color StoneEdge(int x, int y, int n) {
    // Long kerb blocks.
    const int ch = n / 2;
    const int block = y / ch;
    const int ly = y % ch;
    const float grain = Fbm(x, y, n, 16, 4, 41);
    Color c = Shade({0.64f, 0.62f, 0.58f}, (0.85f + 0.2f * Hash(block, 0, 42)) * (0.85f + 0.25f * grain));
    // Three dark rows at each end of a block make a joint of six where two blocks or two tiles
    // meet.
    if (ly < 3 || ly > ch - 4) c = Shade({0.32f, 0.30f, 0.28f}, 1.0f);
    return c;
}

Color DesertRoad(int x, int y, int n) {
    const float u = static_cast<float>(x) / n;
    const float grain = Fbm(x, y, n, 8, 5, 51);
    Color c = Color::Lerp({0.80f, 0.64f, 0.40f}, {0.90f, 0.76f, 0.52f}, grain);
    // Tyre tracks with tread marks.
    for (float rut : {0.32f, 0.68f}) {
        const float d = std::fabs(u - rut);
        if (d < 0.05f) {
            // Tread marks repeat every 8 rows, so the picture size has to be a multiple of 8 for
            // them to continue across tiles.
            const bool tread = (y % 8) < 3;
            c = Shade(c, tread ? 0.82f : 0.9f);
        }
    }
    // Wind ripples.
    c = Shade(c, 0.96f + 0.06f * std::sin((y + 12.0f * grain) * 6.2831853f * 12.0f / n));
    return c;
}

Color DesertEdge(int x, int y, int n) {
    const float grain = Fbm(x, y, n, 8, 5, 61);
    Color c = Color::Lerp({0.86f, 0.72f, 0.48f}, {0.94f, 0.82f, 0.60f}, grain);
    if (Hash(x / 4, y / 4, 62) > 0.95f) c = Shade({0.76f, 0.70f, 0.62f}, 0.8f + 0.3f * Hash(x, y, 63));
    return c;
}

// Grain multiplied with the vertex colours of terrain and props: near white.
Color TerrainGrain(int x, int y, int n) {
    // Stays between 0.80 and 1, so multiplying by it darkens a vertex colour by a fifth at the
    // most and never brightens it.
    const float v = 0.80f + 0.2f * (0.6f * Fbm(x, y, n, 8, 5, 71) + 0.4f * Hash(x, y, 72));
    return {v, v, v, 1.0f};
}

Color Crate(int x, int y, int n) {
    const int frame = n / 10;
    // Running through y four times as fast squeezes the noise into streaks along x, like the grain
    // of boards.
    const float grain = Fbm(x, y * 4, n, 4, 4, 81);
    const bool border = x < frame || x >= n - frame || y < frame || y >= n - frame;
    const bool diagonal = std::abs(x - y) < frame / 2 + 1;
    const bool seam = (y % (n / 4)) < 2;
    Color wood = Color::Lerp({0.62f, 0.42f, 0.22f}, {0.78f, 0.56f, 0.32f}, grain);
    // Tested before the seams so that the frame and the diagonal brace cover them.
    if (border || diagonal) return Shade(wood, 0.78f);
    if (seam) return Shade(wood, 0.55f);
    return wood;
}

Color Barrier(int x, int y, int n) {
    // Diagonal red and white stripes.
    const bool red = ((x + y) / (n / 4)) % 2 == 0;
    const float grain = 0.92f + 0.08f * Hash(x, y, 91);
    return red ? Shade({0.86f, 0.16f, 0.12f}, grain) : Shade({0.96f, 0.96f, 0.94f}, grain);
}

Color Wood(int x, int y, int n) {
    const float grain = Fbm(x * 4, y, n * 4, 4, 4, 101);
    // Six ring waves cross the width, each shifted by up to 30 texels of grain so that the lines
    // do not run straight.
    const float rings = 0.5f + 0.5f * std::sin((x + 30.0f * grain) * 6.2831853f * 6.0f / n);
    return Color::Lerp({0.44f, 0.30f, 0.18f}, {0.62f, 0.45f, 0.28f}, 0.5f * rings + 0.5f * grain);
}

Color Checker(int x, int y, int n) {
    // Eight squares per side, an even count, keep the alternation intact from tile to tile.
    const bool dark = ((x / (n / 8)) + (y / (n / 8))) % 2 == 0;
    return dark ? Color{0.08f, 0.08f, 0.09f, 1.0f} : Color{0.97f, 0.97f, 0.97f, 1.0f};
}

Color Water(int x, int y, int n) {
    const float w = Fbm(x, y, n, 4, 5, 111);
    const float ripple = 0.5f + 0.5f * std::sin((y + 40.0f * w) * 6.2831853f * 8.0f / n);
    Color c = Color::Lerp({0.16f, 0.42f, 0.56f}, {0.30f, 0.60f, 0.70f}, 0.6f * w + 0.4f * ripple);
    // Set after the blend so that the whole surface gets the same translucency whatever the
    // colours carried.
    c.a = 0.82f;
    return c;
}

Color Chevron(int x, int y, int n) {
    // A white arrow (pointing right) on an orange board with a dark rim.
    const int rim = n / 16;
    // Returning first keeps the rim unbroken where the white bands would run into it.
    if (x < rim || x >= n - rim || y < rim || y >= n - rim) return {0.12f, 0.12f, 0.12f, 1.0f};
    const float u = static_cast<float>(x) / n, v = static_cast<float>(y) / n;
    const float a = std::fabs(v - 0.5f);
    for (float start : {0.2f, 0.5f}) {
        const float d = u - start - a * 0.6f;
        if (d > 0.0f && d < 0.14f) return {0.97f, 0.97f, 0.95f, 1.0f};
    }
    return {0.96f, 0.50f, 0.10f, 1.0f};
}

Color Coin(int x, int y, int n) {
    // The half texel moves the sample to the texel's centre, which makes the coin symmetrical
    // about the middle of the picture.
    const float u = (x + 0.5f) / n - 0.5f, v = (y + 0.5f) / n - 0.5f;
    const float r = std::sqrt(u * u + v * v);
    Color gold{1.0f, 0.78f, 0.18f};
    if (r > 0.42f) return Shade(gold, 0.8f);
    if (r > 0.36f) return Shade(gold, 1.1f);
    // A raised star-like mark in the middle.
    const float ang = std::atan2(v, u);
    // The cosine gives five points, with a radius from 0.11 to 0.25, which stays clear of the ring
    // starting at 0.36.
    const float star = 0.18f + 0.07f * std::cos(5.0f * ang);
    return r < star ? Shade(gold, 1.15f) : Shade(gold, 0.95f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ridgeback-texgen <content dir>\n");
        return 2;
    }
    Writer w{argv[1]};
    // The road names are the material names of the level recipes plus _albedo; both sides have to
    // change together.
    w.Write("Textures/Road/asphalt_albedo", 256, Asphalt);
    w.Write("Textures/Road/road1_dirt_albedo", 256, DirtRoad);
    w.Write("Textures/Road/edge1_dirt_albedo", 128, DirtEdge);
    w.Write("Textures/Road/road2_stone_albedo", 256, StoneRoad);
    w.Write("Textures/Road/edge2_stone_albedo", 128, StoneEdge);
    w.Write("Textures/Road/road4_desert_albedo", 256, DesertRoad);
    w.Write("Textures/Road/edge4_desert_albedo", 128, DesertEdge);
    w.Write("Textures/Terrain/grain", 256, TerrainGrain);
    w.Write("Textures/Props/crate", 128, Crate);
    w.Write("Textures/Props/barrier", 64, Barrier);
    w.Write("Textures/Props/wood", 128, Wood);
    w.Write("Textures/Props/checker", 128, Checker);
    w.Write("Textures/Props/water", 256, Water);
    w.Write("Textures/Props/chevron", 64, Chevron);
    w.Write("Textures/Props/coin", 64, Coin);
    return w.failures == 0 ? 0 : 1;
}
