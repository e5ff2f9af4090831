#pragma once
// Position, rotation and scale of a GameObject, relative to its parent; the tree of objects.
// Every GameObject has exactly one Transform (its first component).

#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <string_view>
#include <vector>

namespace engine {

enum class Space { World, Self };

/// Rectangle layout data of UI objects (interpreted by engine/ui): anchors and pivot in 0..1 of
/// the parent rectangle, anchored position and size delta in reference pixels.
struct RectData {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};
};

/// Aligned to a cache line: the pose data (parent link, versions, local and kept world pose)
/// then fills exactly the two lines after the first, whatever the allocator hands out.
class alignas(64) Transform final : public Component {
public:
    Transform();
    ~Transform() override;

    // --- local pose ---
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& deg) { SetLocalRotation(Quaternion::Euler(deg)); }

    // --- world pose ---
    // The world position, rotation and scale are kept once worked out, until this transform or
    // one of its ancestors changes. A change marks only the transform itself; a read checks the
    // chain of parents (each keeps the world version of its parent it was worked out from), so
    // moving a car costs the same whatever hangs below it. TransformPoint and
    // InverseTransformPoint go through the kept pose too, unless an ancestor's uneven scale
    // makes it a shear (then through every local frame).
    Vector3 position() const {
        CurrentWorld();
        return worldPosition_;
    }
    void SetPosition(const Vector3& p);
    Quaternion rotation() const {
        CurrentWorld();
        return worldRotation_;
    }
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(const Vector3& deg) { SetRotation(Quaternion::Euler(deg)); }
    /// Scale in world space, ignoring rotation-induced skew.
    Vector3 lossyScale() const {
        CurrentWorld();
        return worldScale_;
    }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    /// Rotates so that forward points along dir (up kept as world up).
    void SetForward(const Vector3& dir) { SetRotation(Quaternion::LookRotation(dir, Vector3::up())); }

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    /// Rotation only (no scale).
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    /// Rotation and scale (no translation).
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    /// Rotates by Euler angles (degrees), about local axes (Self) or world axes (World).
    void Rotate(const Vector3& eulerDeg, Space space = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    // --- hierarchy ---
    Transform* parent() const { return parent_; }
    /// Re-parents (null = root). worldPositionStays keeps the world pose; otherwise the local pose
    /// is kept. Parenting to a descendant of itself is refused with an error.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform& root();
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Null when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Finds a descendant by path of names "A/B/C" relative to this transform; inactive children
    /// included. Null when no such child exists.
    Transform* Find(std::string_view path) const;
    /// True when this is parent or any ancestor (or this transform itself).
    bool IsChildOf(const Transform& parent) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    // --- UI rectangle data ---
    RectData& rect() {
        hasRect_ = true;
        return rect_;
    }
    const RectData& rect() const { return rect_; }
    /// True once rect() has been used for writing (the object is a UI element).
    bool hasRect() const { return hasRect_; }

    /// position, rotation (Euler degrees), scale (local); anchorMin, anchorMax, pivot,
    /// anchoredPosition, sizeDelta and rect (all five) of the rectangle data.
    const FieldTable& Fields() const override;

    /// Incremented whenever this transform's local pose or parent changes.
    std::uint32_t version() const { return version_; }
    /// Counts the changes of every transform's local pose or parent: while it stands still, no
    /// world pose anywhere has changed (a cheap check before walking a chain of parents).
    static std::uint64_t changeCount() { return s_changes; }
    /// Changes whenever the world pose may have changed: this transform's local pose or parent,
    /// or those of any ancestor. Equal values mean the same world pose.
    std::uint64_t worldVersion() const { return CurrentWorld(); }

private:
    friend class GameObject;
    friend class Engine;
    void Touch() {
        ++version_;
        worldStale_ = true;
        ++s_changes;
    }
    inline static std::uint64_t s_changes = 0;
    /// Brings the kept world pose up to date (parents first) and returns its version.
    std::uint64_t CurrentWorld() const {
        if (!parent_) {
            if (worldStale_) UpdateWorld(0);
            return worldVersion_;
        }
        const std::uint64_t parentVersion = parent_->CurrentWorld();
        if (worldStale_ || parentVersion != parentWorldVersion_) UpdateWorld(parentVersion);
        return worldVersion_;
    }
    void UpdateWorld(std::uint64_t parentVersion) const;
    /// TransformPoint and InverseTransformPoint once the kept world pose is current.
    Vector3 PointThroughWorld(const Vector3& p) const;
    Vector3 PointFromWorld(const Vector3& p) const;

    // What every pose read and write touches comes first, in as few cache lines as it fits:
    // the parent link and versions, the local pose and the kept world pose.
    Transform* parent_ = nullptr;
    mutable std::uint64_t worldVersion_ = 0;
    mutable std::uint64_t parentWorldVersion_ = 0;  ///< The parent's worldVersion_ behind the kept pose
    std::uint32_t version_ = 0;
    mutable bool worldStale_ = true;
    /// The kept world position, rotation and scale give this transform's whole matrix: no
    /// ancestor has an uneven scale (which, turned, would shear what hangs below it). Points then
    /// go through the kept pose in one step instead of through every local frame up the chain.
    mutable bool composes_ = true;
    bool hasRect_ = false;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1.0f, 1.0f, 1.0f};
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Vector3 worldScale_{1.0f, 1.0f, 1.0f};
    // Colder: the tree below and the UI rectangle.
    std::vector<Transform*> children_;
    RectData rect_;
};

}  // namespace engine
