#pragma once
// PhysicsWorld: the Bullet world of one Engine. It runs as an EngineSystem: each fixed step (after
// every FixedUpdate) it
//   1. syncs the scene into Bullet: moved static and kinematic colliders, teleported bodies,
//      changed settings and shapes;
//   2. runs the wheel colliders' suspension (ray, spring, damper) on the pose at the step start;
//   3. steps Bullet by dt;
//   4. writes dynamic bodies' poses back to their Transforms;
//   5. finds the contact pairs that are new in this step and delivers OnTriggerEnter and
//      OnCollisionEnter, in a fixed order.
// After the frame's fixed steps it shows interpolating bodies between their last two poses and
// puts them back at the start of the next frame. Steps allocate nothing once the scene is built (the
// buffers grow only when the scene does); the same scene and inputs give the same results bit for
// bit.
#include <cstdint>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/WheelCollider.h"

class btCollisionObject;

namespace engine {

class Collider;
class Rigidbody;

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vector3 gravity() const;
    void SetGravity(const Vector3& g);

    /// Nearest non-trigger hit along the ray on layers in `layerMask`; colliders of `ignore` (a
    /// rigid body) are passed through.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                 const Rigidbody* ignore = nullptr);

    /// One physics step of dt seconds (the frame loop calls it through FixedStep).
    void Step(float dt);
    /// Brings Bullet up to date with the scene without stepping.
    void SyncTransforms();

    /// Cumulative figures, for benchmarks and diagnostics.
    struct Stats {
        std::uint64_t steps = 0;
        double stepSeconds = 0.0;        ///< wall time inside Step, s
        double simulateSeconds = 0.0;    ///< of which Bullet's own stepping, s
        double suspensionSeconds = 0.0;  ///< of which the wheel colliders, s
        int bodies = 0, colliders = 0, wheels = 0, contactPairs = 0;
    };
    const Stats& stats() const { return stats_; }

    // EngineSystem
    void FixedStep(float dt) override;
    /// Interpolating bodies show a pose between their last two (after the frame's fixed steps) and
    /// get their physics pose back at the start of the next frame.
    void AfterFixedSteps() override;
    void BeginFrame() override;

    // Called by the components when they are enabled and disabled.
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    void Register(WheelCollider& w);
    void Unregister(WheelCollider& w);
    /// Rebuilds a body's shape and mass properties (after its centre of mass was set).
    void RebuildShape(Rigidbody& b);
    /// Rebuilds a collider's shape at once (after its mesh or heights were replaced).
    void RebuildCollider(Collider& c);

private:
    friend class WheelCollider;
    /// A ray cast ahead of the step (`probe`) still answers `now`: same epoch, same ray, and
    /// nothing that moved since could have crossed it.
    bool ReusableRay(const WheelCollider::GroundRay& probe, const WheelCollider::GroundRay& now) const;
    /// Casts a wheel's suspension ray now (every layer, its own body passed through) and stamps it
    /// with the present ray epoch.
    void CastWheelRay(WheelCollider::GroundRay& ray, const btCollisionObject* ownBody);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    Stats stats_;
};

}  // namespace engine
