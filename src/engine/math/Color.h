/*
 * A small float colour value with constexpr arithmetic, used for constants, blending and
 * conversion. The operators work on all four channels and don't clamp, so results may leave 0..1;
 * Lerp clamps its factor and ToRGBA32 clamps each channel when packing.
 */
#pragma once
// Linear RGBA, each channel normally 0..1.
#include "engine/math/Vector4.h"

#include <cstdint>

namespace engine {

struct Color {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    constexpr Color() = default;
    // Alpha defaults to opaque, so three-value initialisers such as those in HSVToRGB give alpha
    // 1.
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color grey() { return gray(); }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    /// From 8-bit channels 0..255.
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        // 255 maps to exactly 1; 51 gives 0.2.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    /// Packs to 0xAABBGGRR (the byte order of RGBA memory on little-endian machines).
    std::uint32_t ToRGBA32() const;

    static constexpr Color Lerp(const Color& x, const Color& y, float t) {
        t = Mathf::Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    /// Hue, saturation, value each 0..1 to RGB (alpha 1).
    static Color HSVToRGB(float h, float s, float v);

    // Alpha is added too: white() + white() has alpha 2.
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Fades alpha along with the colour; restore a afterwards if only brightness should change.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    // Exact float comparison, so computed colours may differ by rounding.
    constexpr bool operator==(const Color&) const = default;

    // No range check: an index other than 0, 1 or 2 refers to alpha.
    constexpr float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
    constexpr explicit operator Vector4() const { return {r, g, b, a}; }
    // The weights add up to 1, so white gives 1 and pure green 0.587; alpha is ignored.
    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
};

constexpr Color operator*(float s, const Color& c) { return c * s; }

}  // namespace engine
