/*
 * Translates SDL events into the engine's InputState: keys, pointers, scroll, pad axes and
 * acceleration. HandleEvent does the work for one event at a time, using the key and axis tables
 * above it and the remembered window size to turn SDL's top-down coordinates into y-up pixels. The
 * mouse is pointer -1 and fingers get ids from 0 up. Open controllers, active fingers and the
 * mouse button are tracked so that a lost focus or an unplugged pad can release what was held.
 */
#include "engine/platform/SdlInput.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"

#include <SDL.h>

#include <algorithm>

namespace engine {
namespace {

// Maps by key symbol, which follows the keyboard layout, not by physical position. The range
// checks need consecutive values on both sides: SDLK_c is SDLK_a + 2 and so gives KeyCode::A + 2.
// Keypad 0 has its own case because SDL places it after keypad 9. Unmapped keys give None, which
// HandleEvent drops.
KeyCode KeyFromSdl(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sym - SDLK_KP_1));
    switch (sym) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_MINUS: return KeyCode::Minus;
        case SDLK_EQUALS: return KeyCode::Equals;
        case SDLK_COMMA: return KeyCode::Comma;
        case SDLK_PERIOD: return KeyCode::Period;
        case SDLK_SLASH: return KeyCode::Slash;
        case SDLK_BACKSLASH: return KeyCode::Backslash;
        case SDLK_SEMICOLON: return KeyCode::Semicolon;
        case SDLK_QUOTE: return KeyCode::Quote;
        case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDLK_BACKQUOTE: return KeyCode::BackQuote;
        case SDLK_KP_0: return KeyCode::Keypad0;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        default: return KeyCode::None;
    }
}

// The order differs from SDL's, which numbers the middle button 2 and the right one 3; here right
// is Mouse1 and middle is Mouse2. Extra buttons give None.
KeyCode MouseKey(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
        case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
        case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
        default: return KeyCode::None;
    }
}

// Uses only JoystickButton0 to JoystickButton9, the range ClearPad releases. A button mapped
// beyond it must be added there too, or it could stay held after the last pad is unplugged.
KeyCode PadButton(uint8_t button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return KeyCode::JoystickButton0;
        case SDL_CONTROLLER_BUTTON_B: return KeyCode::JoystickButton1;
        case SDL_CONTROLLER_BUTTON_X: return KeyCode::JoystickButton2;
        case SDL_CONTROLLER_BUTTON_Y: return KeyCode::JoystickButton3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return KeyCode::JoystickButton4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return KeyCode::JoystickButton5;
        case SDL_CONTROLLER_BUTTON_BACK: return KeyCode::JoystickButton6;
        case SDL_CONTROLLER_BUTTON_START: return KeyCode::JoystickButton7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return KeyCode::JoystickButton8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return KeyCode::JoystickButton9;
        default: return KeyCode::None;
    }
}

// SDL axes run -32768 … 32767 with y down; the engine's pad axes are -1 … 1 with y up.
bool PadAxisFromSdl(uint8_t axis, PadAxis& out, bool& flip) {
    // flip tells the caller to negate the value. Only the two stick Y axes need it; triggers have
    // no up or down.
    flip = false;
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: out = PadAxis::LeftX; return true;
        case SDL_CONTROLLER_AXIS_LEFTY:
            out = PadAxis::LeftY;
            flip = true;
            return true;
        case SDL_CONTROLLER_AXIS_RIGHTX: out = PadAxis::RightX; return true;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            out = PadAxis::RightY;
            flip = true;
            return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = PadAxis::LeftTrigger; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = PadAxis::RightTrigger; return true;
        // out is left unassigned here, so a caller must not read it after false.
        default: return false;
    }
}

}  // namespace

