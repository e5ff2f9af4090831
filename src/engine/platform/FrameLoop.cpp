#include "engine/platform/FrameLoop.h"

#include "engine/core/Application.h"
#include "engine/input/Input.h"

namespace engine {

namespace {
FrameTap* g_tap = nullptr;
}  // namespace

FrameTap* FrameLoop::SetTap(FrameTap* tap) {
    FrameTap* previous = g_tap;
    g_tap = tap;
    return previous;
}

FrameTap* FrameLoop::tap() { return g_tap; }

void FrameLoop::RunFrame(double realDelta, const InputSource& source) {
    Engine& e = engine_;
    // 1. time and input
    if (g_tap) g_tap->FrameLength(realDelta);
    // A held step (Application::PauseSteps, window runs only) keeps game time still.
    e.BeginFrame(Application::stepsHeld() ? 0.0 : realDelta);
    InputState& input = Input::state();
    if (source) source(input);
    if (g_tap) g_tap->FrameInput(input);
    input.BeginFrame(static_cast<float>(e.time().unscaledDeltaTime));
    e.RunSystemsBeginFrame();
    // While the step is held (a system's BeginFrame may just have resumed it) the frame only draws.
    if (!Application::stepsHeld()) {
        // 2. scene load, Start
        e.RunSceneLoadAndStarts();
        // 3. fixed steps (FixedUpdate, physics, its events)
        e.RunFixedSteps();
        // 4. Update, invokes, coroutines
        e.RunUpdate();
        e.RunInvokesAndCoroutines();
        // 5. LateUpdate
        e.RunLateUpdate();
        Application::StepRan();
    }
    // 6. cameras, canvases, OnGUI overlays
    e.RunRender();
    // 7. destroyed objects removed; the store commits
    e.RunEndFrame();
}

}  // namespace engine
