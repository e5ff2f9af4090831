/*
 * Three-component float vector that supplies the directions, lengths and products on which the
 * quaternion and matrix types rest. Arithmetic returns new values; compound assignments and the
 * member Normalize() modify the object. normalized() yields an exact zero for very short input,
 * and callers such as Quaternion::LookRotation compare against zero() to detect that. Clamping,
 * projection and angle helpers handle degenerate lengths themselves, but Reflect relies on its
 * caller for a unit normal.
 */
#pragma once
// Axes: x right, y up, z forward. Cross is the ordinary formula, so right = Cross(up, forward).
#include "engine/math/Vector2.h"

namespace engine {

struct Vector3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
    // Explicit, so a Vector2 never turns into a 3D vector unnoticed; z becomes 0.
    constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}

    static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }

    // 0 and 1 select x and y, and every other index selects z; callers must keep i within 0..2.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    // Drops z, so it is explicit as well.
    constexpr explicit operator Vector2() const { return {x, y}; }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vector3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    /// Exact component equality (use Approximately-style checks for computed values).
    constexpr bool operator==(const Vector3&) const = default;

    // Cheaper than magnitude() when lengths are only compared; the limit must then be squared too.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit vector in the same direction; zero for a (near) zero vector.
    Vector3 normalized() const {
        float m = magnitude();
        // Lengths up to 1e-5 count as zero. Code that tests the result against zero() depends on
        // this branch returning exact zeros.
        return m > 1e-5f ? *this / m : zero();
    }
    // Changes this vector, unlike the static Normalize(v) below, which leaves its argument alone
    // and returns the result.
    void Normalize() { *this = normalized(); }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, since swapping a and b flips the sign: Cross(right, up) is (0, 0, 1),
    // Cross(up, right) is (0, 0, -1). Parallel or zero inputs give zero, and the length for unit
    // inputs is the sine of the angle between them, so the result usually needs normalizing.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static float Magnitude(const Vector3& v) { return v.magnitude(); }
    static Vector3 Normalize(const Vector3& v) { return v.normalized(); }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Smallest value per axis, as for the lower corner of a box around two points.
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static constexpr Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // No clamp, so t = 2 lands as far beyond b as b is from a.
    static constexpr Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // A step that reaches target returns it exactly, so repeated calls settle there instead of
        // oscillating. The zero test prevents 0 / 0 when maxDistance is negative.
        if (m <= maxDistance || m == 0.0f) return target;
        return current + d / m * maxDistance;
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        // Vectors within the limit come back unchanged, with no rounding from a normalize and
        // rescale.
        if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
        return v;
    }
    /// Projection of v on the direction of onNormal; zero when onNormal is (near) zero.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        // Dividing by the squared length makes the result independent of how long onNormal is. For
        // v = (2, 3, 0) and onNormal = (0, 2, 0), d is 4, the factor is 6 / 4 = 1.5 and the
        // projection is (0, 3, 0).
        float d = Dot(onNormal, onNormal);
        // ProjectOnPlane relies on this zero: without a usable normal it returns v unchanged.
        if (d < 1e-15f) return zero();
        return onNormal * (Dot(v, onNormal) / d);
    }
    /// v with its component along planeNormal removed.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) { return v - Project(v, planeNormal); }
    // normal must be unit length, as nothing here divides by its length. (1, -1, 0) against (0, 1,
    // 0) has dot product -1 and becomes (1, 1, 0). The sign of normal makes no difference, because
    // it enters twice.
    static constexpr Vector3 Reflect(const Vector3& dir, const Vector3& normal) {
        return dir - normal * (2.0f * Dot(normal, dir));
    }
    /// Unsigned angle in degrees, 0..180.
    static float Angle(const Vector3& from, const Vector3& to) {
        float d = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
        // With a zero vector no angle exists; 0 is returned rather than dividing by zero.
        if (d < 1e-15f) return 0.0f;
        // The clamp keeps rounding from taking the cosine outside the domain of acos, which would
        // give NaN.
        return std::acos(Mathf::Clamp(Dot(from, to) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    /// Angle in degrees from `from` to `to`, positive when the turn is a positive rotation about axis.
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        // The axis only decides the sign, so its length doesn't matter, and the vectors aren't
        // projected onto its plane first. From forward to right about up, the cross product is (0,
        // 1, 0) and the result +90.
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    /// Critically damped spring toward target, per component; currentVelocity is carried between calls.
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                              float deltaTime, float maxSpeed = Mathf::Infinity);
    /// Heading of a direction in degrees: atan2(x, z), 0 along +z, +90 along +x.
    static float Heading(const Vector3& dir) { return std::atan2(dir.x, dir.z) * Mathf::Rad2Deg; }
};

constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace engine
