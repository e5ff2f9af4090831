#pragma once
// PlotCanvas: an RGB raster with anti-aliased lines and discs, filled rectangles and bitmap text,
// written out as PNG.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vehicle::dyno {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

class PlotCanvas {
public:
    PlotCanvas(int width, int height, Rgb background);

    int width() const { return m_width; }
    int height() const { return m_height; }

    /// Limits drawing to the rectangle x0 ≤ x < x1, y0 ≤ y < y1 (ResetClip: the whole canvas).
    void SetClip(int x0, int y0, int x1, int y1);
    void ResetClip() { SetClip(0, 0, m_width, m_height); }

    /// Blends colour c into pixel (x, y) with coverage a (0..1); outside the clip nothing happens.
    void Blend(int x, int y, Rgb c, float a);
    void FillRect(int x0, int y0, int x1, int y1, Rgb c);
    /// An anti-aliased line of the given width (pixels) between two points.
    void Line(float x0, float y0, float x1, float y1, float width, Rgb c);
    /// A dashed one-pixel line (grids).
    void DashedLine(float x0, float y0, float x1, float y1, Rgb c, float dash = 4.0f, float gap = 4.0f);
    /// An anti-aliased filled disc.
    void Disc(float cx, float cy, float radius, Rgb c);

    /// Draws text with its top-left corner at (x, y), each font pixel scale × scale. Text is
    /// ASCII; the UTF-8 middle dot "·" is drawn too.
    void Text(int x, int y, std::string_view text, int scale, Rgb c);
    /// Draws text turned a quarter turn counter-clockwise (reading upwards), its bottom-left at (x, y).
    void TextUp(int x, int y, std::string_view text, int scale, Rgb c);
    static int TextWidth(std::string_view text, int scale);
    static int TextHeight(int scale);

    /// Writes the canvas as a PNG file; false when it cannot be written.
    bool WritePng(const std::string& path) const;

private:
    int m_width;
    int m_height;
    int m_clip[4];                  ///< x0, y0, x1, y1
    std::vector<uint8_t> m_pixels;  ///< RGB, row by row from the top
};

}  // namespace vehicle::dyno
