/*
 * Keeps the local pose of each object and works out the world pose only when it is read. Setters
 * store a local value and call Touch, which marks this transform alone. A read goes through
 * CurrentWorld, which brings the ancestors up to date first and calls UpdateWorld where a pose is
 * stale or the parent's version has moved on. World setters convert into the parent's frame and
 * store the local result. The tree functions edit the parent and child links together; the
 * counters behind the versions have no lock.
 */
#include "engine/core/Transform.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

namespace {
// An axis with scale 0 gives 0 instead of infinity or NaN: (4, 6, 5) by (2, 3, 0) is (2, 2, 0).
Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
    auto d = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

// The pose data (parent link to the kept world scale, 112 bytes) fills the second and third cache
// lines of a transform only while the component base stays within 80 bytes: add a field to
// Component only in place of another, or move the pose data.
static_assert(sizeof(Component) <= 80, "the component base outgrew 80 bytes (see above)");
static_assert(sizeof(Transform) == 256, "a transform is four cache lines");

Transform::Transform() = default;
Transform::~Transform() = default;

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalized so that many small turns, each multiplied onto the last, do not drift away from
    // unit length.
    localRotation_ = q.normalized();
    Touch();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
}

namespace {
// The first version handed out is 1, so 0 can stand for "no parent" in UpdateWorld.
std::uint64_t g_worldVersions = 0;  // world versions are unique across all transforms
}

void Transform::UpdateWorld(std::uint64_t parentVersion) const {
    if (parent_) {
        // The parent is up to date (CurrentWorld goes parents first).
        const Transform& p = *parent_;
        worldPosition_ = p.PointThroughWorld(localPosition_);
        worldRotation_ = p.worldRotation_ * localRotation_;
        worldScale_ = Vector3::Scale(p.worldScale_, localScale_);
        // Only the scales above count, not this transform's own. A parent scaled (2, 1, 1) under a
        // root of even scale still composes itself, but its children and everything below them do
        // not.
        composes_ = p.composes_ && p.worldScale_.x == p.worldScale_.y && p.worldScale_.y == p.worldScale_.z;
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        composes_ = true;
    }
    // Children notice the new number on their next read, because it differs from their
    // parentWorldVersion_; nothing has to walk down the tree.
    worldVersion_ = ++g_worldVersions;
    parentWorldVersion_ = parentVersion;
    worldStale_ = false;
}

// Needs the whole chain to be current. The recursion stops at the first ancestor that composes, at
// the latest the root.
Vector3 Transform::PointThroughWorld(const Vector3& p) const {
    if (composes_) return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, p);
    // Sheared: through this frame, then the parent's (a transform that does not compose has one).
    return parent_->PointThroughWorld(localPosition_ + localRotation_ * Vector3::Scale(localScale_, p));
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent times local, so the parent is undone from the left: 120 degrees
    // about y under a parent at 90 gives 30.
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    Touch();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // Both calls depend only on the parent's pose, so neither disturbs the other.
    SetPosition(p);
    SetRotation(q);
}

// Multiplied afresh from the root down at each call, so unlike lossyScale it includes shear.
Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    CurrentWorld();
    return PointThroughWorld(p);
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    CurrentWorld();
    return PointFromWorld(p);
}

Vector3 Transform::PointFromWorld(const Vector3& p) const {
    // Undoes the pose in reverse order: with position (1, 0, 0), no rotation and scale 2, the
    // point (5, 0, 0) becomes 4, then 2 on x.
    if (composes_) return SafeDivide(Quaternion::Inverse(worldRotation_) * (p - worldPosition_), worldScale_);
    const Vector3 inParent = parent_->PointFromWorld(p);
    return SafeDivide(Quaternion::Inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vector3 Transform::TransformVector(const Vector3& v) const {
    Vector3 inParent = localRotation_ * Vector3::Scale(localScale_, v);
    return parent_ ? parent_->TransformVector(inParent) : inParent;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    Vector3 inParent = parent_ ? parent_->InverseTransformVector(v) : v;
    return SafeDivide(Quaternion::Inverse(localRotation_) * inParent, localScale_);
}

void Transform::Translate(const Vector3& delta, Space space) {
    // TransformDirection leaves scale out, so a Self delta of length 1 moves one world unit
    // whatever the scale.
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulerDeg, Space space) {
    Quaternion r = Quaternion::Euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    Quaternion r = Quaternion::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion r = Quaternion::AngleAxis(degrees, axis);
    // The offset from the point is turned, then the object by the same angle: (0, 0, 2) turned 180
    // degrees about y around the origin lands at (0, 0, -2).
    SetPosition(point + r * (position() - point));
    SetRotation(r * rotation());
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    Vector3 dir = worldTarget - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A loop in the parent links would make CurrentWorld and root run forever. IsChildOf also
    // answers true for the transform itself, so that case is refused too.
    if (newParent && newParent->IsChildOf(*this)) {
        Debug::LogError("SetParent: cannot make '{}' a child of its own descendant '{}'", gameObject().name(),
                        newParent->gameObject().name());
        return;
    }
    // Read before the links change, while the old parent still defines the world pose.
    Vector3 pos = position();
    Quaternion rot = rotation();
    Vector3 scale = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        // A world scale of 2 under a parent of 4 becomes 0.5 locally.
        localScale_ = parent_ ? SafeDivide(scale, parent_->lossyScale()) : scale;
    }
    // Needed because localScale_ was written directly, and because without worldPositionStays
    // nothing has yet marked the pose stale.
    Touch();
    GameObject& g = gameObject();
    if (parent_) {
        int handle = parent_->gameObject().sceneHandle_;
        // The subtree moves to the parent's scene.
        std::vector<Transform*> stack{this};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject().sceneHandle_ = handle;
            for (Transform* c : t->children_) stack.push_back(c);
        }
    }
    g.UpdateActiveInHierarchy(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Empty parts are skipped, so "A//B" means "A/B", and an empty path returns this
        // transform. The first living child of a name is taken without going back to try a
        // namesake.
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject().isAlive() && c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& p) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &p) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // Roots: position among the roots of the world, in creation order.
        int i = 0;
        for (GameObject* g : GameObject::AllObjects(true)) {
            if (g->transform().parent_) continue;
            if (&g->transform() == this) return i;
            ++i;
        }
        return 0;
    }
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // The index counts the list without this child: moving A to 2 in A, B, C inserts at the end of
    // B, C.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
    parent_->Touch();
}

void Transform::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->childCount());
}

void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

}  // namespace engine
