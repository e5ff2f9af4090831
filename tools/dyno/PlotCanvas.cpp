/*
 * Draws shapes and text into an RGB byte buffer in memory and encodes that buffer as a PNG. Lines
 * and discs compute a coverage for each pixel, while text is built from small filled rectangles.
 * Both paths end in Blend, which applies the clip and mixes the colour into the buffer, so later
 * calls paint over earlier ones. SetClip keeps the clip inside the canvas, and Blend relies on
 * that for its buffer index.
 */
#include "PlotCanvas.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "BitmapFont.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace vehicle::dyno {

// The clip must cover the canvas before the body runs, because FillRect already paints through it.
// The buffer size is computed in size_t, so width times height does not overflow int.
PlotCanvas::PlotCanvas(int width, int height, Rgb background)
    : m_width(width), m_height(height), m_clip{0, 0, width, height}, m_pixels(static_cast<size_t>(width) * height * 3) {
    FillRect(0, 0, width, height, background);
}

// A rectangle that is inverted or wholly off the canvas leaves an empty clip, and nothing is drawn
// until the clip is set again.
void PlotCanvas::SetClip(int x0, int y0, int x1, int y1) {
    m_clip[0] = std::max(0, x0);
    m_clip[1] = std::max(0, y0);
    m_clip[2] = std::min(m_width, x1);
    m_clip[3] = std::min(m_height, y1);
}

// Moves each channel from its old value towards c by the fraction a: 255 blended with 33 at a =
// 0.5 gives 144.
void PlotCanvas::Blend(int x, int y, Rgb c, float a) {
    if (x < m_clip[0] || y < m_clip[1] || x >= m_clip[2] || y >= m_clip[3] || a <= 0.0f) return;
    a = std::min(a, 1.0f);
    uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 3];
    p[0] = static_cast<uint8_t>(std::lround(p[0] + (c.r - p[0]) * a));
    p[1] = static_cast<uint8_t>(std::lround(p[1] + (c.g - p[1]) * a));
    p[2] = static_cast<uint8_t>(std::lround(p[2] + (c.b - p[2]) * a));
}

void PlotCanvas::FillRect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = std::max(0, y0); y < std::min(m_height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(m_width, x1); ++x) Blend(x, y, c, 1.0f);
}

void PlotCanvas::Line(float x0, float y0, float x1, float y1, float width, Rgb c) {
    // Coverage from the distance of each pixel centre to the segment.
    const float half = width * 0.5f;
    const int xa = static_cast<int>(std::floor(std::min(x0, x1) - half - 1.0f));
    const int xb = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1.0f));
    const int ya = static_cast<int>(std::floor(std::min(y0, y1) - half - 1.0f));
    const int yb = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1.0f));
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    for (int y = std::max(0, ya); y <= std::min(m_height - 1, yb); ++y) {
        for (int x = std::max(0, xa); x <= std::min(m_width - 1, xb); ++x) {
            // Distances are measured from the pixel centre, hence the added 0.5.
            const float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // t is the nearest point's position along the segment. Clamping it to 0..1 rounds the
            // ends, and a zero-length segment uses t = 0, which draws a dot.
            const float t = len2 > 0.0f ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
            const float ex = px - t * dx, ey = py - t * dy;
            const float d = std::sqrt(ex * ex + ey * ey);
            // Coverage falls from 1 to 0 across one pixel at the edge. For width 1 it is 1 at d =
            // 0, 0.5 at d = 0.5 and 0 at d = 1.
            Blend(x, y, c, std::clamp(half + 0.5f - d, 0.0f, 1.0f));
        }
    }
}

// Walks along the unit direction and cuts the last dash at the end point: length 10 with dash and
// gap 4 draws 0 to 4 and 8 to 10. dash + gap must be above zero, or s would never reach len.
void PlotCanvas::DashedLine(float x0, float y0, float x1, float y1, Rgb c, float dash, float gap) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    if (len <= 0.0f) return;
    const float ux = (x1 - x0) / len, uy = (y1 - y0) / len;
    for (float s = 0.0f; s < len; s += dash + gap) {
        const float e = std::min(s + dash, len);
        Line(x0 + ux * s, y0 + uy * s, x0 + ux * e, y0 + uy * e, 1.0f, c);
    }
}

// The loops are not limited to the canvas; Blend drops the pixels outside the clip.
void PlotCanvas::Disc(float cx, float cy, float radius, Rgb c) {
    for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y)
        for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            Blend(x, y, c, std::clamp(radius + 0.5f - d, 0.0f, 1.0f));
        }
}

void PlotCanvas::Text(int x, int y, std::string_view text, int scale, Rgb c) {
    for (char ch : text) {
        if (ch == '\xC2') continue;  // lead byte of the UTF-8 middle dot
        for (int gy = 0; gy < BitmapFont::kHeight; ++gy)
            for (int gx = 0; gx < BitmapFont::kWidth; ++gx)
                if (BitmapFont::Pixel(ch, gx, gy))
                    FillRect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, c);
        x += BitmapFont::kAdvance * scale;
    }
}

void PlotCanvas::TextUp(int x, int y, std::string_view text, int scale, Rgb c) {
    // Glyph column gx runs upwards from the baseline; glyph row gy runs to the right.
    for (char ch : text) {
        if (ch == '\xC2') continue;
        for (int gy = 0; gy < BitmapFont::kHeight; ++gy)
            for (int gx = 0; gx < BitmapFont::kWidth; ++gx)
                if (BitmapFont::Pixel(ch, gx, gy)) {
                    // y is the edge just below the text: at scale 2 and y = 100, column 0 fills
                    // rows 98 and 99.
                    const int px = x + gy * scale;
                    const int py = y - (gx + 1) * scale;
                    FillRect(px, py, px + scale, py + scale, c);
                }
        y -= BitmapFont::kAdvance * scale;
    }
}

// Skips the same 0xC2 bytes as Text, so the width matches what is drawn. The last character's
// advance is shortened by one font pixel.
int PlotCanvas::TextWidth(std::string_view text, int scale) {
    const int n = static_cast<int>(text.size()) - static_cast<int>(std::count(text.begin(), text.end(), '\xC2'));
    return n <= 0 ? 0 : (n * BitmapFont::kAdvance - 1) * scale;
}

int PlotCanvas::TextHeight(int scale) { return BitmapFont::kHeight * scale; }

bool PlotCanvas::WritePng(const std::string& path) const {
    std::vector<unsigned char> png;
    // stb takes a plain function pointer, so the lambda captures nothing and receives the vector
    // through context. Encoding into memory first means a failed encode leaves a file already at
    // path untouched.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, m_width, m_height, 3, m_pixels.data(), m_width * 3)) return false;
    const int bytes = static_cast<int>(png.size());
    // Every write and the close checked; a file cut short (a full disk) is removed.
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f != nullptr &&
              std::fwrite(png.data(), 1, static_cast<std::size_t>(bytes), f) == static_cast<std::size_t>(bytes);
    if (f != nullptr) {
        // The call stands before "&& ok" so that it runs even after a failed write; the same order
        // makes sure the file is closed.
        ok = std::fflush(f) == 0 && ok;
        ok = std::fclose(f) == 0 && ok;
    }
    std::error_code ec;
    // Only a regular file that was opened here is removed, so a device given as path stays. The
    // error_code overloads keep a failed removal from throwing.
    if (!ok && f != nullptr && std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    return ok;
}

}  // namespace vehicle::dyno
