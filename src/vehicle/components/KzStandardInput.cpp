/*
 * Turns keyboard and game-pad state into driver inputs on the vehicle's data bus, in two stages.
 * Update catches presses, which show for a single frame: gear requests go to the bus at once,
 * while handbrake and reset presses are latched in members. FixedUpdate then reads the held axes,
 * adds the external fields, lets speed, engine and gear state redirect the pedals, and writes the
 * encoded results, with a pending reset carried out last. The ignition is a small state machine
 * whose current state is the key value already on the bus.
 */
#include "vehicle/components/KzStandardInput.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/components/KzVehicleBase.h"
#include "vehicle/sim/KzCGearbox.h"

namespace vehicle {

using engine::Input;
using engine::KeyCode;
using engine::Mathf;

namespace {
/// The bus value of an automatic selector position.
constexpr int32_t Selector(KzCGearbox::AutomaticGear position) { return static_cast<int32_t>(position); }
}  // namespace

void KzStandardInput::OnEnable() {
    m_vehicle = gameObject().GetComponent<KzVehicleBase>();
    if (!m_vehicle) {
        engine::Debug::LogError(
            "KzStandardInput requires a KzVehicleBase-derived component such as KzVehicleController");
        enabled = false;
    }
}

void KzStandardInput::Update() {
    if (!m_vehicle) return;
    const auto input = m_vehicle->data.Get(KzDChannel::StdInput);

    // Latched because a frame may pass without a physics step, and FixedUpdate would then miss the
    // press.
    if (Input::GetButtonDown(handbrakeAxis)) m_handbrakeButtonDown = true;

    // Button axes are read raw: the integer part of a smoothed value would still be 0 on the
    // frame the button goes down.
    if (Input::GetButtonDown(gearShiftButton))
        input[KzDStdInput::GearShift] += static_cast<int32_t>(Input::GetAxisRaw(gearShiftButton));
    if (Input::GetButtonDown(gearModeSelectButton))
        input[KzDStdInput::AutomaticGear] += static_cast<int32_t>(Input::GetAxisRaw(gearModeSelectButton));

    if (keyboardNumbersSelectGears) {
        for (int gear = 1; gear <= 8; ++gear) {
            // Relies on the digit key codes being consecutive: gear 3 gives Alpha0 + 3, the 3 key.
            const auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + gear);
            if (Input::GetKeyDown(key)) input[KzDStdInput::ManualGear] = gear;
        }
    }
    if (Input::GetKeyDown(neutralGear)) {
        input[KzDStdInput::ManualGear] = 0;
        input[KzDStdInput::AutomaticGear] = Selector(KzCGearbox::AutomaticGear::N);
    }
    if (Input::GetKeyDown(reverseGear)) {
        input[KzDStdInput::ManualGear] = -1;
        input[KzDStdInput::AutomaticGear] = Selector(KzCGearbox::AutomaticGear::R);
    }
    // A press while resets are disabled also cancels a reset still pending.
    if (Input::GetKeyDown(resetVehicleKey)) m_doResetVehicle = enableResetVehicle;
}

