#pragma once
// The SDL2 input source of the window driver: turns SDL events into engine::InputState writes.
//   keyboard          → keys (by key symbol, so letters follow the keyboard layout; no repeats)
//   mouse             → pointer -1 (down/up of the left button, moves), Mouse0-2 keys, mouse
//                       delta, wheel
//   touch             → pointers 0, 1, … (the lowest free index per finger), in window pixels
//   game controllers  → pad axes (left stick drives "Horizontal"/"Vertical" and the tilt
//                       stand-in) and JoystickButton0-9; pads plugged in or out while the game
//                       runs are opened and closed on the fly
//   accelerometer     → acceleration in g where SDL has one (a phone, a pad with a motion
//                       sensor); without one the input state falls back to the left stick or
//                       the arrow keys
// Positions are flipped to the engine's convention: pixels from the window's bottom-left, y up.
// Touch events SDL makes from the mouse and mouse events it makes from touches are ignored, so
// one finger is one pointer. Losing the window focus releases every key and pointer.

#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace engine {

class InputState;

class SdlInput {
public:
    /// Writes into Input::state(). Opens the game controllers and the accelerometer present now
    /// (SDL's game-controller and sensor subsystems are started if needed).
    SdlInput();
    /// Writes into `state` (tests).
    explicit SdlInput(InputState& state);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    /// Call once per frame before the events of the frame are handed in.
    void BeginFrame();
    /// Hand in every SDL event of the frame.
    void HandleEvent(const SDL_Event& event);
    /// Call once per frame after the last event, before the frame runs.
    void EndFrame();

    /// The engine's acceleration (g; lying flat face up reads (0, 0, -1)) from an SDL accelerometer
    /// reading (m/s², the reaction to gravity: flat face up reads (0, 0, +9.81)).
    static Vector3 AccelerationFromSensor(const float data[3]);

    /// Game controllers open now.
    int controllerCount() const { return static_cast<int>(m_controllers.size()); }
    bool hasAccelerometer() const { return m_accelerometer != nullptr; }

private:
    struct Controller {
        int32_t instanceId;
        _SDL_GameController* handle;
    };
    struct Finger {
        int64_t touchId;
        int64_t fingerId;
        int pointerId;
        float x, y;  // last position (engine pixels)
    };
    void OpenController(int deviceIndex);
    void CloseController(int32_t instanceId);
    void ClearPad();
    void OpenAccelerometer();
    void ReleaseEverything();
    int PointerIdFor(int64_t touchId, int64_t fingerId, bool create);
    void UpdateWindowSize(uint32_t windowId);

    InputState& m_state;
    bool m_startedSubsystems = false;
    std::vector<Controller> m_controllers;
    std::vector<Finger> m_fingers;
    _SDL_Sensor* m_accelerometer = nullptr;
    int m_windowWidth = 0;
    int m_windowHeight = 0;
    bool m_mouseDown = false;
};

}  // namespace engine
