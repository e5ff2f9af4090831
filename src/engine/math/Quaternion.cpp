/*
 * Builds, blends and takes apart rotations held as quaternions, taking and returning angles in
 * degrees while the trigonometry runs in radians. Euler and the half-turn case of FromToRotation
 * go through AngleAxis, and Slerp and RotateTowards through SlerpUnclamped. Input too short to
 * give a direction falls back to identity instead of dividing by zero. Since q and -q are the same
 * rotation, measuring and blending first settle the sign so that the shorter way is used.
 */
#include "engine/math/Quaternion.h"

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 a = axis.normalized();
    // normalized() returns an exact zero for an axis no longer than 1e-5, so the exact comparison
    // is enough.
    if (a == Vector3::zero()) return identity();
    // Quaternions hold half the angle: 90 degrees about up gives half = 45 degrees and (0, 0.7071,
    // 0, 0.7071).
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {a.x * s, a.y * s, a.z * s, std::cos(half)};
}

// The rightmost factor of a product acts on a vector first, so the factors can't be reordered.
Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // z first, then x, then y: q = qy * qx * qz.
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    float m = std::sqrt(Dot(q, q));
    if (m < 1e-12f) return identity();
    return {q.x / m, q.y / m, q.z / m, q.w / m};
}

// Conjugate over squared length, so it also inverts a quaternion that isn't unit length.
Quaternion Quaternion::Inverse(const Quaternion& q) {
    float d = Dot(q, q);
    if (d < 1e-20f) return identity();
    return {-q.x / d, -q.y / d, -q.z / d, q.w / d};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = forward.normalized();
    if (f == Vector3::zero()) return identity();
    Vector3 r = Vector3::Cross(up, f);
    // A zero up also lands here, since its cross product is zero.
    if (r.sqrMagnitude() < 1e-12f) {
        // forward is parallel to up: any perpendicular will do; choose a stable one.
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::forward(), f);
        if (r.sqrMagnitude() < 1e-12f) r = Vector3::Cross(Vector3::right(), f);
    }
    r.Normalize();
    // f and r are unit and perpendicular, so u needs no normalizing.
    Vector3 u = Vector3::Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    // Each branch divides by four times the component it takes from the square root, chosen to be
    // well away from zero. Forward +x has trace 1, s = 2.828 and gives y = w = 0.7071; forward -z
    // has trace -1, takes the m11 branch with s = 4 and gives y = 1, w = 0.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return Normalize(q);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = from.normalized(), b = to.normalized();
    if (a == Vector3::zero() || b == Vector3::zero()) return identity();
    float d = Vector3::Dot(a, b);
    // Near opposite, both the cross product and 1 + d approach zero and no longer define an axis.
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis perpendicular to a.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        // Cross(right, a) vanishes when a lies along x; up is then perpendicular to it.
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // (cross, 1 + cos) is the half-angle quaternion up to scale, so no trigonometry is needed.
    // Turning x onto y gives (0, 0, 1, 1), normalized to 90 degrees about z.
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value makes q and -q count as the same rotation.
    float d = std::fabs(Dot(Normalize(a), Normalize(b)));
    // Rotations less than about 0.16 degrees apart count as equal, which also makes RotateTowards
    // finish exactly on its target.
    if (d > 0.999999f) return 0.0f;
    return 2.0f * std::acos(Mathf::Min(d, 1.0f)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b0, float t) {
    Quaternion b = b0;
    float d = Dot(a, b);
    // Negating b keeps its rotation but makes the blend take the shorter arc.
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // The sine below nears zero for close rotations, so a normalized linear blend replaces the
    // division.
    if (d > 0.9995f) {
        return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
    }
    // acos gives the true angle only for unit inputs. With d = 0 and t = 0.5 both weights are
    // 0.7071.
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b0, float t) {
    t = Mathf::Clamp01(t);
    Quaternion b = Dot(a, b0) < 0.0f ? Quaternion{-b0.x, -b0.y, -b0.z, -b0.w} : b0;
    return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // The cap at 1 prevents overshoot: 90 degrees apart with maxDegrees 30 gives t = 1/3.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegrees / angle));
}

// x comes from asin, so it spans only -90..90 before wrapping. Other inputs return as an
// equivalent triple: Euler(100, 0, 0) reads back as about (80, 180, 180).
Vector3 Quaternion::eulerAngles() const {
    // With q = qy * qx * qz the rotation matrix M = Ry Rx Rz has
    //   M12 = -sin x,  M10 = cos x sin z,  M11 = cos x cos z,  M02 = sin y cos x,  M22 = cos y cos x.
    Quaternion q = Normalize(*this);
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float m12 = 2.0f * (yz - wx);
    float ex, ey, ez;
    // Within about 0.26 degrees of vertical, cos x is so small that both atan2 calls would work on
    // near-zero arguments.
    if (std::fabs(m12) < 0.99999f) {
        ex = std::asin(-m12);
        float m10 = 2.0f * (xy + wz), m11 = 1.0f - 2.0f * (xx + zz);
        float m02 = 2.0f * (xz + wy), m22 = 1.0f - 2.0f * (xx + yy);
        ez = std::atan2(m10, m11);
        ey = std::atan2(m02, m22);
    } else {
        // Looking straight up or down: z and y turn about the same axis; put it all in y.
        ex = m12 < 0.0f ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
        // With z fixed at 0, M20 = -sin y and M00 = cos y.
        float m20 = 2.0f * (xz - wy), m00 = 1.0f - 2.0f * (yy + zz);
        ey = std::atan2(-m20, m00);
        ez = 0.0f;
    }
    auto wrap = [](float rad) {
        float d = Mathf::Repeat(rad * Mathf::Rad2Deg, 360.0f);
        // Keeps the range half open should rounding yield a full 360.
        return d >= 360.0f ? 0.0f : d;
    };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = Normalize(*this);
    // A non-negative w keeps the reported angle within 0..180; the axis flips along with it.
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    degrees = 2.0f * std::acos(Mathf::Min(q.w, 1.0f)) * Mathf::Rad2Deg;
    float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
    // s is the sine of the half angle. Near no rotation the axis is undefined, so right stands in
    // to keep it unit length.
    axis = s < 1e-6f ? Vector3::right() : Vector3{q.x / s, q.y / s, q.z / s};
}

}  // namespace engine
