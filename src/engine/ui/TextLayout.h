#pragma once
// Line breaking, alignment and best fit of UI texts.
//
// Coordinates are rectangle-local: x from the rectangle's left edge, y downward from its top edge
// (the drawing code turns them into canvas space). Lines break at '\n', after spaces, and between
// CJK characters; a word longer than the rectangle is broken where it overflows.

#include <string>
#include <vector>

struct ImFont;

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct TextLayoutSettings {
    float size = 14.0f;        ///< Font size (canvas units), > 0
    float width = 0.0f;        ///< Rectangle width (canvas units)
    float height = 0.0f;       ///< Rectangle height (canvas units)
    float lineSpacing = 1.0f;  ///< Multiple of the line height, > 0
    bool wrap = true;          ///< Break lines at the rectangle width
    TextAnchor alignment = TextAnchor::UpperLeft;
};

struct TextLine {
    size_t begin = 0;    ///< First code point of the line
    size_t end = 0;      ///< One past the last code point drawn (trailing spaces left out)
    float width = 0.0f;  ///< Drawn width (canvas units)
    float x = 0.0f;      ///< Left edge after alignment
    float y = 0.0f;      ///< Top edge after alignment
};

class TextLayout {
public:
    /// Lays out `text`. `lines` is reused (cleared, its storage kept).
    static void Layout(const std::u32string& text, const TextLayoutSettings& settings, const ImFont* font,
                       std::vector<TextLine>& lines);
    /// Height of the laid out block.
    static float BlockHeight(size_t lineCount, const TextLayoutSettings& settings, const ImFont* font);
    /// True when every line fits the width and the block fits the height.
    static bool Fits(const std::u32string& text, const TextLayoutSettings& settings, const ImFont* font,
                     std::vector<TextLine>& scratch);
    /// The largest whole size in minSize … maxSize at which the text fits; minSize if none does.
    static int BestFitSize(const std::u32string& text, TextLayoutSettings settings, int minSize, int maxSize,
                           const ImFont* font, std::vector<TextLine>& scratch);
};

}  // namespace engine
