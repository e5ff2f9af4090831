/*
 * Packs colours into bytes and converts from HSV.
 */
#include "engine/math/Color.h"

namespace engine {

std::uint32_t Color::ToRGBA32() const {
    // Clamping first keeps each channel within its 8 bits; 2.0 packs as 255.
    auto byte = [](float v) { return static_cast<std::uint32_t>(Mathf::RoundToInt(Mathf::Clamp01(v) * 255.0f)); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16) | (byte(a) << 24);
}

Color Color::HSVToRGB(float h, float s, float v) {
    h = Mathf::Repeat(h, 1.0f) * 6.0f;
    // Rounding in Repeat can yield exactly 1, making h 6; the modulo returns that to sector 0.
    int i = static_cast<int>(h) % 6;
    float f = h - std::floor(h);
    float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (i) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

}  // namespace engine
