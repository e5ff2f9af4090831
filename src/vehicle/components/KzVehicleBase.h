#pragma once
// KzVehicleBase: the scene component that turns a rigid body into a car.
//
// The platform's suspension wheel colliders do suspension travel, spring and damper forces and
// ground detection; this component does the tyres. Each physics step (FixedUpdate) it reads every
// wheel's ground contact, works out the wheel's load and its velocity over the ground, integrates
// the drivetrain with its KzSolver, and applies the tyre forces to the rigid body. After each
// frame's updates (LateUpdate) it steers and places the visible wheels.
//
// A concrete vehicle derives from it and fills in the wheels and the drivetrain through six
// overridable operations (OnInitialize, DoSteer, DoExternalSuspensionForce, DoUpdateComponents,
// DoUpdateData, OnUpdate). An invalid wheel set-up disables the component with an error; a
// drivetrain that fails its connection check leaves the car on free wheels with a warning.
//
// Units: SI; wheel spin in rad/s; steering angles in degrees. Contact-frame vectors: x sideways,
// y forward.

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/WheelCollider.h"
#include "vehicle/sim/KzBlockArena.h"
#include "vehicle/sim/KzDataBus.h"
#include "vehicle/sim/KzSolver.h"
#include "vehicle/sim/KzWheel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class Collider;
class Rigidbody;
class Transform;
}  // namespace engine

namespace vehicle {

class KzWheelCollider;

class KzVehicleBase : public engine::Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const engine::FieldTable& Fields() const override;
    /// Bookkeeping of one wheel, one per wheel block, in wheel order.
    struct WheelState {
        // What each frame reads and writes first, in one cache line.
        KzWheelCollider* wheelCol = nullptr;      ///< The wheel's collider component; set by the derived vehicle
        float steerAngle = 0.0f;                  ///< Steering angle to apply (degrees); written by steering
        float angularVelocity = 0.0f;             ///< Wheel spin after the step (rad/s)
        float externalUpForce = 0.0f;             ///< Extra downward force requested for this wheel (N)
        float externalUpForceFactor = 0.0f;       ///< Cap of that force as a multiple of the suspension force
        bool grounded = false;                    ///< The wheel touches the ground this step
        engine::WheelHit hit;                     ///< Ground contact of the suspension collider
        float contactDepth = 0.0f;                ///< Contact height above the tyre's lowest reach (m)
        float suspensionCompression = 0.0f;       ///< contactDepth / suspensionDistance
        float downForce = 0.0f;                   ///< Load on the tyre (N)
        engine::Vector3 externalSuspensionForce;  ///< The extra downward force as a world vector (N)
        float externalDownForce = 0.0f;           ///< Its magnitude (N)
        engine::Vector3 wheelVelocity;            ///< Velocity of the contact point along the ground (m/s)
        engine::Vector3 surfaceForce;             ///< Force along the ground holding the car on a slope (N)
        engine::Vector2 localWheelVelocity;       ///< wheelVelocity in the contact frame (m/s)
        engine::Vector2 localSurfaceForce;        ///< surfaceForce in the contact frame, after fading (N)
        engine::Vector2 externalTireForce;        ///< Force that would stop the contact point sliding (N)
        engine::Vector2 tireForce;                ///< Tyre force of the step (N)
        float reactionTorque = 0.0f;              ///< Wheel reaction torque of the step (N·m)
        engine::Vector2 lastTireForce;            ///< Tyre force applied in the previous step (N)
        float driveTorque = 0.0f;                 ///< Drive torque that reached the wheel (N·m)
        float brakeTorque = 0.0f;                 ///< Brake torque at the wheel (N·m)
        engine::Vector2 holdOffset;  ///< How far the contact point moved since it came to rest (m), see staticHold
    };

    KzVehicleBase();
    ~KzVehicleBase() override;

    // --- Settings ---
    bool tireSideDeflection = false;            ///< Smooth the sideways tyre force over time
    float tireSideDeflectionRate = 10.0f;       ///< Rate of that smoothing (1/s), ≥ 0
    int32_t integrationSteps = 1;               ///< Euler sub-steps per physics step, ≥ 1
    bool integrationUseRK4 = false;             ///< One Runge–Kutta step instead of Euler sub-steps
    engine::Transform* centerOfMass = nullptr;  ///< If set, the rigid body's centre of mass is put here
    bool accurateContactPoints = true;          ///< Refine each moving wheel's contact by a ray cast
    bool accurateSuspensionForces = true;       ///< Apply the suspension force at the contact depth
    /// Anchor contact points that have come to rest, so that braked wheels hold the car on a
    /// slope instead of letting it creep (off: the force that stops the contact point only
    /// damps its velocity, and a car whose unbraked wheels cannot take their share of the slope
    /// creeps downhill at a steady speed).
    bool staticHold = true;
    float staticHoldTime = 0.5f;  ///< Time in which a held contact point is pulled back to its anchor (s), > 0

