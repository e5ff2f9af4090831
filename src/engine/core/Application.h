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
};

}  // namespace engine
