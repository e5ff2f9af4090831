/*
 * Draws into a texture's pixels in memory and marks them for upload with Apply(). Graph() turns
 * values into rows and joins neighbouring ones through Line(); Line() and FillRect() both end in
 * SetPixel(), whose bounds test covers them all. Drawing replaces what was there, so a fresh plot
 * runs Clear(), then the shapes, then Apply().
 */
#include "vehicle/diagnostics/PixelCanvas.h"

#include "engine/math/Mathf.h"
#include "engine/render/Texture.h"
#include "vehicle/diagnostics/DrawCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vehicle {

namespace {

// Writes four bytes in the order red, green, blue, alpha, replacing the old texel without
// blending. Clamping comes first because converting an out-of-range float to a byte is undefined;
// the added 0.5 rounds, so 0.5 becomes 128.
void Store(std::uint8_t* p, const engine::Color& c) {
    auto ch = [](float v) { return static_cast<std::uint8_t>(engine::Mathf::Clamp01(v) * 255.0f + 0.5f); };
    p[0] = ch(c.r);
    p[1] = ch(c.g);
    p[2] = ch(c.b);
    p[3] = ch(c.a);
}

}  // namespace

// A size of zero or less becomes 1, so width() - 1 and height() - 1, used as limits in Line() and
// Graph(), never go negative.
PixelCanvas::PixelCanvas(int width, int height)
    : m_texture(std::make_shared<engine::Texture>(std::max(1, width), std::max(1, height), engine::Color::clear())) {
    m_texture->name = "PixelCanvas";
    m_texture->filterMode = engine::Texture::FilterMode::Point;
    m_texture->wrapMode = engine::Texture::WrapMode::Clamp;
}

int PixelCanvas::width() const { return m_texture->width(); }
int PixelCanvas::height() const { return m_texture->height(); }

void PixelCanvas::Clear(const engine::Color& color) {
    std::uint8_t px[4];
    Store(px, color);
    auto& pixels = m_texture->pixels();
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::copy(px, px + 4, pixels.begin() + static_cast<long>(i));
}

void PixelCanvas::SetPixel(int x, int y, const engine::Color& color) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    // Rows follow one another without gaps, four bytes a texel: in a picture 256 wide, (3, 2)
    // starts at byte (2 * 256 + 3) * 4 = 2060.
    Store(m_texture->pixels().data() + (static_cast<std::size_t>(y) * width() + x) * 4, color);
}

engine::Color PixelCanvas::GetPixel(int x, int y) const { return m_texture->GetPixel(x, y); }

void PixelCanvas::Line(int x0, int y0, int x1, int y1, const engine::Color& color) {
    // Clipped to the picture first, so the walk stays short whatever the caller passes.
    engine::Vector2 a(static_cast<float>(x0), static_cast<float>(y0)),
        b(static_cast<float>(x1), static_cast<float>(y1));
    // The limit is the last texel's index, not the size, because both ends of a line are drawn.
    if (!DrawCanvas::ClipToScreen(a, b,
                                  engine::Vector2(static_cast<float>(width() - 1), static_cast<float>(height() - 1))))
        return;
    x0 = static_cast<int>(std::lround(a.x));
    y0 = static_cast<int>(std::lround(a.y));
    x1 = static_cast<int>(std::lround(b.x));
    y1 = static_cast<int>(std::lround(b.y));
    // dy is kept negative so that one error term serves every slope and direction. From (0, 0) to
    // (4, 2), dx = 4, dy = -2 and err starts at 2; the walk visits (0, 0), (1, 1), (2, 1), (3, 2),
    // (4, 2).
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        SetPixel(x0, y0, color);
        if (x0 == x1 && y0 == y1) break;
        // Both tests use the error from before either step, which lets one pass move diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void PixelCanvas::FillRect(int x, int y, int w, int h, const engine::Color& color) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    // The right and top limits are exclusive. With x = -3 and w = 5 columns 0 and 1 are filled; a
    // negative w or h fills nothing.
    const int x1 = std::min(width(), x + std::max(0, w)), y1 = std::min(height(), y + std::max(0, h));
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) SetPixel(xx, yy, color);
}

void PixelCanvas::Graph(const CircularBuffer<float>& values, float low, float high, const engine::Color& color) {
    const std::size_t n = values.size();
    if (n == 0) return;
    const float span = high - low;
    auto row = [&](float v) {
        // NaN and infinities are drawn at `low`, since they have no row to round to. With 64 rows
        // and a range of 0 to 7000, 3500 gives 0.5 * 63 = 31.5, so row 32; an empty range puts
        // everything in row 0.
        if (!std::isfinite(v)) v = low;
        const float t = span != 0.0f ? engine::Mathf::Clamp01((v - low) / span) : 0.0f;
        return static_cast<int>(std::lround(t * static_cast<float>(height() - 1)));
    };
    // The newest value at the right edge; older ones one column each to the left.
    const int right = width() - 1;
    int px = right, py = row(values[n - 1]);
    // A single value has no neighbour to be joined to, so it is drawn as a dot.
    if (n == 1) SetPixel(px, py, color);
    // Stops at column 0, so older values than the picture has columns are left out.
    for (std::size_t k = 1; k < n && static_cast<int>(k) <= right; ++k) {
        const int x = right - static_cast<int>(k);
        const int y = row(values[n - 1 - k]);
        Line(px, py, x, y, color);
        px = x;
        py = y;
    }
}

void PixelCanvas::Apply() { m_texture->Apply(); }

}  // namespace vehicle
