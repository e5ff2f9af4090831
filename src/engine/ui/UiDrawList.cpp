/*
 * Turns UI shapes given in y-up screen pixels into ImGui draw-list primitives, flipping each point
 * with m_screenHeight minus y. Resolve turns a Texture into a handle through one process-wide
 * resolver, and that handle is what Quad and Fan take. Plain shapes sample the font atlas's white
 * texel without binding a texture, so the atlas must be the list's current texture.
 */
#include "engine/ui/UiDrawList.h"

#include <imgui.h>

#include <algorithm>
#include <utility>

namespace engine {
namespace {

ImU32 ToImColor(Color c) {
    // Clamping keeps a channel within its 8 bits; adding 0.5 rounds to nearest, so 0.5 gives 128.
    auto byte = [](float v) { return static_cast<unsigned>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

}  // namespace

namespace {
// The local static is built on first use, so the resolver can be set even during static
// initialisation.
UiDrawList::TextureResolver& Resolver() {
    static UiDrawList::TextureResolver resolver;
    return resolver;
}
}  // namespace

void UiDrawList::SetTextureResolver(TextureResolver resolver) { Resolver() = std::move(resolver); }

uintptr_t UiDrawList::Resolve(const Texture& texture) {
    const TextureResolver& r = Resolver();
    return r ? r(texture) : 0;
}

UiDrawList::UiDrawList(ImDrawList* list, float screenHeight, const ImFont* font)
    : m_list(list), m_screenHeight(screenHeight), m_font(font) {}

void UiDrawList::Quad(const Vector2 corners[4], Rect uv, uintptr_t texture, Color color) {
    if (m_list == nullptr || color.a <= 0.0f) return;
    const ImU32 col = ToImColor(color);
    auto P = [&](int i) { return ImVec2(corners[i].x, m_screenHeight - corners[i].y); };
    if (texture == 0) {
        // Through the atlas's white texel, like the pictures: no anti-aliased fringe, 4 vertices.
        const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
        // The reserved counts must match exactly what is written next: two triangles sharing four
        // corners.
        m_list->PrimReserve(6, 4);
        m_list->PrimQuadUV(P(3), P(2), P(1), P(0), white, white, white, white, col);
        return;
    }
    const float u0 = uv.x, u1 = uv.x + uv.width, v0 = uv.y, v1 = uv.y + uv.height;
    m_list->AddImageQuad(reinterpret_cast<ImTextureID>(texture), P(0), P(1), P(2), P(3), ImVec2(u0, v0), ImVec2(u1, v0),
                         ImVec2(u1, v1), ImVec2(u0, v1), col);
}

void UiDrawList::Fan(const Vector2* points, const Vector2* uvs, int count, uintptr_t texture, Color color) {
    if (m_list == nullptr || count < 3 || color.a <= 0.0f) return;
    const ImU32 col = ToImColor(color);
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const bool textured = texture != 0;
    if (textured) m_list->PushTextureID(reinterpret_cast<ImTextureID>(texture));
    m_list->PrimReserve((count - 2) * 3, count);
    // Read after PrimReserve, which may restart vertex numbering, and before PrimWriteVtx advances
    // the counter.
    const ImDrawIdx base = static_cast<ImDrawIdx>(m_list->_VtxCurrentIdx);
    for (int i = 0; i < count; ++i) {
        // uvs is read only when textured, so plain fans may pass null.
        const ImVec2 uv = textured ? ImVec2(uvs[i].x, uvs[i].y) : white;
        m_list->PrimWriteVtx(ImVec2(points[i].x, m_screenHeight - points[i].y), uv, col);
    }
    // Five points give (0,1,2), (0,2,3), (0,3,4): the nine indices reserved above.
    for (int i = 1; i + 1 < count; ++i) {
        m_list->PrimWriteIdx(base);
        m_list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
        m_list->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
    }
    if (textured) m_list->PopTextureID();
}

void UiDrawList::PushClip(const Rect& r) {
    if (m_list == nullptr) return;
    // The flip swaps the vertical edges: at height 1080, y 100 to 300 becomes 780 to 980. The
    // final true intersects with the enclosing clip.
    m_list->PushClipRect(ImVec2(r.xMin(), m_screenHeight - r.yMax()), ImVec2(r.xMax(), m_screenHeight - r.yMin()),
                         true);
}

void UiDrawList::PopClip() {
    if (m_list != nullptr) m_list->PopClipRect();
}

bool UiDrawList::Glyph(char32_t c, float size, Vector2 origin, Vector2 right, Vector2 down, Color color) {
    if (m_list == nullptr || m_font == nullptr || c > 0xFFFF) return false;
    const ImFontGlyph* g = m_font->FindGlyphNoFallback(static_cast<ImWchar>(c));
    if (g == nullptr) return false;
    // Blank or fully transparent glyphs still count as found, so false only means nothing could be
    // looked up.
    if (!g->Visible || color.a <= 0.0f) return true;
    // Glyph boxes are in pixels at the font's own size: drawing a 64-pixel font at 16 gives 0.25.
    const float k = size / m_font->FontSize;
    auto At = [&](float gx, float gy) {
        const Vector2 p = origin + right * (gx * k) + down * (gy * k);
        return ImVec2(p.x, m_screenHeight - p.y);
    };
    const ImU32 col = ToImColor(color);
    m_list->PushTextureID(m_font->ContainerAtlas->TexID);
    m_list->PrimReserve(6, 4);
    m_list->PrimQuadUV(At(g->X0, g->Y0), At(g->X1, g->Y0), At(g->X1, g->Y1), At(g->X0, g->Y1), ImVec2(g->U0, g->V0),
                       ImVec2(g->U1, g->V0), ImVec2(g->U1, g->V1), ImVec2(g->U0, g->V1), col);
    m_list->PopTextureID();
    return true;
}

}  // namespace engine
