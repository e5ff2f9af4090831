#pragma once
// Game time of the current Engine. Scaled values follow timeScale; "unscaled" and "realtime"
// values follow the driver's clock (the virtual clock in headless runs).

#include <cstdint>

namespace engine {

class Time {
public:
    /// Scaled seconds since the engine started (at the start of this frame).
    static float time();
    static double timeAsDouble();
    /// Scaled seconds of this frame (the real frame time capped at maximumDeltaTime, times
    /// timeScale). Inside FixedUpdate it reads fixedDeltaTime.
    static float deltaTime();
    /// Real seconds of this frame, uncapped and unscaled.
    static float unscaledDeltaTime();
    static float unscaledTime();
    /// Game seconds per fixed step (0.02 by default).
    static float fixedDeltaTime();
    /// Values <= 0 are refused with an error.
    static void SetFixedDeltaTime(float seconds);
    /// Scaled time of the current (or last) fixed step.
    static float fixedTime();
    /// 1 = normal speed, 0 = stopped. Negative values are refused with an error.
    static float timeScale();
    static void SetTimeScale(float scale);
    /// Scaled seconds since the last scene load completed.
    static float timeSinceLevelLoad();
    /// Frames started so far (1 during the first frame).
    static std::int64_t frameCount();
    /// Real seconds since the engine started (virtual clock in headless runs).
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    /// Cap of a frame's real time before scaling (1/3 s).
    static float maximumDeltaTime();
    /// True while FixedUpdate and the systems' FixedStep run.
    static bool inFixedTimeStep();
    /// Fixed steps run so far.
    static std::int64_t fixedStepCount();
};

}  // namespace engine