// SDL gives m/s² and reports the push against gravity, so a device at rest shows +g on the axis
// pointing up. Dividing by -g yields units of g pointing along gravity: data {0, 9.80665, 0}
// becomes (0, -1, 0).
Vector3 SdlInput::AccelerationFromSensor(const float data[3]) {
    const float k = -1.0f / SDL_STANDARD_GRAVITY;
    return Vector3(data[0] * k, data[1] * k, data[2] * k);
}

SdlInput::SdlInput() : SdlInput(Input::state()) {}

SdlInput::SdlInput(InputState& state) : m_state(state) {
    // Both subsystems are requested together. If either is not running yet, both are initialised;
    // SDL counts the references, so the matching quit in the destructor does not stop one that
    // other code had started. A failure is only a warning, and keyboard, mouse and touch go on
    // working.
    const Uint32 wanted = SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR;
    if (SDL_WasInit(wanted) != wanted) {
        if (SDL_InitSubSystem(wanted) == 0)
            m_startedSubsystems = true;
        else
            Debug::LogWarning("Game controllers and sensors are unavailable: {}", SDL_GetError());
    }
    // Pads present at start arrive as SDL_CONTROLLERDEVICEADDED events too; opening them here as
    // well is harmless because OpenController skips pads already open.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        // Joysticks without a controller mapping are skipped, as their buttons and axes have no
        // standard meaning.
        if (SDL_IsGameController(i)) OpenController(i);
    }
    OpenAccelerometer();
}

SdlInput::~SdlInput() {
    // Controllers and the sensor are closed first, while their subsystems are still running.
    for (const Controller& c : m_controllers) SDL_GameControllerClose(c.handle);
    m_controllers.clear();
    if (m_accelerometer != nullptr) SDL_SensorClose(m_accelerometer);
    if (m_startedSubsystems) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
}

// Takes a device index, which is valid only until the set of devices changes. Pads are therefore
// remembered by instance id, which stays with a device while it is connected and is what the
// removal event carries.
void SdlInput::OpenController(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    for (const Controller& c : m_controllers) {
        // A pad present at start is reported twice, by the constructor's loop and by its added
        // event; a second entry would open the handle again.
        if (c.instanceId == id) return;
    }
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (pad == nullptr) {
        Debug::LogWarning("Game controller {} could not be opened: {}", deviceIndex, SDL_GetError());
        return;
    }
    m_controllers.push_back(Controller{SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)), pad});
    m_state.SetPadConnected(true);
    const char* name = SDL_GameControllerName(pad);
    Debug::Log("Game controller connected: {}", name != nullptr ? name : "unnamed");
}

// Takes an instance id, not a device index. An id that was never opened, such as that of a plain
// joystick, is ignored.
void SdlInput::CloseController(int32_t instanceId) {
    auto it = std::find_if(m_controllers.begin(), m_controllers.end(),
                           [&](const Controller& c) { return c.instanceId == instanceId; });
    if (it == m_controllers.end()) return;
    SDL_GameControllerClose(it->handle);
    m_controllers.erase(it);
    Debug::Log("Game controller disconnected");
    // With the last pad gone nothing may stay held or deflected.
    if (m_controllers.empty()) ClearPad();
}

// No further events come from an unplugged pad, so a stick left at 0.8 would keep that value
// without this reset. All pads write to the same axes and buttons, which is why it waits until the
// last one is gone.
void SdlInput::ClearPad() {
    // Relies on the PadAxis values running from 0 without gaps, with Count last.
    for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a) m_state.SetPadAxis(static_cast<PadAxis>(a), 0.0f);
    for (int b = static_cast<int>(KeyCode::JoystickButton0); b <= static_cast<int>(KeyCode::JoystickButton9); ++b) {
        m_state.SetKey(static_cast<KeyCode>(b), false);
    }
    m_state.SetPadConnected(false);
}

// Keeps the first accelerometer that opens; one that fails to open is passed over and the search
// goes on.
void SdlInput::OpenAccelerometer() {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        m_accelerometer = SDL_SensorOpen(i);
        if (m_accelerometer != nullptr) return;
    }
}

