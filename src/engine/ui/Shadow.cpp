/*
 * Copies effectDistance into m_offsets per call; the returned span points into it.
 */
#include "engine/ui/Shadow.h"

namespace engine {

std::span<const Vector2> Shadow::Offsets() {
    m_offsets[0] = effectDistance;
    return {m_offsets, 1};
}

}  // namespace engine
