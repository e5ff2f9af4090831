/*
 * Rewrites the four mirrored offsets in a member array on each call; the returned span views that
 * array.
 */
#include "engine/ui/Outline.h"

namespace engine {

std::span<const Vector2> Outline::Offsets() {
    const float x = effectDistance.x, y = effectDistance.y;
    m_offsets[0] = Vector2(x, y);
    m_offsets[1] = Vector2(x, -y);
    m_offsets[2] = Vector2(-x, y);
    m_offsets[3] = Vector2(-x, -y);
    return {m_offsets, 4};
}

}  // namespace engine
