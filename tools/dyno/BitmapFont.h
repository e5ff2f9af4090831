#pragma once
// BitmapFont: a tiny built-in 5 × 7 pixel font for the dyno's charts (upper-case letters, digits
// and the punctuation the labels need; lower-case letters are drawn as capitals).

#include <cstdint>

namespace vehicle::dyno {

class BitmapFont {
public:
    static constexpr int kWidth = 5;    ///< Glyph width (pixels)
    static constexpr int kHeight = 7;   ///< Glyph height (pixels)
    static constexpr int kAdvance = 6;  ///< Horizontal advance, one column of spacing (pixels)

    /// Whether pixel (x, y) of the glyph for c is set; y = 0 is the top row. Characters the font
    /// lacks draw as a small box.
    static bool Pixel(char c, int x, int y);
};

}  // namespace vehicle::dyno
