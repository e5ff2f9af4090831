#pragma once
// Keys by code. Mouse buttons are keys too (Mouse0 = left, Mouse1 = right, Mouse2 = middle);
// JoystickButton0… are the game pad's buttons (0 = A/south, 1 = B/east, 2 = X/west, 3 = Y/north,
// 4 = left shoulder, 5 = right shoulder, 6 = back, 7 = start).

#include <string_view>

namespace engine {

enum class KeyCode : int {
    None = 0,
    Backspace, Tab, Return, Escape, Space, Delete, Insert, Home, End, PageUp, PageDown,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, Comma, Period, Slash, Backslash, Semicolon, Quote, LeftBracket, RightBracket, BackQuote,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPlus, KeypadMinus, KeypadEnter,
    Mouse0, Mouse1, Mouse2,
    JoystickButton0, JoystickButton1, JoystickButton2, JoystickButton3, JoystickButton4,
    JoystickButton5, JoystickButton6, JoystickButton7, JoystickButton8, JoystickButton9,
    Count
};

/// "A", "Space", "LeftArrow", "F5" …; "None" for out-of-range codes.
std::string_view KeyName(KeyCode key);
/// Inverse of KeyName (exact, case-sensitive); KeyCode::None when unknown.
KeyCode KeyFromName(std::string_view name);

}  // namespace engine