// Pointers end with Cancel rather than Up, so that a loss of focus can be told from a real
// release. Clearing m_mouseDown and m_fingers makes HandleEvent drop the late button-up,
// finger-motion and finger-up events of these presses, so no pointer ends twice.
void SdlInput::ReleaseEverything() {
    m_state.ReleaseAllKeys();
    if (m_mouseDown) {
        m_state.AddPointerEvent(PointerEvent{-1, m_state.mousePosition(), PointerPhase::Cancel});
        m_mouseDown = false;
    }
    for (const Finger& f : m_fingers) {
        // Uses the position stored at the finger's last event, since no SDL event supplies one
        // here.
        m_state.AddPointerEvent(PointerEvent{f.pointerId, Vector2(f.x, f.y), PointerPhase::Cancel});
    }
    m_fingers.clear();
}

// Finds the pointer id of a finger, matching device and finger together. With create set, an
// unknown finger gets the smallest free id: if 0 and 1 are down and 0 lifts, the next finger
// becomes 0 again. Without create the answer is -2, which is distinct from the mouse's -1.
int SdlInput::PointerIdFor(int64_t touchId, int64_t fingerId, bool create) {
    for (const Finger& f : m_fingers) {
        if (f.touchId == touchId && f.fingerId == fingerId) return f.pointerId;
    }
    if (!create) return -2;
    int id = 0;
    while (std::any_of(m_fingers.begin(), m_fingers.end(), [&](const Finger& f) { return f.pointerId == id; })) ++id;
    // The position is a placeholder until HandleEvent stores the real one in the same event.
    m_fingers.push_back(Finger{touchId, fingerId, id, 0.0f, 0.0f});
    return id;
}

// Refreshes the size used for flipping y and scaling touches. An unknown window or an empty size
// keeps the last good values, and SetScreenSize is called only on a real change.
void SdlInput::UpdateWindowSize(uint32_t windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (window == nullptr) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w > 0 && h > 0 && (w != m_windowWidth || h != m_windowHeight)) {
        m_windowWidth = w;
        m_windowHeight = h;
        m_state.SetScreenSize(w, h);
    }
}

// Nothing to prepare: HandleEvent writes into the state as the events arrive.
void SdlInput::BeginFrame() {}

