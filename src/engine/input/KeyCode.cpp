/*
 * Translates between key codes and their names through one table whose position is the numeric
 * code, so both directions agree as long as the table follows the enum's order.
 */
#include "engine/input/KeyCode.h"

#include <array>

namespace engine {

namespace {
// The array length comes from KeyCode::Count: an extra name fails to compile, and a forgotten one
// leaves an empty last entry.
constexpr std::array<std::string_view, static_cast<std::size_t>(KeyCode::Count)> kNames = {
    "None",
    "Backspace", "Tab", "Return", "Escape", "Space", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U",
    "V", "W", "X", "Y", "Z",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "Comma", "Period", "Slash", "Backslash", "Semicolon", "Quote", "LeftBracket",
    "RightBracket", "BackQuote",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPlus", "KeypadMinus", "KeypadEnter",
    "Mouse0", "Mouse1", "Mouse2",
    "JoystickButton0", "JoystickButton1", "JoystickButton2", "JoystickButton3", "JoystickButton4",
    "JoystickButton5", "JoystickButton6", "JoystickButton7", "JoystickButton8", "JoystickButton9",
};
// Catches a missing name, but not two names swapped in the middle.
static_assert(kNames.back() == "JoystickButton9", "KeyCode names out of step with the enum");
}  // namespace

std::string_view KeyName(KeyCode key) {
    auto i = static_cast<std::size_t>(key);
    // A negative code becomes a huge unsigned number, so this one comparison rejects both ends.
    return i < kNames.size() ? kNames[i] : "None";
}

KeyCode KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<KeyCode>(i);
    // Same result as for the name "None", so callers can't tell the two apart.
    return KeyCode::None;
}

}  // namespace engine
