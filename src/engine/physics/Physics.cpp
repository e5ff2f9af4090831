#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

namespace {

Engine* g_cachedEngine = nullptr;
PhysicsWorld* g_cachedWorld = nullptr;

// Physics steps after the FixedUpdate of every component and before other systems' FixedStep.
constexpr int kSystemOrder = -100;

template <typename T>
void RegisterExisting(PhysicsWorld& world) {
    for (T* c : FindObjectsOfType<T>())
        if (c->isActiveAndEnabled()) world.Register(*c);
}

}  // namespace

PhysicsWorld& Physics::Install(Engine& engine) {
    if (auto* existing = engine.FindSystem<PhysicsWorld>()) return *existing;
    PhysicsWorld& world = engine.EmplaceSystem<PhysicsWorld>(kSystemOrder);
    // Objects built before physics was installed join now (bodies first, so colliders attach).
    RegisterExisting<Rigidbody>(world);
    RegisterExisting<Collider>(world);
    RegisterExisting<WheelCollider>(world);
    return world;
}

PhysicsWorld* Physics::world() {
    // Ray casts ask for the world often; remember the last answer (a world forgets itself here
    // when it is destroyed, see ForgetWorld).
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) return nullptr;
    if (engine == g_cachedEngine && g_cachedWorld) return g_cachedWorld;
    PhysicsWorld* w = engine->FindSystem<PhysicsWorld>();
    if (w) {
        g_cachedEngine = engine;
        g_cachedWorld = w;
    }
    return w;
}

void Physics::ForgetWorld(const PhysicsWorld& w) {
    if (g_cachedWorld == &w) {
        g_cachedEngine = nullptr;
        g_cachedWorld = nullptr;
    }
}

Vector3 Physics::gravity() {
    PhysicsWorld* w = world();
    return w ? w->gravity() : DefaultGravity;
}

void Physics::SetGravity(const Vector3& g) {
    if (PhysicsWorld* w = world()) w->SetGravity(g);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask) {
    PhysicsWorld* w = world();
    return w && w->Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = world()) w->SyncTransforms();
}

}  // namespace engine
