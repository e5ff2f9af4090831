#include "vehicle/components/KzVehicleBase.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "vehicle/components/KzWheelCollider.h"
#include "vehicle/components/SimLogRoute.h"

#include <algorithm>
#include <string>

namespace vehicle {

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;

KzVehicleBase::KzVehicleBase() = default;

float KzVehicleBase::ForwardSpeed() const {
    if (!rigidbody) return 0.0f;
    return engine::Vector3::Dot(rigidbody->velocity(), transform().forward());
}

float KzVehicleBase::EngineRpm() const {
    return static_cast<float>(data.Get(KzDChannel::Vehicle, KzDVehicle::EngineRpm)) / 1000.0f;
}

int32_t KzVehicleBase::Gear() const { return data.Get(KzDChannel::Vehicle, KzDVehicle::GearboxGear); }

int32_t KzVehicleBase::GroundedWheels() const {
    int32_t n = 0;
    for (const WheelState& ws : m_wheelsState) n += ws.grounded ? 1 : 0;
    return n;
}

KzVehicleBase::~KzVehicleBase() = default;

float KzVehicleBase::FixedDeltaTime() { return engine::Time::fixedDeltaTime(); }

void KzVehicleBase::OnInitialize() { SetNumberOfWheels(4); }

void KzVehicleBase::SetNumberOfWheels(int32_t numberOfWheels) {
    const int32_t count = numberOfWheels > 0 ? numberOfWheels : 0;
    m_wheels.clear();
    m_wheels.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) m_wheels.push_back(std::make_unique<KzWheel>());
    m_wheelsState.assign(static_cast<size_t>(count), WheelState{});
}

void KzVehicleBase::OnEnable() {
    m_initialized = false;
    SimLogRoute::Install();
    rigidbody = gameObject().GetComponent<engine::Rigidbody>();
    if (!rigidbody) {
        engine::Debug::LogError(gameObject().name() +
                                ": KzVehicleBase requires a Rigidbody on the same object. The vehicle is disabled.");
        SetEnabled(false);
        return;
    }
    m_originalCenterOfMass = rigidbody->centerOfMass();
    m_gravityRef = 9.81f;

    // The drivetrain is made in the car's own arena. The previous solver goes first, so that an
    // arena left empty by the rebuild starts again from its beginning.
    KzBlockArena::Scope placed(m_blockArena);
    m_solver = KzSolver();
    OnInitialize();
    if (!CheckWheels()) {
        SetEnabled(false);
        return;
    }

    if (centerOfMass)
        rigidbody->SetCenterOfMass(transform().InverseTransformPoint(centerOfMass->position()));
    else
        rigidbody->SetCenterOfMass(m_originalCenterOfMass);

    FindColliders();

    if (!m_solver.Initialize(m_wheels, true)) {
        engine::Debug::LogWarning(
            "Component chain initialization failed. Ensure all components are properly connected.\n" +
            m_solver.resultMessage());
    }
    m_initialized = true;
}

bool KzVehicleBase::CheckWheels() {
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        WheelState& ws = m_wheelsState[i];
        KzWheel& wheel = *m_wheels[i];
        const std::string index = std::to_string(i);
        if (!ws.wheelCol) {
            engine::Debug::LogError("Missing WheelCollider for wheelsState[" + index + "]");
            return false;
        }
        if (!wheel.tireFriction) {
            engine::Debug::LogError("Missing tire friction data for wheel[" + index + "]");
            return false;
        }
        if (wheel.radius < 0.01f || wheel.mass < 0.01f) {
            engine::Debug::LogError("Invalid wheel properties (radius and/or mass) for wheel[" + index + "]");
            return false;
        }
        wheel.RecalculateConstants();
        wheel.RecalculateVars();
        ws.wheelCol->OnInitialize();
    }
    return true;
}

Vector3 KzVehicleBase::GetWheelLocalPosition(const KzWheelCollider& wheelCol) const {
    const Vector3 world = wheelCol.transform().TransformPoint(wheelCol.center);
    return transform().InverseTransformPoint(world);
}

