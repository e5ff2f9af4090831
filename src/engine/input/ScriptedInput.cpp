/*
 * Plays a prepared timeline into an InputState. The chained builder calls only append spans; Apply
 * then compares them with the clock and writes keys, pad axes, tilt and touches. Taps and drags
 * keep progress in their spans, so a script plays once and Apply must run once per frame.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <array>

namespace engine {

ScriptedInput& ScriptedInput::Hold(KeyCode key, double start, double end) {
    keys_.push_back({key, start, end, false});
    return *this;
}

ScriptedInput& ScriptedInput::Tap(KeyCode key, double at) {
    keys_.push_back({key, at, -1.0, true});
    return *this;
}

ScriptedInput& ScriptedInput::Pad(PadAxis axis, float value, double start, double end) {
    pads_.push_back({axis, value, start, end});
    return *this;
}

ScriptedInput& ScriptedInput::Tilt(const Vector3& g, double start, double end) {
    tilts_.push_back({g, start, end});
    return *this;
}

ScriptedInput& ScriptedInput::Drag(int pointerId, Vector2 from, Vector2 to, double start, double end) {
    // A negative id is raised to 0 because -1 would mean the mouse; an end before start collapses
    // to start.
    drags_.push_back({std::max(0, pointerId), from, to, start, std::max(start, end)});
    return *this;
}

void ScriptedInput::Apply(double t, InputState& in) {
    // Keys: held when any span of the key says so.
    constexpr int kKeys = static_cast<int>(KeyCode::Count);
    std::array<int, kKeys> want{};  // 0 not mentioned, 1 released, 2 held
    for (KeySpan& k : keys_) {
        int i = static_cast<int>(k.key);
        if (i <= 0 || i >= kKeys) continue;
        bool held;
        if (k.tap) {
            // A tap lasts one Apply call whatever the frame length: with at = 2.0 and frames at
            // 1.99, 2.01 and 2.03, only 2.01 holds it.
            if (k.tapState == 0 && t >= k.start)
                k.tapState = 1;
            else if (k.tapState == 1)
                k.tapState = 2;
            held = k.tapState == 1;
        } else {
            held = Inside(t, k.start, k.end);
        }
        // The larger value wins, so an inactive span can't release a key that another holds.
        want[i] = std::max(want[i], held ? 2 : 1);
    }
    for (int i = 1; i < kKeys; ++i)
        if (want[i]) in.SetKey(static_cast<KeyCode>(i), want[i] == 2);

    // Zeroing comes first in its own pass; otherwise an inactive span could erase an active one.
    // Among overlapping spans the last added wins.
    for (const PadSpan& p : pads_) in.SetPadAxis(p.axis, 0.0f);
    for (const PadSpan& p : pads_)
        if (Inside(t, p.start, p.end)) in.SetPadAxis(p.axis, p.value);

    if (!tilts_.empty()) {
        in.ClearAcceleration();
        for (const TiltSpan& s : tilts_)
            if (Inside(t, s.start, s.end)) in.SetAcceleration(s.g);
    }

    for (DragSpan& d : drags_) {
        if (d.state == 2 || t < d.start) continue;
        if (d.state == 0) {
            in.AddPointerEvent({d.id, d.from, PointerPhase::Down});
            d.state = 1;
        }
        // Not an else of the Down step: a frame that jumps past the whole drag still sends Down,
        // then Up.
        if (t >= d.end) {
            in.AddPointerEvent({d.id, d.to, PointerPhase::Up});
            d.state = 2;
        } else if (t > d.start) {
            float u = static_cast<float>((t - d.start) / (d.end - d.start));
            in.AddPointerEvent({d.id, Vector2::Lerp(d.from, d.to, u), PointerPhase::Move});
        }
    }
}

void ScriptedInput::operator()(std::int64_t /*frame*/, InputState& in) {
    Apply(Time::realtimeSinceStartupAsDouble(), in);
}

}  // namespace engine
