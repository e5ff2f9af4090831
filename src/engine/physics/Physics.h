#pragma once
// Physics: the global entry points of the physics world of the current Engine (ray casts,
// gravity) and the installer that gives an Engine its world. Without an installed world the ray
// casts hit nothing and gravity reads the default.
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Engine;
class PhysicsWorld;

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 2;                             ///< Layer skipped by default ray casts
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);  ///< Every layer but 2
    static constexpr int AllLayers = ~0;
    static constexpr float MaxRayDistance = 10000.0f;  ///< Longer (or infinite) rays are cut here, m
    static inline const Vector3 DefaultGravity{0.0f, -9.81f, 0.0f};

    /// Gives `engine` a physics world stepping in its fixed steps; a second call does nothing.
    static PhysicsWorld& Install(Engine& engine);
    /// The world of Engine::Current(), or null when none is installed.
    static PhysicsWorld* world();

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);

    /// Nearest non-trigger collider on layers in `layerMask` along the ray; `direction` need not
    /// be unit length (a zero direction hits nothing).
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers);
    /// Brings the physics world up to date with Transforms and collider settings now.
    static void SyncTransforms();

private:
    friend class PhysicsWorld;
    static void ForgetWorld(const PhysicsWorld& w);
};

}  // namespace engine
