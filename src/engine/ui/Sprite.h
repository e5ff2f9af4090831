#pragma once
// A picture for UI images: a texture and the part of it to show. Loaded through Resources by path
// ("Hud/gas" → the texture content/Hud/gas.png, whole).

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <memory>

namespace engine {

class Texture;

class Sprite {
public:
    explicit Sprite(std::shared_ptr<Texture> texture, Rect uv = Rect(0.0f, 0.0f, 1.0f, 1.0f));

    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    /// Part of the texture shown, in texture coordinates (origin lower-left, 0 … 1).
    const Rect& uv() const { return m_uv; }
    /// Size of the shown part in texels.
    Vector2 size() const;

    /// Registers the Resources loader for sprites (done by the UI install).
    static void RegisterLoader();

private:
    std::shared_ptr<Texture> m_texture;
    Rect m_uv;
};

}  // namespace engine
