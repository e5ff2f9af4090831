/*
 * Four-component float vector used for homogeneous coordinates and as the row and column type of
 * Matrix4x4. Operators return new values, and w is treated like the other components in
 * arithmetic, length and dot product. Only xyz() sets it apart.
 */
#pragma once
#include "engine/math/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // By the usual homogeneous convention, w = 1 makes v a point that translation moves, and w = 0
    // a direction that it doesn't.
    constexpr Vector4(const Vector3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    // Every index other than 0, 1 and 2 selects w, so callers must keep i within 0..3.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    // Drops w without dividing by it; a projected point needs that division separately.
    constexpr Vector3 xyz() const { return {x, y, z}; }

    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr bool operator==(const Vector4&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector4 normalized() const {
        float m = magnitude();
        // The length includes w, so this doesn't generally make xyz() unit length.
        return m > 1e-5f ? *this / m : zero();
    }
    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        // t is clamped here directly, so the blend stays between a and b.
        return a + (b - a) * Mathf::Clamp01(t);
    }
};

constexpr Vector4 operator*(float s, const Vector4& v) { return v * s; }

}  // namespace engine
