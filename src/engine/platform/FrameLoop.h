#pragma once
// One frame of the engine, in this order (both drivers run it):
//   1. input: the driver's source writes InputState, then it latches this frame's edges and
//      smooths the axes; systems' BeginFrame;
//   2. a pending scene load is carried out; Start runs for components that have not started;
//   3. fixed steps: an accumulator gains deltaTime; while it holds fixedDeltaTime: every
//      FixedUpdate, then the systems' FixedStep (physics steps and delivers its trigger and
//      collision events), then AfterFixedStep; after the loop, AfterFixedSteps (once a frame);
//   4. systems' BeforeUpdate (UI pointer dispatch), every Update; then due invokes and coroutines;
//   5. every LateUpdate;
//   6. rendering: systems' Render by order (cameras 0, UI canvases 100, OnGUI overlays 200);
//   7. end of frame: destroyed objects are removed; systems' EndFrame (the store commits).

#include "engine/core/Engine.h"
#include "engine/input/InputState.h"

#include <functional>

namespace engine {

class FrameLoop {
public:
    /// Writes input for the frame about to run (called in step 1, before the edges are latched).
    using InputSource = std::function<void(InputState&)>;

    explicit FrameLoop(Engine& engine) : engine_(engine) {}

    /// Runs one frame that lasted `realDelta` seconds of real (or virtual) time.
    void RunFrame(double realDelta, const InputSource& source = {});
    Engine& engine() { return engine_; }

private:
    Engine& engine_;
};

}  // namespace engine
