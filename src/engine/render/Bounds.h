#pragma once
// Axis-aligned box: centre and extents (half size). Renderers report their world bounds with it.

#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Bounds {
    Vector3 center;   ///< Middle of the box (world or local units, m)
    Vector3 extents;  ///< Half the size along each axis (m), never negative

    constexpr Bounds() = default;
    constexpr Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    void SetMinMax(const Vector3& lo, const Vector3& hi) {
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    /// Grows the box to hold p.
    void Encapsulate(const Vector3& p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) { SetMinMax(Vector3::Min(min(), b.min()), Vector3::Max(max(), b.max())); }
    constexpr bool Contains(const Vector3& p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y && p.z >= center.z - extents.z && p.z <= center.z + extents.z;
    }
    /// The box that holds this one after an affine transform (the eight corners, moved).
    Bounds Transformed(const Matrix4x4& m) const {
        Vector3 c = m.MultiplyPoint3x4(center);
        // |M| * extents: each world extent is the sum of the absolute column contributions.
        Vector3 e{Mathf::Abs(m(0, 0)) * extents.x + Mathf::Abs(m(0, 1)) * extents.y + Mathf::Abs(m(0, 2)) * extents.z,
                  Mathf::Abs(m(1, 0)) * extents.x + Mathf::Abs(m(1, 1)) * extents.y + Mathf::Abs(m(1, 2)) * extents.z,
                  Mathf::Abs(m(2, 0)) * extents.x + Mathf::Abs(m(2, 1)) * extents.y + Mathf::Abs(m(2, 2)) * extents.z};
        Bounds r;
        r.center = c;
        r.extents = e;
        return r;
    }
};

}  // namespace engine
