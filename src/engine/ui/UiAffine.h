#pragma once
// A 2-D affine map used by the UI layout: from an element's rectangle space (origin at its pivot,
// y up, canvas units) to screen pixels (origin bottom-left, y up).

#include "engine/math/Vector2.h"

#include <cmath>

namespace engine {

struct UiAffine {
    // | a c tx |
    // | b d ty |
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static UiAffine Translate(Vector2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static UiAffine Scale(Vector2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    /// Counter-clockwise on a y-up screen for a positive angle (degrees), as a rotation about +z.
    static UiAffine Rotate(float degrees) {
        const float r = degrees * 0.017453292519943295f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, sn, -sn, cs, 0, 0};
    }

    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Applies the linear part only (directions, sizes).
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }

    UiAffine operator*(const UiAffine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    float Determinant() const { return a * d - b * c; }
    /// False when the map collapses the plane (a zero scale); then `out` is left as it is.
    bool Invert(UiAffine& out) const {
        const float det = Determinant();
        if (std::fabs(det) < 1e-12f) return false;
        const float inv = 1.0f / det;
        out = {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
        return true;
    }
};

}  // namespace engine
