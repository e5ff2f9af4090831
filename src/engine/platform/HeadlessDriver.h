#pragma once
// Runs the engine without a window: a virtual clock advancing a fixed frame time per frame, no
// rendering device (systems' Render still runs), input from a script. Tests and benchmarks use it.
//
//   engine::Engine engine;
//   engine::HeadlessDriver driver(engine);             // 1/60 s per frame
//   driver.SetInputScript([](std::int64_t frame, engine::InputState& in) {
//       in.SetKey(engine::KeyCode::UpArrow, frame >= 10 && frame < 70);
//   });
//   driver.RunSeconds(2.0);

#include "engine/core/Engine.h"
#include "engine/input/InputState.h"
#include "engine/platform/FrameLoop.h"

#include <cstdint>
#include <functional>

namespace engine {

class HeadlessDriver {
public:
    /// Called at the start of each frame with the number of the frame about to run (1 = first).
    using InputScript = std::function<void(std::int64_t frame, InputState& input)>;

    /// Resets the input state; frameTime is the virtual length of one frame in seconds (> 0).
    explicit HeadlessDriver(Engine& engine, double frameTime = 1.0 / 60.0);

    void SetInputScript(InputScript script) { script_ = std::move(script); }
    double frameTime() const { return frameTime_; }
    void SetFrameTime(double seconds);

    void RunFrame();
    void RunFrames(std::int64_t n);
    /// Runs frames until `gameSeconds` more of scaled game time have passed (or Quit).
    /// Returns the number of frames run. A time scale of 0 would never get there: the run stops
    /// after maxFrames with an error logged.
    std::int64_t RunSeconds(double gameSeconds, std::int64_t maxFrames = 10'000'000);
    /// Runs until Application::Quit() or maxFrames; returns true when quit was asked.
    bool RunUntilQuit(std::int64_t maxFrames);
    /// Runs until pred() is true (checked after each frame) or maxFrames; returns pred().
    bool RunUntil(const std::function<bool()>& pred, std::int64_t maxFrames);

    Engine& engine() { return engine_; }

    /// The number of frames of `frameTime` seconds that make `seconds` of game time at time scale
    /// 1: ceil(seconds / length), where length = min(frameTime, maxDeltaTime) because a longer
    /// frame counts as maxDeltaTime of game time. A quotient within a billionth of a frame (plus
    /// its own rounding) of a whole number counts as that number, so 300000 s at 1/60 s is
    /// exactly 18 000 000 frames although 1/60 is not exact in binary. -1 when the arguments
    /// make no count: a non-finite or negative `seconds`, a `frameTime` not above 0, or a count
    /// above `maxFrames`.
    static std::int64_t FramesForSeconds(double seconds, double frameTime, double maxDeltaTime = 1.0 / 3.0,
                                         std::int64_t maxFrames = 1'000'000'000);

private:
    Engine& engine_;
    FrameLoop loop_;
    double frameTime_;
    InputScript script_;
};

}  // namespace engine
