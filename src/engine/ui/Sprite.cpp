/*
 * Pairs a shared texture with the part of it to show, and loads whole-texture sprites by path
 * through Resources.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect uv) : m_texture(std::move(texture)), m_uv(uv) {}

Vector2 Sprite::size() const {
    if (!m_texture) return Vector2::zero();
    // uv holds fractions of the texture: a width of 0.5 on 256 texels gives 128.
    return Vector2(m_uv.width * static_cast<float>(m_texture->width()),
                   m_uv.height * static_cast<float>(m_texture->height()));
}

void Sprite::RegisterLoader() {
    Resources::RegisterLoader<Sprite>([](const std::string& path) -> std::shared_ptr<Sprite> {
        std::shared_ptr<Texture> texture = Resources::TryLoad<Texture>(path);
        if (!texture) return nullptr;
        return std::make_shared<Sprite>(std::move(texture));
    });
}

}  // namespace engine
