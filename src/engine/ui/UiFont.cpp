#include "engine/ui/UiFont.h"

#include "engine/ui/UiFonts.h"

#include <imgui.h>

namespace engine {

const ImFont* UiFont::Current() {
    if (ImGui::GetCurrentContext() == nullptr) return nullptr;
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (atlas == nullptr || !atlas->IsBuilt() || atlas->Fonts.empty()) return nullptr;
    if (ImFont* ui = InstalledUiFont()) return ui;
    return atlas->Fonts[0];
}

bool UiFont::IsWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

float UiFont::Advance(const ImFont* font, char32_t c, float size) {
    if (c < 0x20) return c == U'\t' ? size : 0.0f;  // control characters take no room; a tab two spaces' worth
    if (font != nullptr && font->FontSize > 0.0f && c <= 0xFFFF) {
        const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c));
        if (glyph != nullptr) return glyph->AdvanceX * size / font->FontSize;
    }
    if (c == U' ') return 0.25f * size;
    return IsWide(c) ? size : 0.5f * size;
}

float UiFont::LineHeight(const ImFont* /*font*/, float size) {
    // The atlas is rasterised so that its font size is the line height; the approximation matches.
    return size;
}

}  // namespace engine
