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
    /// Clears the quit request (a new Engine does this).
    static void ResetQuit();
};

}  // namespace engine