// --- Colliders and ray-cast layers ---

void KzVehicleBase::FindColliders() {
    m_colliders = gameObject().GetComponentsInChildren<engine::Collider>(true);
    m_colLayers.clear();
    m_colLayers.reserve(m_colliders.size());
    for (engine::Collider* c : m_colliders) m_colLayers.push_back(c->gameObject().layer());
}

void KzVehicleBase::DisableCollidersRaycast() {
    for (engine::Collider* c : m_colliders) c->gameObject().SetLayer(2);
}

void KzVehicleBase::EnableCollidersRaycast() {
    for (size_t i = 0; i < m_colliders.size(); ++i) m_colliders[i]->gameObject().SetLayer(m_colLayers[i]);
}

// --- The physics step ---

void KzVehicleBase::FixedUpdate() {
    if (!m_initialized) return;
    const float dt = FixedDeltaTime();
    PrefetchWheels(true);

    // 1. Suspension: push settings into the colliders, steer, read the contacts.
    for (WheelState& ws : m_wheelsState) {
        ws.wheelCol->OnFixedUpdate();
        ApplySteering(ws);
        CalculateSuspensionTravel(ws);
    }
    // 2. Extra downward force requests.
    DoExternalSuspensionForce();
    // 3. Loads and contact-frame velocities.
    for (WheelState& ws : m_wheelsState) {
        CalculateDownForce(ws);
        CalculateLocalFrame(ws, dt);
    }
    // 4. Load the wheel blocks. The reaction torque fed back is the previous step's, bounded by
    //    what the brake or the tyre's grip at this step's load could ever resist.
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        KzWheel& wheel = *m_wheels[i];
        const WheelState& ws = m_wheelsState[i];
        wheel.load = ws.downForce;
        wheel.V = ws.localWheelVelocity;
        wheel.Fext = ws.externalTireForce;
        const float maxReaction = Mathf::Max(ws.brakeTorque, ws.downForce * wheel.radius);
        wheel.Treact = Mathf::Clamp(ws.reactionTorque, -maxReaction, maxReaction);
    }
    // 5. Driver inputs into the blocks.
    DoUpdateComponents();
    // 6. Integrate the drivetrain over the step.
    m_solver.Integrate(engine::Time::fixedTime(), dt, integrationSteps, integrationUseRK4);
    // 7. Read back the wheels and apply the tyre forces.
    for (size_t i = 0; i < m_wheels.size(); ++i) {
        const KzWheel& wheel = *m_wheels[i];
        WheelState& ws = m_wheelsState[i];
        ws.angularVelocity = wheel.w;
        ws.tireForce = wheel.F;
        ws.reactionTorque = wheel.Tr;
        ws.driveTorque = wheel.driveTorque();
        ws.brakeTorque = wheel.brakeTorque();
        ApplyTireForce(ws, dt);
    }
    // 8. Publish the state.
    DoUpdateData();
}

void KzVehicleBase::ApplySteering(WheelState& ws) { ws.wheelCol->SetSteerAngle(ws.steerAngle); }

void KzVehicleBase::CalculateSuspensionTravel(WheelState& ws) {
    KzWheelCollider& col = *ws.wheelCol;
    // A body put somewhere else since the last step (a reset, a teleport) reads no contact here
    // until the next step's ray: the collider drops the contact it left behind.
    ws.grounded = col.GetGroundHit(ws.hit);
    if (accurateContactPoints && ws.grounded && ws.wheelVelocity.sqrMagnitude() > 0.01f) col.GetContactPoint(ws.hit);
    if (ws.grounded) {
        ws.contactDepth = col.GetContactDepth(ws.hit.point);
        ws.suspensionCompression = ws.contactDepth / col.suspensionDistance;
    } else {
        ws.contactDepth = 0.0f;
        ws.suspensionCompression = 0.0f;
    }
    if (accurateSuspensionForces) col.SetSuspensionForceOffset(ws.contactDepth);
}

