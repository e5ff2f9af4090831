/*
 * Turns a UTF-8 label into positioned lines and draws them glyph by glyph. SizeFor, InkRect and
 * DrawContent start with Refresh, which decodes and lays out again only when an input differs from
 * the cached one. They then read the shared m_lines and m_cacheSize. Each TextLine holds indices
 * into m_codePoints, so the two must come from the same refresh.
 */
#include "engine/ui/Text.h"

#include "engine/core/Debug.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiFont.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/Utf8.h"

#include <algorithm>
#include <set>

namespace engine {
namespace {

// Missing characters are reported once each for the whole run.
void ReportMissingGlyph(char32_t c, const std::string& text) {
    static std::set<char32_t> reported;
    // Keyed by the character alone, so the warning quotes just the first text that lacked it.
    if (!reported.insert(c).second) return;
    Debug::LogWarning(
        "UI font has no glyph for U+{:04X} in the text \"{}\"; add the character to content/UI/glyphs.txt",
        static_cast<unsigned>(c), text);
}

}  // namespace

Text::Text() = default;

TextLayoutSettings Text::Settings(Vector2 rectSize, float size) const {
    TextLayoutSettings s;
    s.size = size;
    s.width = rectSize.x;
    s.height = rectSize.y;
    s.lineSpacing = lineSpacing > 0.0f ? lineSpacing : 1.0f;
    s.wrap = horizontalWrap;
    s.alignment = alignment;
    return s;
}

void Text::Refresh(Vector2 rectSize) {
    const ImFont* font = UiFont::Current();
    const int key[4] = {fontSize, resizeTextMinSize, resizeTextMaxSize, resizeTextForBestFit ? 1 : 0};
    if (m_valid && text == m_cacheText && rectSize == m_cacheRect && std::equal(key, key + 4, m_cacheKey) &&
        lineSpacing == m_cacheSpacing && horizontalWrap == m_cacheWrap && alignment == m_cacheAlign &&
        font == m_cacheFont) {
        return;
    }
    // Must come before m_cacheText is overwritten, or the change would go unnoticed. A mere resize
    // reuses the decoded characters.
    if (text != m_cacheText || !m_valid) m_codePoints = DecodeUtf8(text);
    m_cacheText = text;
    m_cacheRect = rectSize;
    std::copy(key, key + 4, m_cacheKey);
    m_cacheSpacing = lineSpacing;
    m_cacheWrap = horizontalWrap;
    m_cacheAlign = alignment;
    m_cacheFont = font;
    m_valid = true;
    int size = std::max(fontSize, 1);
    if (resizeTextForBestFit) {
        // The size 0 is a placeholder that the search replaces at each trial. m_lines serves as
        // scratch and ends up holding the last trial, not the best: for limits 10 to 40 and a best
        // size of 19, the trials are 25, 17, 21, 19, 20. Hence the Layout call below.
        size = TextLayout::BestFitSize(m_codePoints, Settings(rectSize, 0.0f), resizeTextMinSize, resizeTextMaxSize,
                                       font, m_lines);
    }
    m_cacheSize = size;
    TextLayout::Layout(m_codePoints, Settings(rectSize, static_cast<float>(size)), font, m_lines);
}

int Text::SizeFor(Vector2 rectSize) {
    Refresh(rectSize);
    return m_cacheSize;
}

bool Text::InkRect(const Rect& rect, Rect& out) {
    Refresh(rect.size());
    const float lineHeight = static_cast<float>(m_cacheSize) * lineSpacing;
    float x0 = 0.0f, x1 = 0.0f, y0 = 0.0f, y1 = 0.0f;
    bool any = false;
    for (const TextLine& line : m_lines) {
        if (line.end <= line.begin || line.width <= 0.0f) continue;
        x0 = any ? std::min(x0, line.x) : line.x;
        x1 = any ? std::max(x1, line.x + line.width) : line.x + line.width;
        y0 = any ? std::min(y0, line.y) : line.y;
        y1 = any ? std::max(y1, line.y + lineHeight) : line.y + lineHeight;
        any = true;
    }
    // out is left untouched here. Otherwise y is flipped: a 14-unit line at y 0 in a rectangle
    // from 0 to 50 covers 36 to 50.
    if (!any) return false;
    // Layout coordinates run right and down from the rectangle's top-left corner.
    out = Rect::MinMaxRect(rect.xMin() + x0, rect.yMax() - y1, rect.xMin() + x1, rect.yMax() - y0);
    return true;
}

void Text::DrawContent(UiDrawList& list, const UiNode& node, Vector2 offset, Color c) {
    Refresh(node.rect.size());
    const ImFont* font = list.font();
    if (!list.active() || font == nullptr || m_codePoints.empty()) return;
    const float size = static_cast<float>(m_cacheSize);
    // Layout coordinates run right and down from the rectangle's top-left corner.
    const Vector2 topLeft(node.rect.xMin() + offset.x, node.rect.yMax() + offset.y);
    // One canvas unit along each layout axis, in screen pixels, so scale and rotation reach every
    // glyph. down is negative because layout y grows downward and canvas y upward.
    const Vector2 right = node.toScreen.ApplyVector(Vector2(1.0f, 0.0f));
    const Vector2 down = node.toScreen.ApplyVector(Vector2(0.0f, -1.0f));
    const Vector2 origin = node.toScreen.Apply(topLeft);
    for (const TextLine& line : m_lines) {
        float x = line.x;
        for (size_t i = line.begin; i < line.end; ++i) {
            const char32_t ch = m_codePoints[i];
            if (ch > U' ' && !list.Glyph(ch, size, origin + right * x + down * line.y, right, down, c)) {
                ReportMissingGlyph(ch, text);
            }
            // Also runs for spaces and missing glyphs, so the characters after them keep their
            // places.
            x += UiFont::Advance(font, ch, size);
        }
    }
}

}  // namespace engine
