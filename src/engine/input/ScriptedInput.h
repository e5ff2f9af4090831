#pragma once
// A scripted input source for headless runs and tests: keys, pad axes, tilt and touches on a
// timeline of the run's real clock (the virtual clock of the headless driver), in seconds.
//
//   engine::ScriptedInput script;
//   script.Hold(engine::KeyCode::UpArrow, 0.5, 3.0)       // gas from 0.5 s to 3 s
//         .Tap(engine::KeyCode::Space, 2.0)                // one frame of handbrake at 2 s
//         .Drag(0, {900, 200}, {1000, 200}, 1.0, 1.5);     // a finger moving right
//   driver.SetInputScript(script);

#include "engine/input/InputState.h"

#include <cstdint>
#include <vector>

namespace engine {

class ScriptedInput {
public:
    /// Holds the key while start <= t < end (end < 0: until the run ends).
    ScriptedInput& Hold(KeyCode key, double start, double end = -1.0);
    /// Presses the key in the first frame at or after `at` and releases it in the next.
    ScriptedInput& Tap(KeyCode key, double at);
    /// Sets a pad axis to value while start <= t < end, 0 otherwise.
    ScriptedInput& Pad(PadAxis axis, float value, double start, double end = -1.0);
    /// Device tilt in g while start <= t < end (outside: no sensor).
    ScriptedInput& Tilt(const Vector3& g, double start, double end = -1.0);
    /// A touch (pointer id >= 0) down at `from` at start, moving in a straight line, up at `to`
    /// at end. A start == end gives a press and release in one frame.
    ScriptedInput& Drag(int pointerId, Vector2 from, Vector2 to, double start, double end);

    /// Writes the input of the frame whose clock reads t (called once per frame, t growing).
    void Apply(double t, InputState& in);
    /// The HeadlessDriver script form: reads the clock from Time::realtimeSinceStartup.
    void operator()(std::int64_t frame, InputState& in);

private:
    struct KeySpan {
        KeyCode key;
        double start, end;
        bool tap;
        int tapState = 0;  // 0 waiting, 1 pressed this frame, 2 done
    };
    struct PadSpan {
        PadAxis axis;
        float value;
        double start, end;
    };
    struct TiltSpan {
        Vector3 g;
        double start, end;
    };
    struct DragSpan {
        int id;
        Vector2 from, to;
        double start, end;
        int state = 0;  // 0 waiting, 1 down, 2 done
    };
    static bool Inside(double t, double start, double end) { return t >= start && (end < 0.0 || t < end); }
    std::vector<KeySpan> keys_;
    std::vector<PadSpan> pads_;
    std::vector<TiltSpan> tilts_;
    std::vector<DragSpan> drags_;
};

}  // namespace engine
