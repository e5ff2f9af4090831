#pragma once
// Rigidbody: puts its object under the physics world's control. The colliders of the object and
// of its children (down to the next Rigidbody) form the body's shape. Dynamic bodies write their
// pose back to the Transform after every physics step; kinematic bodies follow their Transform
// (or MovePosition/MoveRotation) and push dynamic bodies out of the way.
//
// The centre of mass is computed from the colliders (volume-weighted) until SetCenterOfMass sets
// it; the inertia is that of the colliders about their own centre, on the object's local axes (a centre
// of mass set by hand moves the point the body turns about, not its inertia).
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;

/// How AddForce and its relatives treat their vector.
enum class ForceMode {
    Force,          ///< N, spread over the step (scaled by dt and 1/mass)
    Acceleration,   ///< m/s², spread over the step, independent of the mass
    Impulse,        ///< N·s, changes the velocity at once by impulse/mass
    VelocityChange  ///< m/s, changes the velocity at once, independent of the mass
};

/// Whether the Transform shows the pose of the last step or a pose blended between the last two.
enum class RigidbodyInterpolation { None, Interpolate };

/// Axes a body may not move along or turn about (world axes), combined with |.
namespace RigidbodyConstraints {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t FreezePositionX = 1u << 1;
inline constexpr std::uint32_t FreezePositionY = 1u << 2;
inline constexpr std::uint32_t FreezePositionZ = 1u << 3;
inline constexpr std::uint32_t FreezeRotationX = 1u << 4;
inline constexpr std::uint32_t FreezeRotationY = 1u << 5;
inline constexpr std::uint32_t FreezeRotationZ = 1u << 6;
inline constexpr std::uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr std::uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr std::uint32_t FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

class Rigidbody : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    ~Rigidbody() override;

    // Settings, read by the world at every step (a change acts from the next step).
    float mass = 1.0f;                 ///< kg, ≥ 1e-4 (smaller values are raised)
    float drag = 0.0f;                 ///< Linear damping, 1/s, ≥ 0: velocity × 1/(1 + drag·dt) per step
    float angularDrag = 0.05f;         ///< Angular damping, 1/s, ≥ 0: spin × 1/(1 + angularDrag·dt) per step
    float maxAngularVelocity = 50.0f;  ///< Spin limit, rad/s, > 0
    bool useGravity = true;            ///< Pulled by the world's gravity
    bool isKinematic = false;          ///< Moved only by its Transform or MovePosition/MoveRotation
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;  ///< Pose shown between steps
    std::uint32_t constraints = RigidbodyConstraints::None;               ///< Frozen axes (RigidbodyConstraints)
    bool continuousCollision = true;  ///< Sweep fast motion against the world so thin ground is not passed

    // State.
    Vector3 velocity() const;  ///< Of the centre of mass, m/s, world
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  ///< rad/s, world axes
    void SetAngularVelocity(const Vector3& w);
    Vector3 position() const;  ///< Object origin in the physics world, m
    Quaternion rotation() const;
    /// Teleports the body (no velocity is derived from the jump).
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    /// Moves the body to the pose at the next step: a kinematic body gets the velocity of the move
    /// (and carries what stands on it); a dynamic body is teleported there.
    void MovePosition(const Vector3& p);
    void MoveRotation(const Quaternion& q);

    /// Centre of mass in the object's local frame, m.
    Vector3 centerOfMass() const;
    /// Fixes the centre of mass (local, m); the colliders no longer decide it.
    void SetCenterOfMass(const Vector3& localPoint);
    /// Lets the colliders decide the centre of mass again.
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;
    /// Principal moments of inertia on the object's local axes, kg·m².
    Vector3 inertiaTensor() const;

    // Forces. Force and Acceleration act during the next step only. A force wakes a sleeping
    // body; it does not keep an awake one from falling asleep where it rests.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& localForce, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    /// Velocity of a world point carried by the body, m/s.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    bool IsSleeping() const;
    void WakeUp();
    /// Puts a dynamic body to sleep now, at rest: it stays where it is until something moving
    /// touches it, a force pushes it or WakeUp is called (a body resting on the ground stays put
    /// without settling first). One not in a world yet falls asleep when it enters one; a
    /// kinematic body does not sleep.
    void Sleep();

    /// The colliders that make up the body's shape, in the order the world registered them.
    const std::vector<Collider*>& colliders() const { return colliders_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void WakeForForce();

    friend class PhysicsWorld;
    friend struct PhysicsAccess;
    friend class Collider;
    // Engine-internal state, owned by the physics world. What the world reads and writes at every
    // step and frame comes first, right after the settings, in as few cache lines as it fits.
    btRigidBody* body_ = nullptr;
    /// The Transform's worldVersion() right after the world last wrote it: while it stands, the
    /// Transform still shows the written pose (nobody moved it).
    std::uint64_t writtenVersion_ = 0;
    Vector3 com_;  ///< local centre of mass in use
    // Pose bookkeeping: what the Transform was given, and the last two physics poses.
    Vector3 writtenPosition_;
    Quaternion writtenRotation_;
    Vector3 currentPosition_;
    Quaternion currentRotation_;
    Vector3 previousPosition_;
    Quaternion previousRotation_;
    Vector3 syncedScale_ = Vector3::one();        ///< the Transform's world scale when the world last looked
    bool scaleMoved_ = false;                     ///< it changed then: the colliders check theirs
    Vector3 stepVelocity_, stepAngularVelocity_;  ///< at the start of the step, for impact speeds
    // What the world gave Bullet last, to notice changed settings.
    float builtMass_ = -1.0f, builtDrag_ = -1.0f, builtAngularDrag_ = -1.0f, builtStep_ = 0.0f;
    bool builtGravity_ = true, builtKinematic_ = false, builtCcd_ = false;
    bool hasMoveTarget_ = false, hasMoveRotation_ = false;
    std::uint32_t builtConstraints_ = ~0u;
    std::vector<Collider*> colliders_;
    // Colder.
    PhysicsWorld* world_ = nullptr;
    btCompoundShape* compound_ = nullptr;
    std::uint32_t serial_ = 0;
    bool comFixed_ = false;
    Vector3 inertiaPerKg_ = Vector3::one();  ///< principal moments for 1 kg, m²
    Vector3 movePosition_;
    Quaternion moveRotation_;
    // Before the world exists (or while disabled), velocities are kept here.
    Vector3 pendingVelocity_, pendingAngularVelocity_;
    bool reportedNonFinite_ = false;  ///< a non-finite input or state was logged once
    bool sleepPending_ = false;       ///< Sleep() was called before the body was in a world
    /// False (and one error logged per body) when v has a NaN or infinite component.
    bool CheckFinite(const Vector3& v, const char* operation);
    bool CheckFinite(const Quaternion& q, const char* operation);
};

}  // namespace engine
