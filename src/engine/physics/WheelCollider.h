#pragma once
// WheelCollider: raycast suspension for a wheel of a rigid body. It sits on a child object of
// the body; `center` (local) is the wheel centre at the top of the suspension travel. Each
// physics step it casts a ray from there along the object's −up for suspensionDistance + radius,
// hitting colliders on every layer except those of its own rigid body and triggers, and applies
// the spring and damper force to the body (and the opposite force to a dynamic body it stands on):
//
//   compression x = suspensionDistance − (hit distance − radius), clamped to 0..suspensionDistance
//   F = max(0, spring × (x − targetPosition × suspensionDistance) + damper × dx/dt)
//
// along the object's up axis, at the force application point: the base of the fully extended
// wheel moved up by forceAppPointDistance. It makes no tyre force: the vehicle code reads
// GetGroundHit and does the tyres. The motor, brake, friction and sub-step settings are kept only
// so that vehicle code can write them.
//
// One ray per wheel per step: vehicle code that wants the contact at the present pose before the
// step (CastGroundRay, from a FixedUpdate) gets the very ray the step's suspension then uses, as
// long as neither the wheel nor anything the ray could meet moved in between; the wheel visuals
// read the step's ray back (GetStepRayDistance) instead of casting their own.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/WheelHit.h"


namespace engine {

class PhysicsWorld;
class Rigidbody;

/// Suspension spring: stiffness, damping and rest position.
struct JointSpring {
    float spring = 35000.0f;      ///< Stiffness, N/m, ≥ 0
    float damper = 4500.0f;       ///< Damping, N·s/m, ≥ 0
    float targetPosition = 0.0f;  ///< Rest compression as a share of suspensionDistance, 0..1 (0 = full extension)
};

/// Tyre friction curve of the platform wheel (stored only; the wheel makes no tyre force).
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;    ///< Slip at the curve's peak
    float extremumValue = 1.0f;   ///< Force factor at the peak
    float asymptoteSlip = 0.8f;   ///< Slip where the curve flattens
    float asymptoteValue = 0.5f;  ///< Force factor there
    float stiffness = 1.0f;       ///< Multiplier of the curve, 0 = no friction
};

/// Aligned to a cache line: a step reads the first six lines of the wheel and no others.
class alignas(64) WheelCollider : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    ~WheelCollider() override;

    Vector3 center;                      ///< Wheel centre at the top of the travel, local, m
    float radius = 0.5f;                 ///< m, > 0
    float suspensionDistance = 0.3f;     ///< Travel, m, ≥ 0
    JointSpring suspensionSpring;        ///< Spring and damper
    float forceAppPointDistance = 0.0f;  ///< Height of the force point above the extended wheel's base, m
    float steerAngle = 0.0f;             ///< Degrees about the object's up axis, positive turns right
    float mass = 20.0f;                  ///< kg; stored for the vehicle code, it does nothing here

    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold, int stepsAboveThreshold);
    float substepSpeedThreshold() const { return substepSpeedThreshold_; }
    int substepsBelowThreshold() const { return substepsBelow_; }
    int substepsAboveThreshold() const { return substepsAbove_; }

    /// The ground contact of the last physics step; false (and `hit` unchanged) in the air.
    /// forwardDir and sidewaysDir use the current steerAngle and pose of the wheel.
    bool GetGroundHit(WheelHit& hit) const;
    bool isGrounded() const { return grounded_; }
    /// Suspension compression of the last step, m, 0..suspensionDistance.
    float compression() const { return compression_; }
    /// The rigid body the wheel pushes (on its object or the nearest ancestor), or null.
    Rigidbody* attachedRigidbody() const;

    /// The suspension ray of the coming physics step, cast now from the wheel's present pose (or
    /// taken from an earlier call of this step when the pose is the same). The step's suspension
    /// uses this ray instead of casting again unless the wheel, its settings or something the
    /// ray could meet changed before it. False when the ray meets nothing, or the wheel has no
    /// rigid body in a world.
    bool CastGroundRay(RaycastHit& hit);
    /// Distance from the top of the travel to the ground along the last step's suspension ray;
    /// false when that ray met nothing (or no step ran since the wheel was placed).
    bool GetStepRayDistance(float& distance) const;
    /// Starts loading the part of the wheel a step reads (see engine/core/Prefetch.h).
    void Prefetch() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsAccess;
    /// One physics step of the suspension: ray, compression, force on the bodies (the world calls
    /// it after every FixedUpdate, before Bullet steps).
    void Simulate(float dt);
    /// Simulate for every wheel of the world, in order; the wheels a few places ahead are loaded
    /// meanwhile (a thousand cars' wheels lie far apart in memory).
    static void SimulateAll(const std::vector<WheelCollider*>& wheels, float dt);

    /// A suspension ray: where it starts, where it points, how long it is, and what it met.
    struct GroundRay {
        Vector3 origin, direction;
        float length = 0.0f;
        bool hit = false;
        std::uint64_t epoch = 0;  ///< The world's ray epoch when cast (0: none)
        RaycastHit result;
    };
    /// The ray from the present pose and settings (not cast); the origin and direction are
    /// worked out again only when the wheel's world pose or centre changed.
    GroundRay RayFromPose();
    const Transform& OwnTransform() const {
        if (ownTransform_) return *ownTransform_;
        return transform();
    }

    /// What the wheel visuals need of the ray the last step used.
    struct StepRay {
        bool hit = false;
        float distance = 0.0f;  ///< From the top of the travel to the ground, m
    };

    // The state of the step, right after the settings it reads: a step touches these cache
    // lines and no others of the wheel.
    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;
    /// The object's transform, kept here from OnEnable: a step then needs no line of the
    /// component's header.
    const Transform* ownTransform_ = nullptr;
    // Result of the last step.
    bool grounded_ = false;
    bool hasPreviousCompression_ = false;
    StepRay stepRay_;  ///< The ray the last step used
    float compression_ = 0.0f;
    float force_ = 0.0f;
    Vector3 hitPoint_, hitNormal_ = Vector3::up();
    Collider* hitCollider_ = nullptr;
    std::uint64_t poseVersion_ = 0;      ///< The transform's worldVersion() behind poseOrigin_ and poseDirection_
    std::uint64_t poseChanges_ = ~0ull;  ///< Transform::changeCount() when the pose was last checked
    Vector3 poseCenter_, poseOrigin_, poseDirection_;
    GroundRay probe_;  ///< Cast ahead of the step by CastGroundRay
    std::uint32_t serial_ = 0;
    float substepSpeedThreshold_ = 1000.0f;
    int substepsBelow_ = 1, substepsAbove_ = 1;

public:
    // Stored for the vehicle code; they do nothing here.
    float wheelDampingRate = 0.25f;  ///< N·m·s/rad
    float motorTorque = 0.0f;        ///< N·m
    float brakeTorque = 0.0f;        ///< N·m
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;
};

}  // namespace engine
