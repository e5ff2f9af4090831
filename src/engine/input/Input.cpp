/*
 * Holds the single InputState behind Input, built on the first call to state(), and turns mouse
 * button numbers into key codes.
 */
#include "engine/input/Input.h"

namespace engine {

InputState& Input::state() {
    static InputState s;
    return s;
}

namespace {
KeyCode MouseKey(int b) {
    switch (b) {
        case 0: return KeyCode::Mouse0;
        case 1: return KeyCode::Mouse1;
        case 2: return KeyCode::Mouse2;
        // Numbers other than 0 to 2 name no mouse button.
        default: return KeyCode::None;
    }
}
}  // namespace

bool Input::GetMouseButton(int b) { return state().GetKey(MouseKey(b)); }
bool Input::GetMouseButtonDown(int b) { return state().GetKeyDown(MouseKey(b)); }
bool Input::GetMouseButtonUp(int b) { return state().GetKeyUp(MouseKey(b)); }

}  // namespace engine
