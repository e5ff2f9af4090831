#pragma once
// Canvas: an RGBA picture in floating point with the shapes our pictures are drawn from. Every
// shape is given by its signed distance (negative inside), so edges come out anti-aliased at any
// size; a fill is a flat colour, a vertical or radial gradient, or any function of the position.
// Text uses a TrueType font (the CJK font of the game, so Chinese tips draw as they will show).

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace artgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
    Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Rgba Scaled(float k) const { return {r * k, g * k, b * k, a}; }
};
Rgba Mix(const Rgba& x, const Rgba& y, float t);
/// "#rrggbb" style colours in code: Hex(0xff8a1e).
constexpr Rgba Hex(unsigned rgb, float a = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
            static_cast<float>(rgb & 0xff) / 255.0f, a};
}

struct Vec {
    float x = 0, y = 0;
};

/// Colour at a pixel centre (x right, y down, in pixels).
using Fill = std::function<Rgba(float x, float y)>;
Fill Solid(const Rgba& c);
/// From `top` at y0 to `bottom` at y1.
Fill Vertical(const Rgba& top, const Rgba& bottom, float y0, float y1);
/// From `inner` at the centre to `outer` at radius r.
Fill Radial(const Rgba& inner, const Rgba& outer, Vec centre, float r);

/// A shape: the signed distance of a point from its edge (pixels, negative inside).
using Shape = std::function<float(float x, float y)>;
Shape Circle(Vec c, float r);
Shape Ring(Vec c, float r, float width);
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
Shape Capsule(Vec a, Vec b, float radius);
/// A convex or concave polygon (even-odd inside test).
Shape Polygon(std::vector<Vec> points);
/// An arc of a ring from angle a0 to a1 (radians, 0 = right, growing clockwise on screen).
Shape Arc(Vec c, float r, float width, float a0, float a1);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Offset(Shape s, float grow);
Shape Moved(Shape s, float dx, float dy);

class Canvas {
public:
    Canvas(int width, int height, const Rgba& clear = {0, 0, 0, 0});

    int width() const { return m_w; }
    int height() const { return m_h; }

    /// Blends `fill` over the picture where `shape` covers it, with an anti-aliased edge.
    void Draw(const Shape& shape, const Fill& fill, float opacity = 1.0f);
    void Draw(const Shape& shape, const Rgba& colour) { Draw(shape, Solid(colour)); }
    /// A soft shadow: the shape blurred by `blur` pixels, offset, in `colour`.
    void Shadow(const Shape& shape, float dx, float dy, float blur, const Rgba& colour);
    /// Fills the whole picture.
    void Clear(const Fill& fill);

    /// Text centred on (cx, baseline y) at `size` pixels; an outline of `outline` pixels in
    /// `outlineColour` first when outline > 0. Returns the text's width.
    float Text(const std::string& utf8, float cx, float baseline, float size, const Rgba& colour, float outline = 0.0f,
               const Rgba& outlineColour = {0, 0, 0, 1}, bool centred = true);

    /// Writes the picture as PNG; false on failure.
    bool SavePng(const std::string& path) const;
    Rgba Pixel(int x, int y) const { return m_px[static_cast<size_t>(y * m_w + x)]; }

    /// The font file the text is drawn with (the game's CJK font by default).
    static void SetFontFile(const std::string& path);

private:
    void Blend(int x, int y, const Rgba& c, float coverage);
    int m_w, m_h;
    std::vector<Rgba> m_px;
};

}  // namespace artgen