void SdlInput::HandleEvent(const SDL_Event& e) {
    // Reads the height at the time of the call, so UpdateWindowSize has to run first in each case
    // that uses it. In a window 600 high, SDL's y = 100 becomes 500.
    auto flipY = [&](float y) { return static_cast<float>(m_windowHeight) - y; };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system's auto-repeat sends more key-downs while a key is held; only the first
            // one is a press.
            if (e.key.repeat != 0) break;
            const KeyCode k = KeyFromSdl(e.key.keysym.sym);
            if (k != KeyCode::None) m_state.SetKey(k, e.type == SDL_KEYDOWN);
            break;
        }
        case SDL_MOUSEMOTION:
            // SDL can also send touches as mouse events. The finger cases already handle those
            // touches, so taking both would report one touch as two pointers.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            UpdateWindowSize(e.motion.windowID);
            // A movement only changes sign; the window height plays no part in a difference.
            m_state.AddMouseDelta(Vector2(static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)));
            m_state.AddPointerEvent(
                PointerEvent{-1, Vector2(static_cast<float>(e.motion.x), flipY(static_cast<float>(e.motion.y))),
                             PointerPhase::Move});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            UpdateWindowSize(e.button.windowID);
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (const KeyCode k = MouseKey(e.button.button); k != KeyCode::None) m_state.SetKey(k, down);
            // All three mapped buttons act as keys, but only the left one presses the pointer.
            // Comparing with m_mouseDown drops an up without a down, such as the release after a
            // focus loss has already cancelled the press.
            if (e.button.button == SDL_BUTTON_LEFT && down != m_mouseDown) {
                m_mouseDown = down;
                m_state.AddPointerEvent(
                    PointerEvent{-1, Vector2(static_cast<float>(e.button.x), flipY(static_cast<float>(e.button.y))),
                                 down ? PointerPhase::Down : PointerPhase::Up});
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With a flipped direction SDL reports the wheel values with opposite sign; negating
            // them gives both settings the same meaning.
            const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            m_state.AddScroll(Vector2(e.wheel.preciseX, e.wheel.preciseY) * sign);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse of the mouse check: touches that SDL makes from mouse events are
            // dropped, as the mouse cases cover them.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            UpdateWindowSize(e.tfinger.windowID);
            // Only a finger-down may create an entry. A motion or up of an unknown finger,
            // including one cancelled by a focus loss, gives -2 and is dropped below.
            const int id = PointerIdFor(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;  // a finger that went down before we were listening
            // Touch coordinates are 0 … 1 of the window; the engine wants window pixels, y up.
            const Vector2 p(e.tfinger.x * static_cast<float>(m_windowWidth),
                            (1.0f - e.tfinger.y) * static_cast<float>(m_windowHeight));
            const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                       : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                                : PointerPhase::Move;
            m_state.AddPointerEvent(PointerEvent{id, p, phase});
            // Keeps the latest position for a Cancel that ReleaseEverything may have to send.
            for (Finger& f : m_fingers) {
                if (f.pointerId == id) {
                    f.x = p.x;
                    f.y = p.y;
                }
            }
            // Removed only after the Up event has been added, which frees the id for the next
            // finger.
            if (phase == PointerPhase::Up) {
                std::erase_if(m_fingers, [&](const Finger& f) { return f.pointerId == id; });
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            OpenController(e.cdevice.which);  // a device index
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            CloseController(e.cdevice.which);  // an instance id
            break;
        case SDL_CONTROLLERAXISMOTION: {
            PadAxis axis;
            bool flip = false;
            // Leaves before axis is read, because it has no value when the mapping fails.
            if (!PadAxisFromSdl(e.caxis.axis, axis, flip)) break;
            float v = static_cast<float>(e.caxis.value) / 32767.0f;
            if (flip) v = -v;
            // The negative end reaches -32768 / 32767, about -1.00003, so the clamp is needed to
            // stay within -1 to 1, also after a flip.
            m_state.SetPadAxis(axis, std::clamp(v, -1.0f, 1.0f));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const KeyCode k = PadButton(e.cbutton.button); k != KeyCode::None) {
                m_state.SetKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        case SDL_SENSORUPDATE:
            // Events can come from any open sensor; only those of the accelerometer opened here
            // count.
            if (m_accelerometer != nullptr && e.sensor.which == SDL_SensorGetInstanceID(m_accelerometer)) {
                m_state.SetAcceleration(AccelerationFromSensor(e.sensor.data));
            }
            break;
        case SDL_WINDOWEVENT:
            // SIZE_CHANGED covers resizes by the user and by the program, and SHOWN supplies the
            // size of a window that has not been resized.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
                UpdateWindowSize(e.window.windowID);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Held input is released before the application is marked unfocused, so nothing
                // stays pressed while another window has the focus.
                ReleaseEverything();
                Application::SetFocused(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                Application::SetFocused(true);
            }
            break;
        default: break;
    }
}

void SdlInput::EndFrame() {
    // A width of 0 means no size has been taken yet. Once one is known this costs nothing, and
    // later changes come through the events. With no focused window it tries again next frame.
    if (m_windowWidth == 0) {
        // No event named the window yet: take the one with the keyboard or mouse focus.
        SDL_Window* window = SDL_GetKeyboardFocus();
        if (window == nullptr) window = SDL_GetMouseFocus();
        if (window != nullptr) UpdateWindowSize(SDL_GetWindowID(window));
    }
}

}  // namespace engine
