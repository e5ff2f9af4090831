#pragma once
// Thin drawing layer of the UI over a Dear ImGui draw list: quads with any rotation, polygons
// (fills), and glyphs of the UI font. Input coordinates are screen pixels with y up; the list
// works in ImGui's y-down pixels, so every point is flipped here and nowhere else.

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <cstdint>
#include <functional>

struct ImDrawList;
struct ImFont;

namespace engine {

class Texture;

class UiDrawList {
public:
    /// Gives the draw-list texture handle (an OpenGL texture name) of a texture, uploading it when
    /// needed; 0 when it has none. Set by the renderer of the window driver; unset, images draw as
    /// plain colour.
    using TextureResolver = std::function<uintptr_t(const Texture&)>;
    static void SetTextureResolver(TextureResolver resolver);
    static uintptr_t Resolve(const Texture& texture);

    /// `list` may be null (headless): every call then does nothing.
    UiDrawList(ImDrawList* list, float screenHeight, const ImFont* font);

    bool active() const { return m_list != nullptr; }
    const ImFont* font() const { return m_font; }

    /// A textured quad; corners in order bottom-left, bottom-right, top-right, top-left (screen, y up),
    /// uv rectangle in texture coordinates (origin at the picture's lower-left corner). texture 0 =
    /// plain colour.
    void Quad(const Vector2 corners[4], Rect uv, uintptr_t texture, Color color);
    /// A triangle fan around points[0] (screen, y up): any shape that every ray from points[0]
    /// crosses once. Each point has its uv; plain colour when texture is 0.
    void Fan(const Vector2* points, const Vector2* uvs, int count, uintptr_t texture, Color color);
    /// Clips what follows to a screen rectangle (pixels, y up) until PopClip.
    void PushClip(const Rect& screen);
    void PopClip();
    /// One glyph of the UI font: `origin` is the top-left of its cell, `right` and `down` are the
    /// screen directions of one canvas unit along the text and down the lines (they carry scale and
    /// rotation). Returns false when the font lacks the character.
    bool Glyph(char32_t c, float size, Vector2 origin, Vector2 right, Vector2 down, Color color);

private:
    ImDrawList* m_list;
    float m_screenHeight;
    const ImFont* m_font;
};

}  // namespace engine
