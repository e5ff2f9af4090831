/*
 * Maps each driving action to one keyboard key and, where it has one, one pad button, kept in
 * PlayerPrefs. Key and Pad look the value up and check it at each call, falling back to the
 * default, so nothing is cached here and a change counts at once. SetKey and SetPad build on these
 * reads to swap bindings.
 */
#include "game/progress/ControlBindings.h"

#include "engine/store/PlayerPrefs.h"

namespace game {

using engine::KeyCode;
using engine::PlayerPrefs;

// Swapping and resetting walk this list, so a new action must be added here and counted in
// kActionCount. Raising the count alone would fill the gap with the enum's zero value, a second
// SteerLeft.
const std::array<BindAction, ControlBindings::kActionCount>& ControlBindings::Actions() {
    static const std::array<BindAction, kActionCount> all = {
        BindAction::SteerLeft, BindAction::SteerRight, BindAction::Gas,      BindAction::Brake, BindAction::Handbrake,
        BindAction::Clutch,    BindAction::GearUp,     BindAction::GearDown, BindAction::Reset};
    return all;
}

// These names are part of the saved keys: renaming one cuts players off from the binding they
// stored under it.
const char* ControlBindings::Name(BindAction action) {
    switch (action) {
        case BindAction::SteerLeft: return "SteerLeft";
        case BindAction::SteerRight: return "SteerRight";
        case BindAction::Gas: return "Gas";
        case BindAction::Brake: return "Brake";
        case BindAction::Handbrake: return "Handbrake";
        case BindAction::Clutch: return "Clutch";
        case BindAction::GearUp: return "GearUp";
        case BindAction::GearDown: return "GearDown";
        case BindAction::Reset: return "Reset";
    }
    return "";
}

std::string ControlBindings::KeyPref(BindAction action) { return std::string("BindKey") + Name(action); }
std::string ControlBindings::PadPref(BindAction action) { return std::string("BindPad") + Name(action); }

KeyCode ControlBindings::DefaultKey(BindAction action) {
    switch (action) {
        case BindAction::SteerLeft: return KeyCode::LeftArrow;
        case BindAction::SteerRight: return KeyCode::RightArrow;
        case BindAction::Gas: return KeyCode::UpArrow;
        case BindAction::Brake: return KeyCode::DownArrow;
        case BindAction::Handbrake: return KeyCode::Space;
        case BindAction::Clutch: return KeyCode::LeftControl;
        case BindAction::GearUp: return KeyCode::LeftAlt;
        case BindAction::GearDown: return KeyCode::LeftShift;
        case BindAction::Reset: return KeyCode::Return;
    }
    return KeyCode::None;
}

// This table also decides which actions can have a pad button at all, since HasPadButton asks it;
// an action left to the default branch is refused by SetPad.
KeyCode ControlBindings::DefaultPad(BindAction action) {
    switch (action) {
        case BindAction::Handbrake: return KeyCode::JoystickButton0;
        case BindAction::Clutch: return KeyCode::JoystickButton1;
        case BindAction::GearUp: return KeyCode::JoystickButton2;
        case BindAction::GearDown: return KeyCode::JoystickButton3;
        case BindAction::Reset: return KeyCode::JoystickButton7;
        default: return KeyCode::None;
    }
}

// Relies on the order of KeyCode: the keyboard keys lie between None and Mouse0, both excluded.
bool ControlBindings::IsKeyboardKey(KeyCode key) { return key > KeyCode::None && key < KeyCode::Mouse0; }

bool ControlBindings::IsPadButton(KeyCode key) {
    return key >= KeyCode::JoystickButton0 && key <= KeyCode::JoystickButton9;
}

KeyCode ControlBindings::Key(BindAction action) {
    const auto saved = static_cast<KeyCode>(PlayerPrefs::GetInt(KeyPref(action)));
    return IsKeyboardKey(saved) ? saved : DefaultKey(action);
}

KeyCode ControlBindings::Pad(BindAction action) {
    if (!HasPadButton(action)) return KeyCode::None;
    const auto saved = static_cast<KeyCode>(PlayerPrefs::GetInt(PadPref(action)));
    return IsPadButton(saved) ? saved : DefaultPad(action);
}

// Example: with the defaults, SetKey(Gas, DownArrow) saves UpArrow for Brake and DownArrow for
// Gas.
bool ControlBindings::SetKey(BindAction action, KeyCode key) {
    if (!IsKeyboardKey(key)) return false;
    // Read before anything is written, since the other action inherits it.
    const KeyCode old = Key(action);
    for (BindAction other : Actions()) {
        // Compares the key in effect, not the saved value, so a clash with another action's
        // unsaved default is found too.
        if (other != action && Key(other) == key) PlayerPrefs::SetInt(KeyPref(other), static_cast<int>(old));
    }
    PlayerPrefs::SetInt(KeyPref(action), static_cast<int>(key));
    return true;
}

// The same swap among pad buttons: giving Handbrake JoystickButton1 hands JoystickButton0 to
// Clutch when both stand at their defaults.
bool ControlBindings::SetPad(BindAction action, KeyCode button) {
    if (!HasPadButton(action) || !IsPadButton(button)) return false;
    const KeyCode old = Pad(action);
    for (BindAction other : Actions()) {
        if (other != action && HasPadButton(other) && Pad(other) == button)
            PlayerPrefs::SetInt(PadPref(other), static_cast<int>(old));
    }
    PlayerPrefs::SetInt(PadPref(action), static_cast<int>(button));
    return true;
}

void ControlBindings::ResetToDefaults() {
    for (BindAction a : Actions()) {
        PlayerPrefs::DeleteKey(KeyPref(a));
        PlayerPrefs::DeleteKey(PadPref(a));
    }
}

}  // namespace game
