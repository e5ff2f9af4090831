/*
 * Two-component float vector with component-wise arithmetic, lengths, angles and blends, used by
 * value. Operators return new vectors, while the compound assignments and Normalize() change the
 * object in place. The helpers build on one another: magnitude feeds normalized, which feeds
 * ClampMagnitude, and Lerp clamps t before handing over to LerpUnclamped. Angles are in degrees.
 */
#pragma once
#include "engine/math/Mathf.h"

namespace engine {

struct Vector2 {
    float x = 0.0f, y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }

    // 0 selects x and every other index selects y, so callers must keep i within 0..1.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Has no zero check of its own; normalized() and MoveTowards test the length before dividing.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    /// Exact component equality (use Approximately-style checks for computed values).
    constexpr bool operator==(const Vector2&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit vector in the same direction; zero for a (near) zero vector.
    Vector2 normalized() const {
        float m = magnitude();
        // The cutoff keeps a tiny length from blowing rounding noise up into an arbitrary
        // direction.
        return m > 1e-5f ? *this / m : zero();
    }
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // Works per component, so the result may be neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    // t outside 0..1 extrapolates along the line through a and b.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistance) {
        Vector2 d = target - current;
        float m = d.magnitude();
        // Returning target itself avoids overshoot and rounding error on arrival. The zero test
        // still guards the division when maxDistance is negative.
        if (m <= maxDistance || m == 0.0f) return target;
        // From (0, 0) toward (3, 4) with maxDistance 2, m is 5 and the result is (1.2, 1.6).
        return current + d / m * maxDistance;
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        float m2 = v.sqrMagnitude();
        // Comparing squares spares a square root for vectors already short enough.
        if (m2 > maxLength * maxLength) return v.normalized() * maxLength;
        return v;
    }
    /// Rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    /// Unsigned angle in degrees, 0..180.
    static float Angle(Vector2 from, Vector2 to) {
        // One square root of the product gives both lengths multiplied, so neither input need be
        // unit length.
        float d = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        if (d < 1e-15f) return 0.0f;
        // Rounding can push the cosine just past 1, where acos would return NaN.
        return std::acos(Mathf::Clamp(Dot(from, to) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    /// Signed angle in degrees, positive counter-clockwise.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // This is the z component of the 3D cross product: (1, 0) to (0, 1) gives 1, hence +90,
        // and the reverse gives -90.
        float s = from.x * to.y - from.y * to.x;
        return Angle(from, to) * Mathf::Sign(s);
    }
};

// Lets the scalar stand on the left, which a member operator can't do.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

}  // namespace engine
