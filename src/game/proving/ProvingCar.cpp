/*
 * Wraps a vehicle controller and its rigid body so that scenarios can drive and measure without
 * knowing the data bus. Inputs go out through Drive, which Cruise also uses after working out its
 * pedals, while the readings come straight from the two components. The accessors dereference both
 * pointers unchecked, so valid() has to hold before anything else is called.
 */
#include "game/proving/ProvingCar.h"

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/components/KzVehicleController.h"

#include <cmath>

namespace game {

using engine::Mathf;
using engine::Vector3;
using vehicle::KzDataBus;
using vehicle::KzDChannel;
using vehicle::KzDStdInput;
using vehicle::KzDVehicle;

namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

ProvingCar::ProvingCar(engine::GameObject* car) {
    if (!car) return;
    m_vehicle = car->GetComponent<vehicle::KzVehicleController>();
    m_body = car->GetComponent<engine::Rigidbody>();
}

void ProvingCar::Drive(float throttle, float brake, float handbrake, float steer) {
    const auto input = m_vehicle->data.Get(KzDChannel::StdInput);
    input[KzDStdInput::Throttle] = KzDataBus::EncodeInput(throttle);
    input[KzDStdInput::Brake] = KzDataBus::EncodeInput(brake);
    input[KzDStdInput::Handbrake] = KzDataBus::EncodeInput(handbrake);
    input[KzDStdInput::Steer] = KzDataBus::EncodeInput(steer);
}

void ProvingCar::Cruise(float targetSpeed, float steer, float dt) {
    // Proportional-integral on the speed error; the integral is bounded so that it cannot wind
    // up while the gearbox shifts.
    const float error = targetSpeed - forwardSpeed();
    // Bounded to ±2, the integral shifts the command by at most 0.25 × 2 = 0.5.
    m_cruiseIntegral = Mathf::Clamp(m_cruiseIntegral + error * dt, -2.0f, 2.0f);
    // The sign picks the pedal, so the two are not pressed together. An error of 2 m/s with an
    // integral of 1 gives 0.95 throttle; an error of -2 with an integral of 0 gives -0.7, which
    // becomes 0.35 brake.
    const float command = 0.35f * error + 0.25f * m_cruiseIntegral;
    if (command >= 0.0f)
        Drive(Mathf::Clamp01(command), 0.0f, 0.0f, steer);
    else
        Drive(0.0f, Mathf::Clamp01(-command * 0.5f), 0.0f, steer);
}

// Projection on the body's own axis: sideways sliding does not count, and rolling backwards reads
// negative.
float ProvingCar::forwardSpeed() const {
    return Vector3::Dot(m_body->velocity(), m_body->rotation() * Vector3::forward());
}

Vector3 ProvingCar::position() const { return m_body->position(); }
Vector3 ProvingCar::velocity() const { return m_body->velocity(); }
Vector3 ProvingCar::up() const { return m_body->rotation() * Vector3::up(); }

int ProvingCar::gear() const { return m_vehicle->data.Get(KzDChannel::Vehicle, KzDVehicle::GearboxGear); }

int ProvingCar::groundedWheels() const {
    int n = 0;
    for (const auto& ws : m_vehicle->wheelsState()) n += ws.grounded ? 1 : 0;
    return n;
}

float ProvingCar::loadSum() const {
    float sum = 0.0f;
    for (const auto& ws : m_vehicle->wheelsState()) sum += ws.downForce;
    return sum;
}

float ProvingCar::weight() const { return m_body->mass * m_vehicle->gravityRef(); }

// One NaN or infinity among the values tested is enough for false. A vehicle without an engine
// block skips that last test and can still pass.
bool ProvingCar::finite() const {
    const engine::Quaternion q = m_body->rotation();
    if (!Finite(m_body->position()) || !Finite(m_body->velocity()) || !Finite(m_body->angularVelocity())) return false;
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) return false;
    for (const auto& ws : m_vehicle->wheelsState())
        if (!std::isfinite(ws.angularVelocity) || !std::isfinite(ws.tireForce.x) || !std::isfinite(ws.tireForce.y))
            return false;
    if (const auto* e = m_vehicle->engineBlock(); e && !std::isfinite(e->L)) return false;
    return true;
}

}  // namespace game
