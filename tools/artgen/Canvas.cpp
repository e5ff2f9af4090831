/*
 * Paints small pictures into a float RGBA pixel buffer and writes them out as PNG. A Shape is a
 * function giving the signed distance from a point to an outline in pixels, negative inside; a
 * Fill gives the colour at a point. Shapes are built from primitives and combined by wrapping one
 * function in another, and nothing is evaluated until Draw or Shadow samples each pixel centre.
 * Both of these and Text composite through Blend, so call order is paint order, later calls on
 * top. The font path and the loaded font are shared by the whole process, so a path must be set
 * before the first Text.
 */
#include "Canvas.h"

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace artgen {

namespace {

constexpr float kPi = 3.14159265f;

std::string& FontPath() {
    static std::string path = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    return path;
}

// stb_truetype keeps a pointer into the bytes instead of copying them, so data must live,
// unchanged, as long as info is used.
struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

const Font& LoadFont() {
    static std::unique_ptr<Font> font;
    if (font) return *font;
    font = std::make_unique<Font>();
    std::ifstream in(FontPath(), std::ios::binary);
    font->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (font->data.empty()) throw std::runtime_error("cannot read the font '" + FontPath() + "'");
    // Index 0 takes the first face of a font collection and gives offset 0 for a plain font file,
    // so both kinds load; a negative offset means neither was recognised.
    const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info, font->data.data(), offset))
        throw std::runtime_error("'" + FontPath() + "' is not a TrueType font");
    return *font;
}

// The lead byte gives the sequence length and its top bits, then each following byte adds six
// more. For example C3 A9 gives 3, then 3 * 64 + 41 = 233 (é). Sequences are not validated: a
// stray continuation byte passes through as its own value, and one cut off by the end of the
// string yields the bits read so far.
std::vector<int> Codepoints(const std::string& s) {
    std::vector<int> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int cp = c, n = 1;
        if (c >= 0xf0) {
            cp = c & 0x07;
            n = 4;
        } else if (c >= 0xe0) {
            cp = c & 0x0f;
            n = 3;
        } else if (c >= 0xc0) {
            cp = c & 0x1f;
            n = 2;
        }
        for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3f);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

float Len(float x, float y) { return std::sqrt(x * x + y * y); }

}  // namespace

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Fill Solid(const Rgba& c) {
    return [c](float, float) { return c; };
}
// The 1e-3 floor avoids dividing by zero; when y1 <= y0 the gradient becomes a nearly hard step at
// y0.
Fill Vertical(const Rgba& top, const Rgba& bottom, float y0, float y1) {
    return [=](float, float y) { return Mix(top, bottom, (y - y0) / std::max(1e-3f, y1 - y0)); };
}
Fill Radial(const Rgba& inner, const Rgba& outer, Vec c, float r) {
    return [=](float x, float y) { return Mix(inner, outer, Len(x - c.x, y - c.y) / std::max(1e-3f, r)); };
}

Shape Circle(Vec c, float r) {
    return [=](float x, float y) { return Len(x - c.x, y - c.y) - r; };
}
// The band is centred on r: r = 10 with width 4 covers radii 8 to 12.
Shape Ring(Vec c, float r, float width) {
    return [=](float x, float y) { return std::fabs(Len(x - c.x, y - c.y) - r) - width * 0.5f; };
}
// The radius is capped at the half sizes, so a large one gives a pill. In a 10 x 10 box with
// radius 2, the centre has qx = qy = -3 and distance -3 - 2 = -5, while the corner has q = (2, 2)
// and 2.83 - 2 = 0.83, outside the rounding.
Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    const float r = std::min({radius, hx, hy});
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
        return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}
