#pragma once
// A UI text label: UTF-8 string, size, colour, alignment in its rectangle, and best fit (the
// largest size between a minimum and a maximum at which the whole text fits the rectangle).

#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <string>
#include <vector>

namespace engine {

class Text final : public Graphic {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    Text();

    std::string text;   ///< The label (UTF-8)
    int fontSize = 14;  ///< Size (canvas units), ≥ 1; unused with best fit
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1.0f;           ///< Multiple of the line height, > 0
    bool horizontalWrap = true;         ///< Break lines at the rectangle width (else overflow)
    bool resizeTextForBestFit = false;  ///< Pick the size between the two limits below
    int resizeTextMinSize = 10;         ///< Smallest best-fit size (canvas units), ≥ 1
    int resizeTextMaxSize = 40;         ///< Largest best-fit size (canvas units), ≥ min

    /// The size the text is drawn at for a rectangle of `size` (canvas units): fontSize, or the
    /// best fit. Cached until the text, the limits or the rectangle change.
    int SizeFor(Vector2 rectSize);
    /// Size used by the last draw or SizeFor.
    int appliedSize() const { return m_cacheSize; }
    /// The part of an element rectangle `rect` (its own space: y up) that the laid-out lines
    /// cover, one line height per line; false for a text with nothing to draw.
    bool InkRect(const Rect& rect, Rect& out);

protected:
    void DrawContent(UiDrawList& list, const UiNode& node, Vector2 offset, Color c) override;

private:
    void Refresh(Vector2 rectSize);
    TextLayoutSettings Settings(Vector2 rectSize, float size) const;

    // Cache of the last layout.
    std::string m_cacheText;
    std::u32string m_codePoints;
    std::vector<TextLine> m_lines;
    Vector2 m_cacheRect{-1.0f, -1.0f};
    int m_cacheKey[4] = {0, 0, 0, 0};  // fontSize, min, max, best fit
    float m_cacheSpacing = 0.0f;
    bool m_cacheWrap = true;
    TextAnchor m_cacheAlign = TextAnchor::UpperLeft;
    const void* m_cacheFont = nullptr;
    int m_cacheSize = 0;
    bool m_valid = false;
};

}  // namespace engine