void KzVehicleBase::CalculateDownForce(WheelState& ws) {
    if (!ws.grounded) {
        ws.downForce = 0.0f;
        return;
    }
    const float N = ws.hit.force;
    ws.externalDownForce = Mathf::Clamp(ws.externalUpForce, 0.0f, N * ws.externalUpForceFactor);
    ws.externalSuspensionForce = ws.wheelCol->stepTransform().up() * ws.externalDownForce;
    ws.downForce = Mathf::Clamp(N + ws.externalDownForce, 10.0f, rigidbody->mass * m_gravityRef);
}

void KzVehicleBase::CalculateLocalFrame(WheelState& ws, float dt) {
    if (!ws.grounded) {
        ws.wheelVelocity = Vector3::zero();
        ws.localWheelVelocity = Vector2::zero();
        ws.surfaceForce = Vector3::zero();
        ws.localSurfaceForce = Vector2::zero();
        ws.externalTireForce = Vector2::zero();
        ws.holdOffset = Vector2::zero();
        return;
    }
    const Vector3 n = ws.hit.normal;
    const Vector3 f = ws.hit.forwardDir;
    const Vector3 s = ws.hit.sidewaysDir;
    const float N = ws.hit.force;

    Vector3 v = rigidbody->GetPointVelocity(ws.hit.point);
    if (engine::Rigidbody* other = OtherBody(ws.hit.collider)) v -= other->GetPointVelocity(ws.hit.point);

    ws.wheelVelocity = v - n * Vector3::Dot(v, n);
    ws.localWheelVelocity = Vector2(Vector3::Dot(ws.wheelVelocity, s), Vector3::Dot(ws.wheelVelocity, f));

    // Full slope-holding force at 0.5 m/s and slower, none from 1 m/s.
    const float k = Mathf::Clamp01(Mathf::InverseLerp(1.0f, 0.25f, ws.wheelVelocity.sqrMagnitude()));
    if (k > 0.0f) {
        const Vector3 up = Vector3::up();
        const float c = Vector3::Dot(up, n);
        float a = 0.0f;
        float b = 0.0f;
        if (c > 1e-6f) {
            // The vertical force whose normal part carries the suspension load; its part along
            // the ground is what the tyre must supply to hold the car on the slope.
            const Vector3 E = ws.externalSuspensionForce;
            const Vector3 u = up * ((Vector3::Dot(E, n) + N) / c);
            ws.surfaceForce = u - n * Vector3::Dot(u, n);
            a = Vector3::Dot(E, f);
            b = Vector3::Dot(E, s);
        } else {
            ws.surfaceForce = up * 100000.0f;
        }
        ws.localSurfaceForce = Vector2(Vector3::Dot(ws.surfaceForce, s) - b, Vector3::Dot(ws.surfaceForce, f) - a) * k;
    } else {
        ws.surfaceForce = Vector3::zero();
        ws.localSurfaceForce = Vector2::zero();
    }

    // The mass this wheel carries, and the force that would stop its contact point within half
    // a step's worth of that mass.
    const float wheelMass = Mathf::Clamp((N + ws.externalDownForce) / m_gravityRef, 0.0f,
                                         rigidbody->mass / static_cast<float>(wheelCount()));
    ws.externalTireForce = ws.localWheelVelocity * (-(wheelMass * 0.5f) / dt) + ws.localSurfaceForce;

    // Static hold: at the speeds where the slope-holding force acts, the contact point's travel
    // since it slowed down is pulled back too (a spring to an anchor beside the damper above).
    // Without it, a steady force that some wheels cannot take (the slope's share of unbraked
    // wheels) is balanced only by a steady sliding speed.
    if (staticHold && k > 0.0f && staticHoldTime > 0.0f) {
        ws.holdOffset = (ws.holdOffset + ws.localWheelVelocity * dt) * k;
        const float limit = 0.25f;
        if (ws.holdOffset.sqrMagnitude() > limit * limit) ws.holdOffset = ws.holdOffset.normalized() * limit;
        ws.externalTireForce = ws.externalTireForce + ws.holdOffset * (-(wheelMass * 0.5f) / (dt * staticHoldTime));
    } else {
        ws.holdOffset = Vector2::zero();
    }
}

