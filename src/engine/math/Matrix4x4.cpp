/*
 * Builds and applies 4x4 transforms for column vectors: translation sits in the fourth column, and
 * in a product the right-hand matrix acts first. Translate, Rotate, Scale and TRS give affine
 * matrices, while Perspective also writes the bottom row, so its results need MultiplyPoint with
 * its divide by w. Inversion and determinant share one cofactor routine that works on the raw
 * array.
 */
#include "engine/math/Matrix4x4.h"

namespace engine {

Matrix4x4 Matrix4x4::Translate(const Vector3& t) {
    // Only the fourth column is written below, so this relies on a default matrix being identity.
    Matrix4x4 r;
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q0) {
    // The formulas below hold for unit quaternions; another length would distort the result.
    Quaternion q = Quaternion::Normalize(q0);
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    // For 90 degrees about z, z and w are about 0.7071, so zz and wz are 0.5: the first column
    // becomes (0, 1, 0) and the x axis turns onto y.
    r(0, 0) = 1.0f - 2.0f * (yy + zz);
    r(0, 1) = 2.0f * (xy - wz);
    r(0, 2) = 2.0f * (xz + wy);
    r(1, 0) = 2.0f * (xy + wz);
    r(1, 1) = 1.0f - 2.0f * (xx + zz);
    r(1, 2) = 2.0f * (yz - wx);
    r(2, 0) = 2.0f * (xz - wy);
    r(2, 1) = 2.0f * (yz + wx);
    r(2, 2) = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& s) {
    Matrix4x4 r;
    r(0, 0) = s.x;
    r(1, 1) = s.y;
    r(2, 2) = s.z;
    return r;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& t, const Quaternion& q, const Vector3& s) {
    Matrix4x4 r = Rotate(q);
    // Multiplying columns by the scale equals Rotate(q) * Scale(s) without a full product. Points
    // are therefore scaled first, then rotated, then moved; scaling rows instead would stretch
    // along the parent's axes.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= s.x;
        r(row, 1) *= s.y;
        r(row, 2) *= s.z;
    }
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    // The cotangent of half the vertical angle: 90 degrees gives 1, and a narrower view gives more
    // magnification.
    float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    // Starts from zero rather than identity because element (3, 3) must be 0 for w to be purely
    // -z.
    Matrix4x4 r = zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // Depth runs from -1 at z = -zNear to 1 at z = -zFar. With planes 1 and 3 the two terms are -2
    // and -3: z = -3 gives 6 - 3 = 3, and dividing by w = 3 gives 1. The planes must differ.
    r(2, 2) = (zFar + zNear) / (zNear - zFar);
    r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    // Puts -z into w, so points in front of a camera looking down -z get a positive w.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    // Each axis is scaled to a width of 2, then shifted to centre on 0. With left 0 and right 800,
    // x = 800 becomes 2 - 1 = 1 and x = 0 becomes -1. Opposite bounds must differ.
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& b) const {
    // The product is gathered in a separate matrix, so the operands stay readable throughout, even
    // when both are the same object.
    Matrix4x4 r = zero();
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += (*this)(row, k) * b(k, col);
            r(row, col) = s;
        }
    return r;
}

Vector4 Matrix4x4::operator*(const Vector4& v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    Vector4 r = *this * Vector4(p, 1.0f);
    // A w of 0 has no finite point; dividing by 1 instead returns the raw x, y and z.
    float w = r.w != 0.0f ? r.w : 1.0f;
    return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    const Matrix4x4& a = *this;
    // Skips the bottom row and the divide, which matches MultiplyPoint for affine matrices such as
    // those from TRS, but not for Perspective.
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    const Matrix4x4& a = *this;
    // Leaves out the fourth column, so directions ignore translation but still take on rotation
    // and scale.
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

namespace {
// Cofactor expansion of the 4x4 inverse (the classic unrolled form over column-major storage).
bool Invert(const float* m, float* inv, float* detOut) {
    // Fills inv with the adjugate, not yet divided by the determinant. inv must not overlap m,
    // since later entries still read the source.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // The first row of the adjugate times the first column of m gives the determinant, reusing
    // cofactors already computed.
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (detOut) *detOut = det;
    // Only an exact zero counts as singular; inv and the determinant are written either way.
    return det != 0.0f;
}
}  // namespace

float Matrix4x4::determinant() const {
    float inv[16], det = 0.0f;
    // The return value can be ignored because det is set for singular matrices too.
    Invert(m, inv, &det);
    return det;
}

Matrix4x4 Matrix4x4::inverse() const {
    Matrix4x4 r;
    float det = 0.0f;
    // A singular matrix yields the zero matrix instead of the undivided cofactors left in r.
    if (!Invert(m, r.m, &det)) return zero();
    // For a uniform scale of 2 the first cofactor is 4 and the determinant 8, giving 0.5.
    for (float& v : r.m) v /= det;
    return r;
}

}  // namespace engine
