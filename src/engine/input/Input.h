#pragma once
// Input as the game reads it, for the current frame.
//
// Axes (GetAxis smoothed like a keyboard axis: sensitivity 3/s toward the pressed side, gravity
// 3/s back to 0, snapping through 0 on reversal; pad sticks unsmoothed with a 0.19 dead zone):
//   "Horizontal"  A/D, Left/Right arrows, pad left stick x
//   "Vertical"    W/S, Up/Down arrows, pad left stick y
//   "Sideways"    A/D, pad left stick x           (free-view cameras)
//   "Forwards"    W/S, pad left stick y
//   "Upwards"     E/Q, PageUp/PageDown, pad right stick y
//   "Mouse X", "Mouse Y"     mouse movement × 0.1 per pixel (y up), pad right stick x / y
//   "Mouse ScrollWheel"      wheel notches × 0.1
// Buttons (also readable as axes 0/1):
//   "Jump"  Space, pad button 0       "Fire1"  Left Ctrl, mouse 0, pad button 1 (… trigger)
//   "Fire2" Left Alt, mouse 1, pad 2  "Fire3"  Left Shift, mouse 2, pad button 3
// Pointers: the mouse is pointer id -1, touches 0, 1, …; pixels with origin bottom-left.
// acceleration(): the device accelerometer where a source supplies one, else the pad's left
// stick or the arrow keys (x = Horizontal, y = Vertical, z = -1 minus the tilt), so the tilt
// layouts stay playable on a desktop.

#include "engine/input/InputState.h"

namespace engine {

class Input {
public:
    /// The state sources write (one per process; drivers reset it when they start).
    static InputState& state();

    static bool GetKey(KeyCode k) { return state().GetKey(k); }
    static bool GetKeyDown(KeyCode k) { return state().GetKeyDown(k); }
    static bool GetKeyUp(KeyCode k) { return state().GetKeyUp(k); }
    static bool anyKey() { return state().anyKey(); }
    static bool anyKeyDown() { return state().anyKeyDown(); }
    static float GetAxis(std::string_view name) { return state().GetAxis(name); }
    static float GetAxisRaw(std::string_view name) { return state().GetAxisRaw(name); }
    static bool GetButton(std::string_view name) { return state().GetButton(name); }
    static bool GetButtonDown(std::string_view name) { return state().GetButtonDown(name); }
    static bool GetButtonUp(std::string_view name) { return state().GetButtonUp(name); }
    /// 0 = left, 1 = right, 2 = middle.
    static bool GetMouseButton(int b);
    static bool GetMouseButtonDown(int b);
    static bool GetMouseButtonUp(int b);
    static Vector2 mousePosition() { return state().mousePosition(); }
    static Vector2 mouseScrollDelta() { return state().mouseScrollDelta(); }
    /// Pointer events of this frame, in arrival order.
    static const std::vector<PointerEvent>& pointerEvents() { return state().pointerEvents(); }
    static int touchCount() { return static_cast<int>(state().touches().size()); }
    static Vector3 acceleration() { return state().acceleration(); }
    static int screenWidth() { return state().screenWidth(); }
    static int screenHeight() { return state().screenHeight(); }
};

}  // namespace engine
