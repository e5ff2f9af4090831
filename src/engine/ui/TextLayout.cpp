#include "engine/ui/TextLayout.h"

#include "engine/ui/UiFont.h"

#include <algorithm>
#include <string_view>

namespace engine {
namespace {

constexpr float kFitSlack = 0.01f;  // canvas units of rounding allowed when testing a fit

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r'; }

// Marks that stay with the character before them (stops, commas, closing brackets): a line does
// not begin with one, so a sentence never ends on a line of its own full stop.
constexpr std::u32string_view kNoLineStart = U"。，、！？；：）」』》〉】”’…!,.?;:)";
// Opening brackets and quotes stay with the character after them.
constexpr std::u32string_view kNoLineEnd = U"（「『《〈【“‘(";
bool NoLineStart(char32_t c) { return kNoLineStart.find(c) != std::u32string_view::npos; }
bool NoLineEnd(char32_t c) { return kNoLineEnd.find(c) != std::u32string_view::npos; }

float HorizontalFactor(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter: return 0.5f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight: return 1.0f;
        default: return 0.0f;
    }
}

float VerticalFactor(TextAnchor a) {
    switch (a) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight: return 0.5f;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight: return 1.0f;
        default: return 0.0f;
    }
}

// Appends a line [begin, end) and measures it without its trailing spaces.
void PushLine(const std::u32string& text, size_t begin, size_t end, float size, const ImFont* font,
              std::vector<TextLine>& lines) {
    size_t drawnEnd = end;
    while (drawnEnd > begin && IsSpace(text[drawnEnd - 1])) --drawnEnd;
    float width = 0.0f;
    for (size_t i = begin; i < drawnEnd; ++i) width += UiFont::Advance(font, text[i], size);
    lines.push_back(TextLine{begin, drawnEnd, width, 0.0f, 0.0f});
}

}  // namespace

void TextLayout::Layout(const std::u32string& text, const TextLayoutSettings& s, const ImFont* font,
                        std::vector<TextLine>& lines) {
    lines.clear();
    const float size = std::max(s.size, 0.0f);
    size_t lineBegin = 0;
    size_t breakAt = std::u32string::npos;  // the line may end before this index
    float width = 0.0f;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            PushLine(text, lineBegin, i, size, font, lines);
            lineBegin = i + 1;
            breakAt = std::u32string::npos;
            width = 0.0f;
            continue;
        }
        const char32_t c = text[i];
        const float advance = UiFont::Advance(font, c, size);
        if (s.wrap && !IsSpace(c) && i > lineBegin && width + advance > s.width + kFitSlack) {
            // Break before this character: at the last opportunity if there is one, else right here.
            size_t end = (breakAt != std::u32string::npos && breakAt > lineBegin) ? breakAt : i;
            PushLine(text, lineBegin, end, size, font, lines);
            lineBegin = end;
            while (lineBegin < text.size() && IsSpace(text[lineBegin])) ++lineBegin;
            breakAt = std::u32string::npos;
            width = 0.0f;
            for (size_t k = lineBegin; k < i; ++k) width += UiFont::Advance(font, text[k], size);
        }
        width += advance;
        // Between CJK characters a line may break, unless a mark would be parted from its word.
        const bool cjkBreak = i + 1 < text.size() && (UiFont::IsWide(c) || UiFont::IsWide(text[i + 1])) &&
                              !NoLineStart(text[i + 1]) && !NoLineEnd(c);
        if (IsSpace(c) || cjkBreak) breakAt = i + 1;
    }
    const float lineHeight = UiFont::LineHeight(font, size) * s.lineSpacing;
    const float blockHeight = BlockHeight(lines.size(), s, font);
    const float top = (s.height - blockHeight) * VerticalFactor(s.alignment);
    const float h = HorizontalFactor(s.alignment);
    for (size_t n = 0; n < lines.size(); ++n) {
        lines[n].x = (s.width - lines[n].width) * h;
        lines[n].y = top + static_cast<float>(n) * lineHeight;
    }
}

float TextLayout::BlockHeight(size_t lineCount, const TextLayoutSettings& s, const ImFont* font) {
    if (lineCount == 0) return 0.0f;
    const float lineHeight = UiFont::LineHeight(font, s.size);
    return lineHeight + static_cast<float>(lineCount - 1) * lineHeight * s.lineSpacing;
}

bool TextLayout::Fits(const std::u32string& text, const TextLayoutSettings& s, const ImFont* font,
                      std::vector<TextLine>& scratch) {
    Layout(text, s, font, scratch);
    if (BlockHeight(scratch.size(), s, font) > s.height + kFitSlack) return false;
    for (const TextLine& line : scratch) {
        if (line.width > s.width + kFitSlack) return false;
    }
    return true;
}

int TextLayout::BestFitSize(const std::u32string& text, TextLayoutSettings s, int minSize, int maxSize,
                            const ImFont* font, std::vector<TextLine>& scratch) {
    minSize = std::max(minSize, 1);
    maxSize = std::max(maxSize, minSize);
    // Fitting is monotonic in the size, so a binary search finds the largest size that fits.
    int lo = minSize;
    int hi = maxSize;
    int best = minSize;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        s.size = static_cast<float>(mid);
        if (Fits(text, s, font, scratch)) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

}  // namespace engine
