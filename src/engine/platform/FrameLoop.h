#pragma once
// One frame of the engine, in this order (both drivers run it):
//   1. input: the driver's source writes InputState (then the frame tap sees it, see FrameTap),
//      then it latches this frame's edges and smooths the axes; systems' BeginFrame;
//   2. a pending scene load is carried out; Start runs for components that have not started;
//   3. fixed steps: an accumulator gains deltaTime; while it holds fixedDeltaTime: every
//      FixedUpdate, then the systems' FixedStep (physics steps and delivers its trigger and
//      collision events), then AfterFixedStep; after the loop, AfterFixedSteps (once a frame);
//   4. systems' BeforeUpdate (UI pointer dispatch), every Update; then due invokes and coroutines;
//   5. every LateUpdate;
//   6. rendering: systems' Render by order (cameras 0, UI canvases 100, OnGUI overlays 200);
//   7. end of frame: destroyed objects are removed; systems' EndFrame (the store commits).
// While a developer holds the game's step (Application::PauseSteps, window runs only), a frame
// runs steps 1, 6 and 7 only, with no time passing.

#include "engine/core/Engine.h"
#include "engine/input/InputState.h"

#include <functional>

namespace engine {

/// Watches (a recording) or replaces (a replay) the length and the input of every frame, whichever
/// driver runs it. One per process, installed with FrameLoop::SetTap.
class FrameTap {
public:
    virtual ~FrameTap() = default;
    /// Before the clocks advance: the real length of the frame about to run, which a replay may
    /// replace by the recorded one.
    virtual void FrameLength(double& realDelta) { (void)realDelta; }
    /// After the driver's source wrote the frame's input, before its edges are latched.
    virtual void FrameInput(InputState& input) { (void)input; }
};

class FrameLoop {
public:
    /// Writes input for the frame about to run (called in step 1, before the edges are latched).
    using InputSource = std::function<void(InputState&)>;

    /// Installs the frame tap of every loop of the process (null: none); returns the previous one.
    static FrameTap* SetTap(FrameTap* tap);
    static FrameTap* tap();

    explicit FrameLoop(Engine& engine) : engine_(engine) {}

    /// Runs one frame that lasted `realDelta` seconds of real (or virtual) time.
    void RunFrame(double realDelta, const InputSource& source = {});
    Engine& engine() { return engine_; }

private:
    Engine& engine_;
};

}  // namespace engine
