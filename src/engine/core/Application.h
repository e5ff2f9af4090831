#pragma once
// The running program: quitting, platform name.

#include <string>

namespace engine {

class Application {
public:
    /// Asks the driver to stop after the current frame.
    static void Quit(int exitCode = 0);
    static bool isQuitting();
    static int exitCode();
    /// "linux", "android", … — what the build runs on.
    static std::string platform();
    /// True in a windowed run, false headless.
    static bool isWindowed();
    static void SetWindowed(bool windowed);
    /// False while the window has lost the input focus (always true headless); the window
    /// driver sets it from the window's focus events.
    static bool isFocused();
    static void SetFocused(bool focused);
    /// Clears the quit request (a new Engine does this).
    static void ResetQuit();

    /// A developer's pause of the game's step (what an editor's pause button does): while held,
    /// each frame still reads input, runs the systems' BeginFrame and draws, but loads no scene,
    /// runs no fixed step, Update or LateUpdate, and game time stands still. Only window runs
    /// hold; headless runs ignore the request. StepOneFrame lets exactly one frame run and then
    /// holds again. A new Engine releases the hold.
    static void PauseSteps();
    static void ResumeSteps();
    static void StepOneFrame();
    /// True while the step is paused (including during a frame granted by StepOneFrame).
    static bool stepsPaused();
    /// True when the frame loop should skip the game's step now: paused and no frame granted.
    static bool stepsHeld();
    /// Called by the frame loop after a frame's step ran: uses up a frame StepOneFrame granted.
    static void StepRan();
};

}  // namespace engine
