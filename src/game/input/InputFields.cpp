// The field and operation tables of the driver-input components (scene files, scripted play).
#include "engine/core/FieldTable.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/input/CarInput.h"
#include "game/input/DebugInfo.h"
#include "game/input/SteeringWheel.h"

namespace game {

// The table is built on the first call and shared by all instances, which works because it holds
// member pointers, not addresses in one object. The vehicle pointer and m_ignitionKeyReleased are
// not listed.
const engine::FieldTable& CarInput::Fields() const {
    static const auto table = engine::FieldTable::Of<CarInput>(
        {
            {"externalIgnition", &CarInput::externalIgnition, {"Off", "Drive", "Ignite"}},
            {"brakePressed", &CarInput::brakePressed},
            {"gasPressed", &CarInput::gasPressed},
            {"handBrake", &CarInput::handBrake},
            {"gear", &CarInput::gear},
            {"steerInput", &CarInput::steerInput},
            {"throttleInput", &CarInput::throttleInput},
            {"brakeInput", &CarInput::brakeInput},
            {"handbrakeInput", &CarInput::handbrakeInput},
            {"clutchInput", &CarInput::clutchInput},
            {"canReverse", &CarInput::canReverse},
        },
        &Component::Fields());
    return table;
}

// Maps names to the same methods that code calls directly, so a call by name follows the same
// rules, such as the standstill check in Gear. Steer is the one entry that takes a value.
const engine::OperationTable& CarInput::Operations() const {
    static const auto table = engine::OperationTable::Of<CarInput>({
        {"GasDown", &CarInput::GasDown},
        {"GasUp", &CarInput::GasUp},
        {"BrakeDown", &CarInput::BrakeDown},
        {"BrakeUp", &CarInput::BrakeUp},
        {"Steer", &CarInput::Steer},
        {"Gear", &CarInput::Gear},
        {"Handbrake", &CarInput::Handbrake},
    });
    return table;
}

// Lists the settings plus the angle and hold state. What Start looks up, such as wheelRect and
// canvasGroup, is left out. A wheelFreeSpeed set before Start is overwritten there by
// SteeringDefaultSpeed, so that is the entry to set for the return speed.
const engine::FieldTable& SteeringWheel::Fields() const {
    static const auto table = engine::FieldTable::Of<SteeringWheel>(
        {
            {"steeringWheel", &SteeringWheel::steeringWheel},
            {"maxAngle", &SteeringWheel::maxAngle},
            {"wheelFreeSpeed", &SteeringWheel::wheelFreeSpeed},
            {"centerDeadZoneRadius", &SteeringWheel::centerDeadZoneRadius},
            {"defaultAlpha", &SteeringWheel::defaultAlpha},
            {"activeAlpha", &SteeringWheel::activeAlpha},
            {"Interactable", &SteeringWheel::Interactable},
            {"wheelAngle", &SteeringWheel::wheelAngle},
            {"isHold", &SteeringWheel::isHold},
            {"wheel1", &SteeringWheel::wheel1},
            {"wheel2", &SteeringWheel::wheel2},
            {"SteeringDefaultSpeed", &SteeringWheel::SteeringDefaultSpeed},
        },
        &Component::Fields());
    return table;
}

// Both entries are references to other components; while either is null, Update leaves the label
// alone.
const engine::FieldTable& DebugInfo::Fields() const {
    static const auto table = engine::FieldTable::Of<DebugInfo>(
        {
            {"debugText", &DebugInfo::debugText},
            {"steeringWheelController", &DebugInfo::steeringWheelController},
        },
        &Component::Fields());
    return table;
}

}  // namespace game
