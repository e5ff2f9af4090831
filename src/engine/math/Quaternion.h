#pragma once
// Rotations. A positive angle about an axis turns by the right-hand rule of the ordinary formula,
// which with x right, y up, z forward means: positive about y turns +z toward +x (a right turn
// seen from above), positive about x turns +z toward -y (nose down), positive about z turns +x
// toward +y. Euler angles are in degrees and applied z first, then x, then y.
#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    /// Rotation by `degrees` about `axis` (need not be unit length; a zero axis gives identity).
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    /// Rotation of z degrees about z, then x about x, then y about y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(const Vector3& deg) { return Euler(deg.x, deg.y, deg.z); }
    /// Rotation whose +z points along forward and whose +y lies in the plane of forward and up.
    /// A zero forward gives identity; forward parallel to up picks a stable perpendicular.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    /// Shortest rotation that turns direction `from` onto direction `to`.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    static Quaternion Inverse(const Quaternion& q);
    static Quaternion Normalize(const Quaternion& q);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Angle in degrees between two rotations, 0..180.
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Normalised linear blend along the shorter way; cheaper than Slerp.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

    /// Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) == *this.
    Vector3 eulerAngles() const;
    void ToAngleAxis(float& degrees, Vector3& axis) const;
    Quaternion normalized() const { return Normalize(*this); }

    constexpr Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    /// Rotates a vector.
    constexpr Vector3 operator*(const Vector3& v) const {
        // v + 2w(q×v) + 2q×(q×v), with q the vector part.
        Vector3 q{x, y, z};
        Vector3 t = Vector3::Cross(q, v) * 2.0f;
        return v + t * w + Vector3::Cross(q, t);
    }
    Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }
    /// Exact component equality; two quaternions of opposite sign are the same rotation but not ==.
    constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace engine
