#pragma once
// KzWheelCollider: the scene half of a wheel, placed where the wheel sits.
//
// It carries the wheel's dimensions and suspension settings, drives the platform's suspension
// wheel collider on the same object (which does travel, spring and damper forces and ground
// detection, and no tyre forces: the vehicle does those), refines the contact point with a ray
// cast, and places the visible suspension, brake caliper and wheel. Its origin lies at
// `suspensionAnchor` within the travel; `direction` (−up) is the suspension direction.
//
// The vehicle (KzVehicleBase) calls OnInitialize when it is enabled, OnFixedUpdate at the start
// of each physics step and OnUpdate after each frame's updates.

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/physics/WheelCollider.h"

namespace engine {
class Transform;
}

namespace vehicle {

/// Aligned to a cache line: a frame reads one line of it (the enabled flag and the spin), a step
/// two (the settings it hands to the suspension collider).
class alignas(64) KzWheelCollider : public engine::Component {
    // What every step and frame reads lies first, beside the component's own flags.
    engine::Transform* m_transform = nullptr;          ///< Own transform
    engine::WheelCollider* m_wheelCollider = nullptr;  ///< The suspension collider it drives
    float m_angularPosition = 0.0f;                    ///< Visual spin angle (rad)

public:
    float angularVelocity = 0.0f;  ///< Wheel spin for the visuals (rad/s); written by the vehicle each frame
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const engine::FieldTable& Fields() const override;
    float mass = 20.0f;                ///< Wheel mass (kg), ≥ 0.1
    float radius = 0.3f;               ///< Wheel radius (m), ≥ 0.01
    float suspensionDistance = 0.25f;  ///< Suspension travel (m), ≥ 0.01
    float suspensionAnchor = 0.5f;     ///< Where the origin lies within the travel, 0 (top) .. 1 (bottom)
    float springRate = 30000.0f;       ///< Suspension spring (N/m), ≥ 1
    float damperRate = 1500.0f;        ///< Suspension damper (N·s/m), ≥ 0
    engine::Vector3 center;            ///< Wheel centre offset in the local frame (m)
    engine::Transform* suspensionTransform = nullptr;  ///< Visual suspension part, placed at the wheel centre
    engine::Transform* caliperTransform = nullptr;     ///< Visual brake caliper: placed and steered, not spun
    engine::Transform* wheelTransform = nullptr;       ///< Visual wheel: placed, steered and spun
    float groundPenetration = 0.02f;  ///< How far the visible wheel is drawn sunk into the ground (m), ≥ 0

    void OnEnable() override;

    /// Called by the vehicle for each valid wheel when the vehicle is enabled.
    void OnInitialize();
    /// Called by the vehicle at the start of each physics step: pushes the settings into the
    /// suspension collider, so changed values act from this step.
    void OnFixedUpdate();
    /// Called by the vehicle after each frame's updates: turns the visual spin on by the frame's
    /// time and, with `placeVisuals` and its object active, places the visual parts.
    void OnUpdate(bool placeVisuals = true);
    /// Places the visual suspension, caliper and wheel: at the wheel centre with the suspension
    /// extended as far as the last physics step's suspension ray reached, steered and spun. The
    /// vehicle calls it on frames that are drawn; anyone reading the visual parts' poses on a
    /// frame that was not drawn (headless) can call it first.
    void PlaceVisuals();
    /// The suspension collider's ground hit; false in the air.
    bool GetGroundHit(engine::WheelHit& hit) const;
    /// The suspension collider's ray of the coming step, from `origin` along `direction` over the
    /// travel plus the radius (cast once per step and shared with the spring; the car's own
    /// colliders are passed through); on a hit replaces the record's point and normal and returns
    /// true, else leaves it unchanged.
    bool GetContactPoint(engine::WheelHit& hit) const;
    /// Height of a contact point above the tyre's lowest reach (m): 0 at full extension.
    float GetContactDepth(const engine::Vector3& contactPoint) const;

    /// Starts loading what a physics step (`forStep`) or a frame's OnUpdate reads of this wheel:
    /// the vehicle calls it for all its wheels before it works on the first, so that the loads
    /// overlap. Changes nothing.
    void Prefetch(bool forStep) const;

    /// The object's transform, as transform(), read from beside the settings a step reads anyway
    /// (the vehicle's step uses it for the wheel's pose).
    const engine::Transform& stepTransform() const { return m_transform ? *m_transform : transform(); }

    /// The suspension collider on this object, set up for the vehicle (added when missing).
    engine::WheelCollider* SetupWheelCollider();
    engine::WheelCollider* GetWheelCollider();
    void UpdateWheelColliderValues(engine::WheelCollider& wheelCol) const;
    /// Authoring aid: moves this component onto the wheel transform and takes the radius and
    /// the centre's sideways offset from the meshes under it (errors and warnings when it cannot).
    void AdjustToWheelMesh();

    float steerAngle() const;  ///< Steering angle of the suspension collider (degrees)
    void SetSteerAngle(float degrees);
    float angularPosition() const { return m_angularPosition; }  ///< Visual spin angle (rad), within ±2π
    /// Visual suspension extension (m): from the last physics step's suspension ray.
    float contactDepth() const;
    float compressionRatio() const { return contactDepth() / suspensionDistance; }
    float suspensionForceOffset() const;  ///< Force application distance of the suspension collider (m)
    void SetSuspensionForceOffset(float distance);
    engine::Vector3 origin() const;     ///< The suspension collider's centre point in world space
    engine::Vector3 direction() const;  ///< The suspension direction: minus the up axis

private:
    bool m_isCaliperChildOfSuspension = false;
    bool m_isWheelChildOfSuspension = false;
    bool m_isWheelChildOfCaliper = false;
    static constexpr float m_2PI = 6.2831855f;
};

}  // namespace vehicle
