/*
 * Keeps a grid of terrain heights, answers height queries from it and builds the Bullet shape that
 * collides with it. SetHeights checks and stores the samples, raises revision_ and asks for a
 * rebuild, in which CreateShape and ShapeOrigin turn the grid into a placed shape. The shape reads
 * heights_ in place.
 */
#include "engine/physics/HeightFieldCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/TerrainShape.h"

namespace engine {

HeightFieldCollider::~HeightFieldCollider() {
    LeaveWorld();  // while the heights the shape reads still exist
}

bool HeightFieldCollider::SetHeights(int countX, int countZ, float spacingX, float spacingZ,
                                     std::vector<float> heights) {
    // A refused grid replaces the old one too: with the counts at zero CreateShape returns null,
    // and both height queries return 0.
    auto refuse = [&](const char* why) {
        Debug::LogError("HeightFieldCollider on \"{}\": {}; the height field is left empty", name(), why);
        countX_ = countZ_ = 0;
        heights_.clear();
        ++revision_;
        RebuildNow();
        return false;
    };
    if (countX < 2 || countZ < 2) return refuse("the grid needs at least 2 x 2 samples");
    if (heights.size() != static_cast<std::size_t>(countX) * static_cast<std::size_t>(countZ))
        return refuse("the number of heights is not countX x countZ");
    // The negated comparisons also refuse NaN, which fails every ordered comparison.
    if (!(spacingX > 0.0f) || !(spacingZ > 0.0f) || !std::isfinite(spacingX) || !std::isfinite(spacingZ))
        return refuse("the spacing must be a positive number of metres");
    if (!std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); }))
        return refuse("a height is not a finite number");
    countX_ = countX;
    countZ_ = countZ;
    spacingX_ = spacingX;
    spacingZ_ = spacingZ;
    heights_ = std::move(heights);
    const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    minHeight_ = *lo;
    maxHeight_ = *hi;
    ++revision_;
    RebuildNow();
    return true;
}

float HeightFieldCollider::GetHeight(int i, int j) const {
    if (i < 0 || j < 0 || i >= countX_ || j >= countZ_) return 0.0f;
    return heights_[static_cast<std::size_t>(j) * static_cast<std::size_t>(countX_) + static_cast<std::size_t>(i)];
}

float HeightFieldCollider::SampleHeight(float x, float z) const {
    if (countX_ < 2) return 0.0f;
    const float u = x / spacingX_, v = z / spacingZ_;
    if (!(u >= 0.0f) || !(v >= 0.0f) || u > static_cast<float>(countX_ - 1) || v > static_cast<float>(countZ_ - 1))
        return 0.0f;
    // On the far edge the cell index is held one back: with 5 samples and u = 4, i becomes 3 and
    // fu 1, so i + 1 stays in the grid.
    const int i = std::min(static_cast<int>(u), countX_ - 2);
    const int j = std::min(static_cast<int>(v), countZ_ - 2);
    const float fu = u - static_cast<float>(i), fv = v - static_cast<float>(j);
    const float h00 = GetHeight(i, j), h10 = GetHeight(i + 1, j), h01 = GetHeight(i, j + 1),
                h11 = GetHeight(i + 1, j + 1);
    // Each cell is split along its diagonal from (i+1, j) to (i, j+1), as the collision shape is.
    if (fu + fv <= 1.0f) return h00 + fu * (h10 - h00) + fv * (h01 - h00);
    // The far triangle is measured back from h11: with h11 = 4, h01 = 2, h10 = 3, fu = 0.75 and fv
    // = 0.5 the height is 4 - 0.5 - 0.5 = 3.
    return h11 + (1.0f - fu) * (h01 - h11) + (1.0f - fv) * (h10 - h11);
}

btCollisionShape* HeightFieldCollider::CreateShape(const Vector3& scale, bool /*onMovingBody*/) {
    if (countX_ < 2 || countZ_ < 2) return nullptr;
    auto* shape = new TerrainShape(countX_, countZ_, heights_.data(), minHeight_, maxHeight_);
    // TerrainShape is given no spacing of its own, so the spacing goes in with the scale.
    shape->setLocalScaling(
        btVector3(spacingX_ * std::fabs(scale.x), std::fabs(scale.y), spacingZ_ * std::fabs(scale.z)));
    shape->buildAccelerator();
    return shape;
}

// Five samples 2 m apart at scale 1 give 0.5 * 4 * 2 = 4 m, the middle of the 8 m span.
Vector3 HeightFieldCollider::ShapeOrigin(const Vector3& scale) const {
    // Bullet centres the grid on its bounds; move it so that sample (0, 0) sits at the origin.
    return {0.5f * static_cast<float>(countX_ - 1) * spacingX_ * std::fabs(scale.x),
            0.5f * (minHeight_ + maxHeight_) * std::fabs(scale.y),
            0.5f * static_cast<float>(countZ_ - 1) * spacingZ_ * std::fabs(scale.z)};
}

float HeightFieldCollider::Volume(const Vector3& /*scale*/) const { return 0.0f; }

// revision_ stands for the samples, so new heights change the key without the grid being compared.
std::uint64_t HeightFieldCollider::ShapeKey() const { return Mix(5, static_cast<float>(revision_)); }

}  // namespace engine
