#pragma once
// 4×4 matrix stored column by column (m[col * 4 + row]), so data() can go to OpenGL as it is.
// Points are columns: M * p. TRS composes translate · rotate · scale.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Matrix4x4 identity() { return {}; }
    static constexpr Matrix4x4 zero() {
        Matrix4x4 r;
        for (float& v : r.m) v = 0.0f;
        return r;
    }

    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    const float* data() const { return m; }

    Vector4 GetColumn(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2], m[c * 4 + 3]}; }
    Vector4 GetRow(int r) const { return {m[r], m[4 + r], m[8 + r], m[12 + r]}; }
    void SetColumn(int c, const Vector4& v) {
        m[c * 4] = v.x;
        m[c * 4 + 1] = v.y;
        m[c * 4 + 2] = v.z;
        m[c * 4 + 3] = v.w;
    }

    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& s);
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    /// Right-handed OpenGL projection (camera looks down -z, clip z in -1..1); fov in degrees.
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    Matrix4x4 transpose() const;
    /// General inverse; a singular matrix gives zero().
    Matrix4x4 inverse() const;
    float determinant() const;

    Matrix4x4 operator*(const Matrix4x4& b) const;
    Vector4 operator*(const Vector4& v) const;
    /// Full projective transform of a point (divides by w).
    Vector3 MultiplyPoint(const Vector3& p) const;
    /// Affine transform of a point (ignores the bottom row).
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    /// Transform of a direction (no translation).
    Vector3 MultiplyVector(const Vector3& v) const;

    bool operator==(const Matrix4x4& o) const {
        for (int i = 0; i < 16; ++i)
            if (m[i] != o.m[i]) return false;
        return true;
    }
};

}  // namespace engine