    KzDataBus data;                          ///< The vehicle's data bus
    engine::Rigidbody* rigidbody = nullptr;  ///< The rigid body on the same object; found when enabled

    int32_t wheelCount() const { return static_cast<int32_t>(m_wheels.size()); }
    const std::vector<std::unique_ptr<KzWheel>>& wheels() const { return m_wheels; }
    std::vector<WheelState>& wheelsState() { return m_wheelsState; }
    const std::vector<WheelState>& wheelsState() const { return m_wheelsState; }
    const KzSolver& solver() const { return m_solver; }
    /// Where the drivetrain was made (see KzBlockArena).
    const KzBlockArena& blockArena() const { return m_blockArena; }
    /// Reference gravity of the load calculations (m/s²), independent of the world's gravity.
    float gravityRef() const { return m_gravityRef; }

    void OnEnable() override;
    void FixedUpdate() override;
    /// Loads every wheel's collider component ahead of the step (see Component).
    void PrefetchFixedUpdate() const override;
    void LateUpdate() override;

    // --- What the car is doing, for the HUD, tests and scripts (also named fields, read-only) ---
    /// Forward speed of the body (m/s; negative when rolling backwards); field "speed".
    float ForwardSpeed() const;
    /// Engine speed the drivetrain published (rpm); field "rpm".
    float EngineRpm() const;
    /// Gear the gearbox published: 0 neutral, n forward gear n, −1 reverse; field "gear".
    int32_t Gear() const;
    /// Wheels touching the ground this step; field "groundedWheels". Field "grounded": all of them.
    int32_t GroundedWheels() const;

    /// The collider's centre point, from the collider's local frame to the world and then into the
    /// vehicle's local frame.
    engine::Vector3 GetWheelLocalPosition(const KzWheelCollider& wheelCol) const;

protected:
    // --- The six overridable operations, in the order they run ---
    /// When enabled, before the wheels are checked. Base: SetNumberOfWheels(4).
    virtual void OnInitialize();
    /// After each frame's updates: compute each wheel's steerAngle.
    virtual void DoSteer() {}
    /// Each physics step, after suspension travel: fill externalUpForce and its factor.
    virtual void DoExternalSuspensionForce() {}
    /// Each physics step, before integrating: hand driver inputs to blocks and brakes.
    virtual void DoUpdateComponents() {}
    /// Each physics step, after the tyre forces: publish the vehicle state on the bus.
    virtual void DoUpdateData() {}
    /// After each frame's updates, after DoSteer.
    virtual void OnUpdate() {}

    /// Replaces the wheel blocks and wheel states by `numberOfWheels` new ones.
    void SetNumberOfWheels(int32_t numberOfWheels);

    void FindColliders();
    void DisableCollidersRaycast();
    void EnableCollidersRaycast();

    void ApplySteering(WheelState& ws);
    void CalculateSuspensionTravel(WheelState& ws);
    void CalculateDownForce(WheelState& ws);
    void CalculateLocalFrame(WheelState& ws, float dt);
    void ApplyTireForce(WheelState& ws, float dt);

    /// Room in the block arena: a four-wheel car with any layout fits (2.9 KB); a bigger one puts the
    /// blocks that do not fit on the heap.
    static constexpr std::size_t kBlockArenaBytes = 3072;

    /// The physics step length in use (s).
    static float FixedDeltaTime();

    /// The drivetrain's blocks, shafts and solver vectors, made while the vehicle is enabled (first:
    /// it outlives every member made in it).
    KzBlockArena m_blockArena{kBlockArenaBytes};
    KzSolver m_solver;                               ///< Drivetrain integrator
    std::vector<std::unique_ptr<KzWheel>> m_wheels;  ///< Wheel blocks, in wheel order
    std::vector<WheelState> m_wheelsState;           ///< One record per wheel, same order
    float m_gravityRef = 9.81f;                      ///< Reference gravity for loads (m/s²)

private:
    /// The wheel check passed; the step may run (beside the wheel records: a frame reads both).
    bool m_initialized = false;

protected:
    std::vector<engine::Collider*> m_colliders;  ///< Colliders of the vehicle and its children
    std::vector<int32_t> m_colLayers;            ///< Their layers as found

private:
    bool CheckWheels();
    /// Starts loading the drivetrain placed in the block arena.
    void PrefetchBlocks() const;
    /// Starts loading every wheel's objects for a step (`forStep`) or a frame's visuals.
    void PrefetchWheels(bool forStep) const;
    /// The rigid body of another object that `collider` belongs to, or null.
    engine::Rigidbody* OtherBody(const engine::Collider* collider) const;

    engine::Vector3 m_originalCenterOfMass;  ///< The body's centre of mass as found when enabled
};

}  // namespace vehicle
