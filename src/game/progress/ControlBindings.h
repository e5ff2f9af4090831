#pragma once
// The player's key and pad bindings of the level's driving controls, changeable on the menu's
// settings page and read by the level scene at the moment of use. Each binding is saved as the
// engine::KeyCode value under a key of its own: "BindKey" + action name for the keyboard,
// "BindPad" + action name for the pad ("BindKeyGas", "BindPadHandbrake"). An absent or invalid
// value reads as the default, so "reset to defaults" just deletes the keys.
//
// The pad steers, accelerates and brakes with its left stick; those three actions have no pad
// button (Pad() gives KeyCode::None). W, A, S, D always act as second keys for the arrows.

#include "engine/input/KeyCode.h"

#include <array>
#include <string>

namespace game {

enum class BindAction { SteerLeft, SteerRight, Gas, Brake, Handbrake, Clutch, GearUp, GearDown, Reset };

class ControlBindings {
public:
    static constexpr int kActionCount = 9;
    static const std::array<BindAction, kActionCount>& Actions();

    /// "SteerLeft", "Gas", "Handbrake" … (the suffix of the saved keys).
    static const char* Name(BindAction action);
    /// "BindKey" + Name(action) and "BindPad" + Name(action).
    static std::string KeyPref(BindAction action);
    static std::string PadPref(BindAction action);

    static engine::KeyCode DefaultKey(BindAction action);
    /// KeyCode::None for the actions the pad's stick drives.
    static engine::KeyCode DefaultPad(BindAction action);
    /// The actions that take a pad button.
    static bool HasPadButton(BindAction action) { return DefaultPad(action) != engine::KeyCode::None; }

    /// The saved binding, or the default when absent or not a keyboard key.
    static engine::KeyCode Key(BindAction action);
    /// The saved pad button, or the default when absent or not a pad button.
    static engine::KeyCode Pad(BindAction action);

    /// Binds a keyboard key (not a mouse or pad button, not None; false and nothing saved
    /// otherwise). An action that held the key takes this action's old key, so no key drives two
    /// actions.
    static bool SetKey(BindAction action, engine::KeyCode key);
    /// Binds a pad button (JoystickButton0…9) to an action that has one; swaps like SetKey.
    static bool SetPad(BindAction action, engine::KeyCode button);

    /// Deletes every saved binding: all actions read their defaults again.
    static void ResetToDefaults();

    static bool IsKeyboardKey(engine::KeyCode key);
    static bool IsPadButton(engine::KeyCode key);
};

}  // namespace game
