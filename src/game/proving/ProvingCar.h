#pragma once
// ProvingCar: a scenario's hands and eyes on one test car — it writes the driver's pedals and
// steering into the car's data bus and reads back speeds, wheel contacts and loads. It also holds
// a small cruise control for scenarios that must hold a speed.

#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class Rigidbody;
}  // namespace engine

namespace vehicle {
class KzVehicleController;
}

namespace game {

class ProvingCar {
public:
    /// Null members when the object is not a vehicle with a rigid body (see valid()).
    explicit ProvingCar(engine::GameObject* car);

    bool valid() const { return m_vehicle && m_body; }
    vehicle::KzVehicleController& vehicle() const { return *m_vehicle; }
    engine::Rigidbody& body() const { return *m_body; }

    /// Driver inputs, each step: throttle 0..1, brake 0..1, handbrake 0..1, steer −1..1.
    void Drive(float throttle, float brake, float handbrake, float steer);
    /// Holds `targetSpeed` (m/s) with throttle and brake, steering `steer`.
    void Cruise(float targetSpeed, float steer, float dt);

    float forwardSpeed() const;        ///< Along the car's forward axis (m/s)
    engine::Vector3 position() const;  ///< Body origin (m)
    engine::Vector3 velocity() const;  ///< (m/s)
    engine::Vector3 up() const;        ///< Body up axis
    int gear() const;                  ///< Gear in use as the bus reports it
    int groundedWheels() const;
    float loadSum() const;  ///< Sum of the tyre loads (N)
    float weight() const;   ///< Mass × the vehicle's reference gravity (N)
    /// Pose, velocities and drivetrain spins are all finite.
    bool finite() const;

private:
    vehicle::KzVehicleController* m_vehicle = nullptr;
    engine::Rigidbody* m_body = nullptr;
    float m_cruiseIntegral = 0.0f;
};

}  // namespace game
