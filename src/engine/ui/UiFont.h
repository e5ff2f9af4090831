#pragma once
// Glyph metrics of the UI font, shared by layout and drawing.
//
// With an ImGui context whose atlas is built (window runs), metrics come from the CJK font of
// InstallUiFonts. Without one (headless runs, tests) a fixed approximation stands in, so layout,
// best fit and hit tests behave the same way on every machine: half an em for narrow characters,
// a full em for CJK and full-width ones.

struct ImFont;

namespace engine {

class UiFont {
public:
    /// The font of the current ImGui atlas, or null when there is none (approximate metrics).
    static const ImFont* Current();
    /// Horizontal advance of `c` at pixel size `size`.
    static float Advance(const ImFont* font, char32_t c, float size);
    /// Distance between two baselines at pixel size `size` (before line spacing).
    static float LineHeight(const ImFont* font, float size);
    /// True for characters between which a line may break without a space (CJK scripts).
    static bool IsWide(char32_t c);
};

}  // namespace engine
