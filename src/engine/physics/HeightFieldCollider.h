#pragma once
// HeightFieldCollider: static terrain from a regular grid of heights. Sample (i, j) lies at local
// (i × spacingX, height, j × spacingZ), so the grid starts at the object's origin and extends
// along +x and +z. It cannot be part of a moving rigid body.
#include <vector>

#include "engine/physics/Collider.h"

namespace engine {

class HeightFieldCollider : public Collider {
public:
    ~HeightFieldCollider() override;

    /// Replaces the grid: countX × countZ heights in metres, row by row (index = j × countX + i),
    /// spacings in metres. A grid smaller than 2 × 2, a size mismatch, a spacing ≤ 0 or a
    /// non-finite height is refused with an error and leaves the collider empty.
    bool SetHeights(int countX, int countZ, float spacingX, float spacingZ, std::vector<float> heights);

    int countX() const { return countX_; }
    int countZ() const { return countZ_; }
    float spacingX() const { return spacingX_; }
    float spacingZ() const { return spacingZ_; }
    /// Height of sample (i, j), m; 0 outside the grid.
    float GetHeight(int i, int j) const;
    /// Height of the surface at local (x, z), interpolated on the grid's triangles; 0 outside.
    float SampleHeight(float x, float z) const;

protected:
    btCollisionShape* CreateShape(const Vector3& scale, bool onMovingBody) override;
    Vector3 ShapeOrigin(const Vector3& scale) const override;
    float Volume(const Vector3& scale) const override;
    std::uint64_t ShapeKey() const override;
    bool CanMove() const override { return false; }

private:
    int countX_ = 0, countZ_ = 0;
    float spacingX_ = 1.0f, spacingZ_ = 1.0f;
    float minHeight_ = 0.0f, maxHeight_ = 0.0f;
    std::vector<float> heights_;
    std::uint32_t revision_ = 0;
};

}  // namespace engine