Shape Capsule(Vec a, Vec b, float radius) {
    return [=](float x, float y) {
        const float px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
        // h is the nearest position along the segment, 0 at a and 1 at b; clamping it makes the
        // round ends. If a equals b the floor keeps h at 0 and the shape is a circle.
        const float h = std::clamp((px * bx + py * by) / std::max(1e-6f, bx * bx + by * by), 0.0f, 1.0f);
        return Len(px - bx * h, py - by * h) - radius;
    };
}
// The magnitude is the distance to the nearest edge; the sign comes from counting edge crossings
// to the right of the point, so self-overlapping areas can become holes. The last vertex joins the
// first, and an empty list stays at 1e9, which draws nothing.
Shape Polygon(std::vector<Vec> v) {
    return [v](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
            const float wx = x - v[i].x, wy = y - v[i].y;
            const float h = std::clamp((wx * ex + wy * ey) / std::max(1e-6f, ex * ex + ey * ey), 0.0f, 1.0f);
            d = std::min(d, Len(wx - ex * h, wy - ey * h));
            // The first test also guards the division: it holds only when the two y values differ.
            if (((v[i].y > y) != (v[j].y > y)) && (x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x))
                inside = !inside;
        }
        return inside ? -d : d;
    };
}
Shape Arc(Vec c, float r, float width, float a0, float a1) {
    const Vec p0{c.x + std::cos(a0) * r, c.y + std::sin(a0) * r}, p1{c.x + std::cos(a1) * r, c.y + std::sin(a1) * r};
    return [=](float x, float y) {
        // Shifts the angle into the turn starting at a0, so arcs may cross the atan2 seam at pi.
        // With a0 = 3 and a1 = 4, a point at -2.5 becomes 3.78 and lies on the arc. Beyond the
        // ends, distance to p0 or p1 gives round caps.
        float a = std::atan2(y - c.y, x - c.x);
        while (a < a0) a += 2 * kPi;
        while (a > a0 + 2 * kPi) a -= 2 * kPi;
        if (a <= a1) return std::fabs(Len(x - c.x, y - c.y) - r) - width * 0.5f;
        return std::min(Len(x - p0.x, y - p0.y), Len(x - p1.x, y - p1.y)) - width * 0.5f;
    };
}
Shape Union(Shape a, Shape b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Shape Subtract(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
// Outside a corner, max can be less than the true distance: 3 and 4 past two perpendicular edges
// gives 4, not 5. Offset therefore keeps such corners sharp instead of rounding them.
Shape Intersect(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Shape Offset(Shape s, float grow) {
    return [=](float x, float y) { return s(x, y) - grow; };
}
Shape Moved(Shape s, float dx, float dy) {
    return [=](float x, float y) { return s(x - dx, y - dy); };
}

// The pixel buffer is sized from m_w and m_h, and members initialise in declaration order, so both
// must be declared before m_px.
Canvas::Canvas(int width, int height, const Rgba& clear)
    : m_w(std::max(1, width)), m_h(std::max(1, height)), m_px(static_cast<size_t>(m_w * m_h), clear) {}

void Canvas::SetFontFile(const std::string& path) { FontPath() = path; }

// Source-over on colours not premultiplied by alpha, hence the division by outA. Alpha 0.5 over
// alpha 0.5 gives 0.75, with the new colour weighing 2/3 and the old 1/3. Pixels off the canvas
// are skipped, so callers may overhang the edges.
void Canvas::Blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h || coverage <= 0.0f) return;
    Rgba& d = m_px[static_cast<size_t>(y * m_w + x)];
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    const float outA = a + d.a * (1.0f - a);
    if (outA <= 1e-6f) {
        d = {0, 0, 0, 0};
        return;
    }
    d.r = (c.r * a + d.r * d.a * (1.0f - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1.0f - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1.0f - a)) / outA;
    d.a = outA;
}

void Canvas::Draw(const Shape& shape, const Fill& fill, float opacity) {
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float d = shape(px, py);
            if (d >= 0.5f) continue;
            // Antialiases over one pixel: a centre on the outline gets half coverage, and d = 0.2
            // gets 0.3.
            Blend(x, y, fill(px, py), std::clamp(0.5f - d, 0.0f, 1.0f) * opacity);
        }
}

void Canvas::Shadow(const Shape& shape, float dx, float dy, float blur, const Rgba& colour) {
    const float b = std::max(1.0f, blur);
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            const float d = shape(static_cast<float>(x) + 0.5f - dx, static_cast<float>(y) + 0.5f - dy);
            if (d >= b) continue;
            // Fades from full at b inside the outline through one half on it to zero at b outside,
            // then smoothstep softens both ends.
            const float t = std::clamp(0.5f - d / (2.0f * b), 0.0f, 1.0f);
            Blend(x, y, colour, t * t * (3.0f - 2.0f * t));
        }
}

// Replaces pixels, alpha included, instead of blending, so a transparent fill really erases.
void Canvas::Clear(const Fill& fill) {
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x)
            m_px[static_cast<size_t>(y * m_w + x)] = fill(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
}

float Canvas::Text(const std::string& utf8, float cx, float baseline, float size, const Rgba& colour, float outline,
                   const Rgba& outlineColour, bool centred) {
    const Font& font = LoadFont();
    const float scale = stbtt_ScaleForPixelHeight(&font.info, size);
    const std::vector<int> cps = Codepoints(utf8);
    float width = 0.0f;
    for (int cp : cps) {
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&font.info, cp, &advance, &lsb);
        width += static_cast<float>(advance) * scale;
    }
    const float x0 = centred ? cx - width * 0.5f : cx;
    // Draws the whole string once, shifted by (dx, dy). The fraction of pen goes into rasterising
    // the glyph, so spacing isn't rounded to whole pixels; a space has no bitmap but still
    // advances the pen.
    auto pass = [&](const Rgba& c, float dx, float dy) {
        float pen = x0;
        for (int cp : cps) {
            int advance = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&font.info, cp, &advance, &lsb);
            int w = 0, h = 0, ox = 0, oy = 0;
            unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(&font.info, scale, scale, pen - std::floor(pen), 0.0f,
                                                                  cp, &w, &h, &ox, &oy);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    Blend(static_cast<int>(std::floor(pen + dx)) + ox + x, static_cast<int>(baseline + dy) + oy + y, c,
                          static_cast<float>(bmp[y * w + x]) / 255.0f);
            stbtt_FreeBitmap(bmp, nullptr);
            pen += static_cast<float>(advance) * scale;
        }
    };
    // The outline is 16 shifted copies around a circle, painted before the fill so the letters
    // stay on top. Where copies overlap, a translucent outline colour builds up. The returned
    // width ignores the outline.
    if (outline > 0.0f) {
        const int steps = 16;
        for (int k = 0; k < steps; ++k) {
            const float a = 2.0f * kPi * static_cast<float>(k) / steps;
            pass(outlineColour, std::cos(a) * outline, std::sin(a) * outline);
        }
    }
    pass(colour, 0.0f, 0.0f);
    return width;
}

// Values are clamped before scaling so that out-of-range colours can't wrap in a byte; 0.5 becomes
// 128. PNG also stores unpremultiplied alpha, so the channels need no conversion.
bool Canvas::SavePng(const std::string& path) const {
    std::vector<std::uint8_t> bytes(static_cast<size_t>(m_w * m_h * 4));
    for (size_t i = 0; i < m_px.size(); ++i) {
        const Rgba& p = m_px[i];
        bytes[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255.0f));
        bytes[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255.0f));
        bytes[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255.0f));
        bytes[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255.0f));
    }
    return stbi_write_png(path.c_str(), m_w, m_h, 4, bytes.data(), m_w * 4) != 0;
}

}  // namespace artgen
