#pragma once
// WindowDriver: runs the engine in a desktop window. SDL2 gives the window, the OpenGL context and
// the events; the real clock drives the shared FrameLoop; the OpenGL renderer draws the cameras;
// Dear ImGui (its SDL2 and OpenGL3 back ends, owned here) draws the UI canvases and the developer
// overlay on top.
//
// Per frame: events go to ImGui and to the SDL input source (F11 toggles fullscreen, closing the
// window quits); ImGui starts its frame; the engine runs one frame (step 6 draws 3-D at order 0,
// the UI at 100, OnGUI at 200); the overlay (with --dev) and ImGui's draw lists are drawn; a
// screenshot asked for is written; the picture is shown (vsync, or a 60 Hz cap where the display
// has none). While the window is minimised the driver sleeps in SDL_WaitEvent and the game does
// not advance. RIDGEBACK_GLES=1 in the environment asks for an OpenGL ES 3.0 context first (the
// phones' renderer path, on a desktop); with --dev, OpenGL errors of the frame are logged once.
//
//   engine::WindowDriver driver(engine, {.width = 1280, .height = 720});
//   if (!driver.Open()) return 1;
//   return driver.Run();

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Engine;

class WindowDriver {
public:
    struct Options {
        int width = 1280;         ///< Window width in screen points, 160..16384
        int height = 720;         ///< Window height in screen points, 120..16384
        bool fullscreen = false;  ///< Start on the whole desktop (F11 switches)
        bool vsync = true;        ///< Wait for the display; without one, cap at 60 Hz
        bool uncapped = false;    ///< Neither vsync nor cap (benchmarks)
        std::string title = "Ridgeback";
        std::int64_t frames = 0;  ///< Quit after this many frames; 0 = until quit
        /// Quit after the frame at which this much game time at time scale 1 has passed: the
        /// frames' real lengths, each counted as at most the engine's maximumDeltaTime, a frame
        /// whose step is held (F6) as none. 0 = until quit (with `frames`, the first to come).
        double seconds = 0.0;
        std::string screenshotPath;  ///< Save the last frame (frame `frames` or the one `seconds` ends) here as PNG
        bool devOverlay = false;     ///< Frame time and draw-call read-out (--dev)
    };

    WindowDriver(Engine& engine, Options options);
    ~WindowDriver();
    WindowDriver(const WindowDriver&) = delete;
    WindowDriver& operator=(const WindowDriver&) = delete;

    /// Creates the window, the GL context (3.3 core, else ES 3.0), ImGui and the renderer. False
    /// with the reason logged when any of them fails (e.g. no display).
    bool Open();
    /// Runs frames until Application::Quit, the window is closed, or `frames` frames ran or
    /// `seconds` passed. Returns
    /// the exit code (Application::exitCode, or 1 when a screenshot could not be written).
    int Run();

    /// Runs one frame now (Open first). False once the run should stop.
    bool Step();

    /// Frame times (ms, the work of each frame without the wait for the display) of the run.
    const std::vector<float>& frameTimes() const { return m_frameTimes; }
    /// Draw calls of each frame of the run.
    const std::vector<int>& drawCalls() const { return m_drawCalls; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<float> m_frameTimes;
    std::vector<int> m_drawCalls;
};

}  // namespace engine