void KzStandardInput::FixedUpdate() {
    if (!m_vehicle) return;
    const auto input = m_vehicle->data.Get(KzDChannel::StdInput);
    const auto state = m_vehicle->data.Get(KzDChannel::Vehicle);
    const auto settings = m_vehicle->data.Get(KzDChannel::Settings);

    // 1. Device values.
    const bool ctrl = Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    const float steer = Mathf::Clamp(Input::GetAxis(steerAxis) + externalSteer, -1.0f, 1.0f);
    const float a = Input::GetAxis(throttleAndBrakeAxis);
    const float v = KzDataBus::DecodeState(state[KzDVehicle::Speed]);

    // 2. Pedals.
    float throttle = Mathf::Clamp(Mathf::Clamp01(a) + externalThrottle * (reverse ? -1.0f : 1.0f), -1.0f, 1.0f);
    float brake = Mathf::Clamp01(-a + externalBrake);

    // 3-4. Driving direction.
    if (throttleAndBrakeMode == ThrottleAndBrakeMode::AutoForwardAndReverse) {
        // Throttle against a backward roll becomes brake: at speed -2 with throttle 0.6 and no
        // brake, brake becomes 0.6 and throttle 0. The brake must take the value before the
        // throttle is cleared.
        if (v < -0.5f && throttle > 0.0f && brakeOnThrottleBackwards) {
            brake = Mathf::Max(throttle, brake);
            throttle = 0.0f;
        } else if (state[KzDVehicle::EngineWorking] != 0 && v < 0.5f && !m_handbrakeLock) {
            // The pedals swap here: brake 0.8 becomes throttle 0.8 in reverse. The speed test has
            // no lower bound, so holding the brake keeps driving backwards; above 0.5 it brakes as
            // usual.
            if (brake > 0.0f) {
                // Braking at a standstill drives backwards.
                input[KzDStdInput::ManualGear] = -1;
                input[KzDStdInput::AutomaticGear] = Selector(KzCGearbox::AutomaticGear::R);
                throttle = Mathf::Max(throttle, brake);
                brake = 0.0f;
            } else if (throttle > 0.0f) {
                input[KzDStdInput::ManualGear] = 1;
                input[KzDStdInput::AutomaticGear] = Selector(KzCGearbox::AutomaticGear::D);
            }
        }
    } else if (throttleAndBrakeMode == ThrottleAndBrakeMode::ThrottleAndBrake) {
        // The driver picks the gear in this mode, so a negative gear is exempt; otherwise throttle
        // could not drive the car in reverse.
        if (v < -0.5f && throttle > 0.1f && brakeOnThrottleBackwards && state[KzDVehicle::GearboxGear] >= 0) {
            brake = Mathf::Max(throttle, brake);
            throttle = 0.0f;
        }
    } else {
        throttle = 0.0f;
        brake = 0.0f;
    }

    // 5. Clutch.
    float clutch = Mathf::Clamp01(Mathf::Max(Input::GetAxis(clutchAxis), externalClutch));

    // 6-7. Handbrake, with its lock.
    if (ctrl && m_handbrakeButtonDown) m_handbrakeLock = !m_handbrakeLock;
    // Cleared even without Ctrl, so an earlier plain press cannot toggle the lock once Ctrl is
    // held.
    m_handbrakeButtonDown = false;
    float handbrake = 0.0f;
    if (m_handbrakeLock) {
        settings[KzDSettings::TransmissionLock] = 0;
        handbrake = 1.0f;
        // Overrides the pedal result above, including a brake that was turned into reverse
        // throttle.
        brake = 1.0f;
    } else {
        handbrake = Mathf::Clamp01(Input::GetAxis(handbrakeAxis));
        if (handbrake > 0.1f && applyClutchOnHandbrake) clutch = handbrake;
        // Rewritten each step, so a value set elsewhere on the bus does not last.
        settings[KzDSettings::TransmissionLock] = unlockTranmissionOnHandbrake && handbrake > 0.1f ? 2 : 0;
    }

    // 8. Ignition key: off, on, start.
    const int32_t k = input[KzDStdInput::Key];
    const bool keyHeld = Input::GetKey(ignitionKey);
    if (!keyHeld) {
        // Ends the start request on release. An Ignite set by another component also falls back to
        // Drive on the next step if the key is up.
        if (k == 1) externalIgnition = IgnitionKey::Drive;
        m_ignitionKeyReleased = true;
    } else if (!ctrl) {
        if (k == -1) {
            externalIgnition = IgnitionKey::Drive;
            // Stops one long press from running through to the starter: off (-1) goes to on (0)
            // and stays there until the key is released and pressed again, which gives start (1).
            m_ignitionKeyReleased = false;
        } else if (k == 0 && m_ignitionKeyReleased) {
            externalIgnition = IgnitionKey::Ignite;
        }
    } else if (k == 0) {
        externalIgnition = IgnitionKey::Off;
    }

    // 9. Write the bus.
    input[KzDStdInput::Steer] = KzDataBus::EncodeInput(steer);
    input[KzDStdInput::Throttle] = KzDataBus::EncodeInput(throttle);
    input[KzDStdInput::Brake] = KzDataBus::EncodeInput(brake);
    input[KzDStdInput::Handbrake] = KzDataBus::EncodeInput(handbrake);
    input[KzDStdInput::Clutch] = KzDataBus::EncodeInput(clutch);
    input[KzDStdInput::Key] = static_cast<int32_t>(externalIgnition) - 1;

    // 10. Reset.
    if (m_doResetVehicle) ResetVehicle();
}

void KzStandardInput::ResetVehicle() {
    // Cleared before the body check, so a request without a rigid body is dropped instead of
    // retried every step.
    m_doResetVehicle = false;
    engine::Rigidbody* rb = m_vehicle->rigidbody;
    if (!rb) return;
    const engine::Quaternion rotation = rb->rotation();
    // Heading comes from the rotated forward vector, so pitch and roll are discarded.
    const float heading = engine::Vector3::Heading(rotation * engine::Vector3::forward());
    rb->SetRotation(engine::Quaternion::Euler(0.0f, heading, 0.0f));
    rb->SetPosition(rb->position() + engine::Vector3::up() * 1.6f);
    // Without clearing both velocities the car would go on sliding or tumbling from its new pose.
    // Wheel spin and bus values are left as they are.
    rb->SetVelocity(engine::Vector3::zero());
    rb->SetAngularVelocity(engine::Vector3::zero());
}

}  // namespace vehicle
