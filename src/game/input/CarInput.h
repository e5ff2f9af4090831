#pragma once
// CarInput: the driver of every car of the game. It holds the state of the on-screen pedals, the
// gear and handbrake buttons and the steering value the level controller hands it each frame,
// and once per physics step writes them into the driver-input channel of the vehicle's data bus,
// with two driving rules of its own: gas while rolling the wrong way brakes, and reverse is only
// selected at (nearly) a standstill. Holding Control switches the ignition off, releasing it on.
//
// Everything that drives a car in a level (touch controls, keyboard, pad, the autopilot) goes
// through these operations.

#include "engine/core/Component.h"

#include <cstdint>

namespace vehicle {
class KzVehicleBase;
}

namespace game {

class CarInput : public engine::Component {
public:
    /// The bus value of the key is the enumeration value − 1.
    enum class IgnitionKey : int32_t { Off = 0, Drive = 1, Ignite = 2 };

    IgnitionKey externalIgnition = IgnitionKey::Drive;  ///< Ignition key to send
    vehicle::KzVehicleBase* m_vehicle = nullptr;        ///< The vehicle on the same object
    bool m_ignitionKeyReleased = false;                 ///< Only ever set false
    bool brakePressed = false;                          ///< Brake pedal held
    bool gasPressed = false;                            ///< Gas pedal held
    int handBrake = 0;                                  ///< Handbrake button: 1 on, 0 off
    int gear = 0;                                       ///< Selected direction: 0 forward, −1 reverse
    float steerInput = 0.0f;                            ///< Steering −1 … 1, from the level controller
    float throttleInput = 0.0f;                         ///< Throttle sent in the last step, 0 … 1
    float brakeInput = 0.0f;                            ///< Brake sent in the last step, 0 … 1
    float handbrakeInput = 0.0f;                        ///< Handbrake sent in the last step, 0 … 1
    float clutchInput = 0.0f;                           ///< Always 0
    bool canReverse = false;                            ///< Speed ≤ 0.5 m/s at the last step

    void GasDown() { gasPressed = true; }
    void GasUp() { gasPressed = false; }
    void BrakeDown() { brakePressed = true; }
    void BrakeUp() { brakePressed = false; }
    void Steer(float input) { steerInput = input; }
    /// Reverse → forward always; forward → reverse only when canReverse.
    void Gear();
    /// Toggles the handbrake (any non-zero state becomes 0).
    void Handbrake() { handBrake = handBrake != 0 ? 0 : 1; }

    void OnEnable() override;
    void FixedUpdate() override;
    const engine::FieldTable& Fields() const override;
    const engine::OperationTable& Operations() const override;
};

}  // namespace game