void KzVehicleBase::ApplyTireForce(WheelState& ws, float dt) {
    if (!ws.grounded) {
        ws.lastTireForce = Vector2::zero();
        return;
    }
    if (tireSideDeflection)
        ws.tireForce.x = Mathf::Lerp(ws.lastTireForce.x, ws.tireForce.x, tireSideDeflectionRate * dt);
    ws.lastTireForce = ws.tireForce;

    const Vector3 F = ws.hit.forwardDir * ws.tireForce.y + ws.hit.sidewaysDir * ws.tireForce.x;
    const Vector3 wheelPos = ws.wheelCol->stepTransform().position();
    rigidbody->AddForceAtPosition(F, ws.hit.point);
    rigidbody->AddForceAtPosition(ws.externalSuspensionForce, wheelPos);

    engine::Rigidbody* other = OtherBody(ws.hit.collider);
    if (other && !other->isKinematic) {
        other->AddForceAtPosition(-F, ws.hit.point);
        other->AddForceAtPosition(-ws.externalSuspensionForce, wheelPos);
    }
}

engine::Rigidbody* KzVehicleBase::OtherBody(const engine::Collider* collider) const {
    if (!collider) return nullptr;
    engine::Rigidbody* body = collider->attachedRigidbody();
    return body != rigidbody ? body : nullptr;
}

// --- After each frame's updates ---

void KzVehicleBase::LateUpdate() {
    if (!m_initialized) return;
    // The visible wheels are placed only on frames that someone draws (a headless run draws
    // none); their spin goes on either way.
    const bool drawn = engine::RenderSystem::CurrentDrawsFrames();
    if (drawn) {
        PrefetchWheels(false);
    } else {
        for (const WheelState& ws : m_wheelsState) engine::PrefetchObject(ws.wheelCol);
    }
    DoSteer();
    OnUpdate();
    // The wheels place their visuals from the last step's suspension rays: no ray is cast here,
    // so the car's colliders need not be taken out of the ray-cast layers meanwhile.
    for (WheelState& ws : m_wheelsState) {
        ws.wheelCol->angularVelocity = ws.angularVelocity;
        ws.wheelCol->OnUpdate(drawn);
    }
}

void KzVehicleBase::PrefetchBlocks() const {
    const auto* from = static_cast<const char*>(m_blockArena.begin());
    const std::size_t bytes = m_blockArena.used();
    constexpr std::size_t chunk = 8 * engine::kCacheLine;  // what one Prefetch call loads at most
    for (std::size_t at = 0; at < bytes; at += chunk) engine::Prefetch(from + at, std::min(chunk, bytes - at));
}

void KzVehicleBase::PrefetchFixedUpdate() const {
    engine::Prefetch(m_wheelsState.data(), m_wheelsState.size() * sizeof(WheelState));
    PrefetchBlocks();
    for (const WheelState& ws : m_wheelsState) engine::PrefetchObject(ws.wheelCol);
    engine::PrefetchObject(rigidbody);
}

void KzVehicleBase::PrefetchWheels(bool forStep) const {
    // A thousand cars lie far apart in memory: ask for every wheel's objects at once, before the
    // first is worked on, so that their loads overlap.
    for (const WheelState& ws : m_wheelsState)
        if (ws.wheelCol) ws.wheelCol->Prefetch(forStep);
    if (!forStep) return;
    // The drivetrain blocks (those that did not fit in the arena) and the rigid body.
    PrefetchBlocks();
    for (const KzComponent* block : m_solver.components())
        if (!m_blockArena.Holds(block)) engine::PrefetchObject(block);
    if (rigidbody) engine::PrefetchObject(rigidbody);
}

}  // namespace vehicle
