#pragma once
// What the input sources write and Input reads. A source (the scripted source of headless runs
// and tests, the SDL source of the window driver) calls the setters between frames or in the
// input step; BeginFrame (step 1 of the frame) latches the edges of this frame and smooths the
// keyboard axes.
//
// Pointers: the mouse is pointer id -1; touches use their finger index 0, 1, …. Positions are in
// pixels with (0, 0) at the bottom-left corner of the screen, y up.

#include "engine/input/KeyCode.h"
#include "engine/math/Math.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class PointerPhase { Down, Move, Up, Cancel };

struct PointerEvent {
    int id = -1;         ///< -1 mouse, 0… touches
    Vector2 position{};  ///< pixels, origin bottom-left
    PointerPhase phase = PointerPhase::Down;
};

/// Game-pad axes a source can set, each -1..1 (triggers 0..1).
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

class InputState {
public:
    static constexpr int kKeyCount = static_cast<int>(KeyCode::Count);

    /// Everything the sources wrote for the frame about to run, before BeginFrame latches it: what
    /// a recording keeps of a frame and a replay writes back, so the frame reads the same input.
    struct Pending {
        std::array<bool, kKeyCount> held{};  ///< keys held now
        std::array<bool, kKeyCount> down{};  ///< down edges since the last BeginFrame
        std::array<bool, kKeyCount> up{};    ///< up edges since the last BeginFrame
        std::array<float, static_cast<int>(PadAxis::Count)> pad{};
        bool padConnected = false;
        std::vector<PointerEvent> pointers;  ///< in arrival order
        Vector2 mousePosition{}, mouseDelta{}, scroll{};
        std::optional<Vector3> acceleration;
        int screenWidth = 1280, screenHeight = 720;
    };

    InputState();

    // --- written by sources ---
    /// Holds or releases a key; a change records a down or up edge for the next BeginFrame, so a
    /// press and release within one frame still reads GetKeyDown and GetKeyUp.
    void SetKey(KeyCode key, bool held);
    void KeyDown(KeyCode key) { SetKey(key, true); }
    void KeyUp(KeyCode key) { SetKey(key, false); }
    void ReleaseAllKeys();
    /// Game-pad axis value (-1..1, clamped); y axes are positive up/forward.
    void SetPadAxis(PadAxis axis, float value);
    void SetPadConnected(bool connected) { padConnected_ = connected; }
    /// Pointer in pixels (origin bottom-left); also moves the mouse position for id -1.
    void AddPointerEvent(const PointerEvent& e);
    void SetMousePosition(Vector2 pixels);
    /// Mouse movement this frame in pixels (added up until BeginFrame).
    void AddMouseDelta(Vector2 pixels);
    /// Wheel movement in notches (positive = away from the user), added up until BeginFrame.
    void AddScroll(Vector2 notches);
    /// Device accelerometer in g (x right, y up the screen, z out of the screen; lying flat
    /// face up reads (0, 0, -1)). Once set, it replaces the pad/arrow-key stand-in.
    void SetAcceleration(const Vector3& g);
    void ClearAcceleration() { sensorAcceleration_.reset(); }
    /// Screen (window) size in pixels.
    void SetScreenSize(int width, int height);
    /// Clears everything (a new run).
    void Reset();
    /// What the sources wrote since the last BeginFrame (see Pending).
    Pending PendingFrame() const;
    /// Replaces what the sources wrote since the last BeginFrame by `frame` (a replay).
    void SetPendingFrame(const Pending& frame);

    // --- step 1 of the frame ---
    /// Latches this frame's edges, pointer events, mouse delta and scroll; smooths the axes by
    /// the real frame time dt.
    void BeginFrame(float dt);

    // --- read by Input ---
    bool GetKey(KeyCode k) const;
    bool GetKeyDown(KeyCode k) const;
    bool GetKeyUp(KeyCode k) const;
    bool anyKey() const;
    bool anyKeyDown() const;
    /// Named axis value (smoothed); 0 and one warning per name for unknown names.
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    bool HasAxis(std::string_view name) const;
    const std::vector<PointerEvent>& pointerEvents() const { return framePointers_; }
    Vector2 mousePosition() const { return mousePosition_; }
    Vector2 mouseScrollDelta() const { return frameScroll_; }
    Vector3 acceleration() const;
    bool hasAccelerometer() const { return sensorAcceleration_.has_value(); }
    float padAxis(PadAxis a) const { return pad_[static_cast<int>(a)]; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    /// Touches currently down (id >= 0) with their last positions.
    const std::vector<PointerEvent>& touches() const { return touches_; }

private:
    struct Axis {
        enum class Extra { None, MouseX, MouseY, Scroll };
        std::string name;
        std::vector<KeyCode> positive, negative;
        int pad = -1;  // PadAxis index
        Extra extra = Extra::None;
        bool button = false;  // digital: no smoothing
    };
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    const Axis* FindAxis(std::string_view name) const;
    float RawOf(const Axis& a) const;
    /// The axis' key value `keys` with its mouse or pad source laid over it.
    float WithDevices(const Axis& a, float keys) const;
    bool AnyKeyOf(const Axis& a, const std::array<bool, kKeys>& keys) const;
    std::array<bool, kKeys> held_{};
    std::array<bool, kKeys> pendingDown_{};
    std::array<bool, kKeys> pendingUp_{};
    std::array<bool, kKeys> down_{};
    std::array<bool, kKeys> up_{};
    std::array<float, static_cast<int>(PadAxis::Count)> pad_{};
    bool padConnected_ = false;
    std::vector<PointerEvent> pendingPointers_, framePointers_, touches_;
    Vector2 mousePosition_{}, pendingMouseDelta_{}, frameMouseDelta_{}, pendingScroll_{}, frameScroll_{};
    std::optional<Vector3> sensorAcceleration_;
    int screenWidth_ = 1280, screenHeight_ = 720;
    std::vector<Axis> axes_;
    std::vector<float> smoothed_;
    mutable std::vector<std::string> warnedNames_;
};

}  // namespace engine
