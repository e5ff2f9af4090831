/*
 * Keeps process-wide flags for quitting, window state and pausing the steps; the functions here
 * only record and report them, and acting on them is left to the callers. While paused,
 * StepOneFrame grants one frame, stepsHeld() turns false, and StepRan uses the grant up.
 */
#include "engine/core/Application.h"

namespace engine {

namespace {
bool g_quit = false;
int g_exitCode = 0;
bool g_windowed = false;
bool g_focused = true;
bool g_stepsPaused = false;
bool g_frameGranted = false;
}  // namespace

void Application::Quit(int exitCode) {
    // The first call decides the exit code: Quit(3) followed by Quit(0) still reports 3.
    if (!g_quit) g_exitCode = exitCode;
    g_quit = true;
}
bool Application::isQuitting() { return g_quit; }
int Application::exitCode() { return g_exitCode; }
std::string Application::platform() {
#if defined(__ANDROID__)
    return "android";
#elif defined(__linux__)
    return "linux";
#elif defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macos";
#else
    return "unknown";
#endif
}
bool Application::isWindowed() { return g_windowed; }
void Application::SetWindowed(bool windowed) { g_windowed = windowed; }
bool Application::isFocused() { return g_focused; }
void Application::SetFocused(bool focused) { g_focused = focused; }
// Clears the pause as well, but leaves the windowed and focused flags alone.
void Application::ResetQuit() {
    g_quit = false;
    g_exitCode = 0;
    g_stepsPaused = false;
    g_frameGranted = false;
}
void Application::PauseSteps() {
    if (g_windowed) g_stepsPaused = true;
}
void Application::ResumeSteps() {
    g_stepsPaused = false;
    g_frameGranted = false;
}
void Application::StepOneFrame() {
    // Grants do not add up: two calls before StepRan still allow one frame.
    if (g_stepsPaused) g_frameGranted = true;
}
bool Application::stepsPaused() { return g_stepsPaused; }
bool Application::stepsHeld() { return g_stepsPaused && !g_frameGranted; }
void Application::StepRan() { g_frameGranted = false; }

}  // namespace engine
