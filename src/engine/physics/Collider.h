#pragma once
// Collider: the base of every collision shape component (box, sphere, capsule, mesh, height
// field). A collider on an object that has a Rigidbody on itself or on an ancestor moves with that
// body (it becomes one child of the body's compound shape); a collider without one is static and
// follows its Transform when something moves it. A trigger collider never pushes anything: it
// raises OnTriggerEnter once when another collider starts to overlap it, and ray casts pass
// through it. Size, centre, trigger flag, material and object scale may change at any time (the
// shape is rebuilt at the next step); a collider moved under another parent finds its new rigid
// body when it is disabled and enabled again.
#include <bit>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class GameObject;
class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    ~Collider() override;

    bool isTrigger = false;   ///< Overlap only: OnTriggerEnter, no contact forces, invisible to ray casts
    float friction = 0.6f;    ///< Coulomb friction, 0..10; a contact uses the product of both colliders'
    float bounciness = 0.0f;  ///< Restitution, 0..1; a contact uses the product of both colliders'
    Vector3 center;           ///< Shape offset in the object's local frame, m (before the object's scale)

    /// The rigid body this collider moves with (on its object or the nearest ancestor), or null.
    Rigidbody* attachedRigidbody() const { return attached_; }
    /// The collision layer (0..31) is the object's layer.
    int layer() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

    // What each collider kind provides. `scale` is the object's world scale.
    /// A new Bullet shape in the collider's own frame (the `center` offset is applied outside).
    /// `onMovingBody` is true when the shape becomes part of a rigid body.
    virtual btCollisionShape* CreateShape(const Vector3& scale, bool onMovingBody) = 0;
    /// Offset of the Bullet shape's origin from `center` in the collider's frame, m (a height
    /// field's Bullet origin lies in the middle of its grid).
    virtual Vector3 ShapeOrigin(const Vector3& /*scale*/) const { return Vector3::zero(); }
    /// Volume in m³, used to share the body's mass among its colliders.
    virtual float Volume(const Vector3& scale) const = 0;
    /// A cheap fingerprint of the shape parameters; a change rebuilds the shape at the next step.
    virtual std::uint64_t ShapeKey() const = 0;
    /// Whether this kind can be part of a moving body (a height field cannot).
    virtual bool CanMove() const { return true; }

    static std::uint64_t Mix(std::uint64_t key, float value) {
        // One multiply-and-fold round over the value's bits: a change of any parameter changes the
        // key (the world compares keys at every step, so this stays cheap).
        std::uint64_t h = (key ^ std::bit_cast<std::uint32_t>(value)) * 0x9e3779b97f4a7c15ull;
        return h ^ (h >> 29);
    }
    /// Rebuilds the Bullet shape now (a kind whose shape reads the collider's own data calls it
    /// after replacing that data).
    void RebuildNow();
    /// Leaves the physics world (a kind whose shape reads its own data calls it in its destructor).
    void LeaveWorld();

private:
    friend class PhysicsWorld;
    friend struct PhysicsAccess;
    friend class Rigidbody;
    // Engine-internal state, owned by the physics world. What the world checks at every step comes
    // first, right after the settings.
    /// What the shape was built from, compared bit for bit at each step (the world scale aside,
    /// kept below): ShapeKey(), centre, friction, bounciness and trigger flag.
    struct BuiltFrom {
        std::uint64_t shapeKey = 0;
        Vector3 center;
        float friction = 0.0f, bounciness = 0.0f;
        bool trigger = false;
    };
    BuiltFrom built_;
    /// Own object: the Transform's worldVersion() when its pose was last given to Bullet. Part of a
    /// body: the Transform's version() when its place in the body was taken.
    std::uint64_t syncedVersion_ = 0;
    Vector3 builtScale_;  ///< the world scale the shape was built at
    Rigidbody* attached_ = nullptr;
    btCollisionShape* shape_ = nullptr;    ///< this collider's shape (a child of the body's compound when attached)
    btCollisionObject* object_ = nullptr;  ///< own collision object when static or a trigger
    PhysicsWorld* world_ = nullptr;
    std::uint32_t serial_ = 0;  ///< registration order in the world, 1..; 0 = not registered
    int childIndex_ = -1;       ///< index in the attached body's compound
    Vector3 syncedPosition_;    ///< world pose last given to Bullet (own object)
    Quaternion syncedRotation_;
    Vector3 localPosition_;  ///< pose relative to the attached body's object
    Quaternion localRotation_;
};

}  // namespace engine
