#pragma once
// KzStandardInput: keyboard and game-pad driving of any vehicle that carries it.
//
// It reads the named input axes and keys of the platform, writes the driver-input channel of the
// vehicle's data bus once per physics step (steer, throttle, brake, handbrake, clutch, ignition
// key) and the gear requests when the driver asks for them. In AutoForwardAndReverse mode braking
// at a standstill drives backwards; Ctrl + handbrake button locks the handbrake on; the reset key
// puts the car upright 1.6 m higher with its heading kept. Other components can add their own
// inputs through the external* fields.

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"

#include <string>

namespace vehicle {

class KzVehicleBase;

class KzStandardInput : public engine::Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const engine::FieldTable& Fields() const override;
    enum class ThrottleAndBrakeMode : int32_t { ThrottleAndBrake = 0, AutoForwardAndReverse = 1 };
    /// The bus value of the key is the enumeration value − 1.
    enum class IgnitionKey : int32_t { Off = 0, Drive = 1, Ignite = 2 };

    ThrottleAndBrakeMode throttleAndBrakeMode =
        ThrottleAndBrakeMode::AutoForwardAndReverse;            ///< How throttle and brake map to pedals
    bool brakeOnThrottleBackwards = true;                       ///< Throttle while rolling backwards brakes instead
    bool applyClutchOnHandbrake = true;                         ///< The handbrake also presses the clutch
    bool unlockTranmissionOnHandbrake = true;                   ///< The handbrake frees the front-to-rear coupling
    engine::KeyCode ignitionKey = engine::KeyCode::K;           ///< Ignition key
    std::string steerAxis = "Horizontal";                       ///< Axis for steering, −1..1
    std::string throttleAndBrakeAxis = "Vertical";              ///< Axis: positive throttle, negative brake
    std::string handbrakeAxis = "Jump";                         ///< Axis and button of the handbrake
    std::string clutchAxis = "Fire1";                           ///< Axis of the clutch
    std::string gearShiftButton = "Fire2";                      ///< Button/axis for gear up and down
    std::string gearModeSelectButton = "Fire3";                 ///< Button/axis for the automatic gear mode
    bool keyboardNumbersSelectGears = true;                     ///< Number keys 1 to 8 select gears
    engine::KeyCode neutralGear = engine::KeyCode::N;           ///< Neutral
    engine::KeyCode reverseGear = engine::KeyCode::R;           ///< Reverse
    bool enableResetVehicle = true;                             ///< Allow the reset key
    engine::KeyCode resetVehicleKey = engine::KeyCode::Return;  ///< Puts the car back on its wheels
    float externalThrottle = 0.0f;                              ///< Added throttle, −1..1 (negative with `reverse`)
    bool reverse = false;                                       ///< externalThrottle counts negative
    float externalBrake = 0.0f;                                 ///< Added brake, 0..1
    float externalSteer = 0.0f;                                 ///< Added steering, −1..1
    float externalClutch = 0.0f;                                ///< Clutch from other components, 0..1
    IgnitionKey externalIgnition = IgnitionKey::Drive;          ///< Ignition key to send

    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

    bool handbrakeLocked() const { return m_handbrakeLock; }
    bool resetPending() const { return m_doResetVehicle; }

private:
    void ResetVehicle();

    KzVehicleBase* m_vehicle = nullptr;  ///< The vehicle on the same object
    bool m_handbrakeLock = false;        ///< Handbrake locked on
    bool m_ignitionKeyReleased = false;  ///< The ignition key was released since the last change
    bool m_handbrakeButtonDown = false;  ///< The handbrake button went down since the last step
    bool m_doResetVehicle = false;       ///< A reset is pending
};

}  // namespace vehicle
