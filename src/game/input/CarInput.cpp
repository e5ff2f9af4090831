/*
 * Turns the pedal, gear and handbrake state into driver input on the vehicle's data bus. The
 * button operations mostly just store state; FixedUpdate reads speed, gear and key back from the
 * bus, works out the inputs and writes them all. Gear is the exception and writes its choice at
 * once. OnEnable has to find the vehicle first, since FixedUpdate does nothing without it.
 */
#include "game/input/CarInput.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "vehicle/components/KzVehicleBase.h"
#include "vehicle/sim/KzDataBus.h"

namespace game {

using vehicle::KzDataBus;
using vehicle::KzDChannel;
using vehicle::KzDStdInput;
using vehicle::KzDVehicle;

// Starts in forward with the handbrake off each time it is enabled; the pedal flags keep their
// state.
void CarInput::OnEnable() {
    m_vehicle = gameObject().GetComponent<vehicle::KzVehicleBase>();
    if (!m_vehicle) {
        engine::Debug::LogError("CarInput requires a KzVehicleBase-derived component such as KzVehicleController");
        enabled = false;
        return;
    }
    gear = 0;
    m_vehicle->data.Set(KzDChannel::StdInput, KzDStdInput::ManualGear, 0);
    handBrake = 0;
}

// Relies on canReverse from the last physics step; a refused request changes nothing.
void CarInput::Gear() {
    if (gear != 0) {
        gear = 0;
        if (m_vehicle) m_vehicle->data.Set(KzDChannel::StdInput, KzDStdInput::ManualGear, 0);
    } else if (canReverse) {
        gear = -1;
        if (m_vehicle) m_vehicle->data.Set(KzDChannel::StdInput, KzDStdInput::ManualGear, -1);
    }
}

void CarInput::FixedUpdate() {
    if (!m_vehicle) return;
    KzDataBus& bus = m_vehicle->data;
    const bool ctrl =
        engine::Input::GetKey(engine::KeyCode::LeftControl) || engine::Input::GetKey(engine::KeyCode::RightControl);
    const float v = KzDataBus::DecodeState(bus.Get(KzDChannel::Vehicle, KzDVehicle::Speed));
    const int32_t g = bus.Get(KzDChannel::Vehicle, KzDVehicle::GearboxGear);
    const int32_t k = bus.Get(KzDChannel::StdInput, KzDStdInput::Key);

    // Gas reverses the braking direction: rolling backwards in a forward gear it drives and
    // brakes at once; rolling forwards in reverse it only brakes.
    if (!gasPressed) {
        throttleInput = 0.0f;
        brakeInput = brakePressed ? 1.0f : 0.0f;
    } else if (v < -0.01f && g >= 0) {
        throttleInput = 1.0f;
        brakeInput = 1.0f;
    } else if (v > 0.01f && g < 0) {
        throttleInput = 0.0f;
        brakeInput = 1.0f;
    } else {
        // Gas wins over a held brake pedal: with both pressed, full throttle and no brake are
        // sent.
        throttleInput = 1.0f;
        brakeInput = 0.0f;
    }
    handbrakeInput = handBrake == 1 ? 1.0f : 0.0f;
    // The speed is signed, so rolling backwards at any speed also allows reverse.
    canReverse = v <= 0.5f;

    // k is the key sent earlier, read before this step's write. Control turns 0 into Off, sent as
    // -1; once Control is released, that -1 leads back to Drive, sent as 0.
    if (ctrl && k == 0) {
        externalIgnition = IgnitionKey::Off;
    } else if (!ctrl) {
        if (k == -1) {
            externalIgnition = IgnitionKey::Drive;
            m_ignitionKeyReleased = false;
        } else if (k == 0 && m_ignitionKeyReleased) {
            externalIgnition = IgnitionKey::Ignite;
        }
    }

    bus.Set(KzDChannel::StdInput, KzDStdInput::Steer, KzDataBus::EncodeInput(steerInput));
    bus.Set(KzDChannel::StdInput, KzDStdInput::Throttle, KzDataBus::EncodeInput(throttleInput));
    bus.Set(KzDChannel::StdInput, KzDStdInput::Brake, KzDataBus::EncodeInput(brakeInput));
    bus.Set(KzDChannel::StdInput, KzDStdInput::Handbrake, KzDataBus::EncodeInput(handbrakeInput));
    bus.Set(KzDChannel::StdInput, KzDStdInput::Clutch, KzDataBus::EncodeInput(clutchInput));
    bus.Set(KzDChannel::StdInput, KzDStdInput::Key, static_cast<int32_t>(externalIgnition) - 1);
}

}  // namespace game
