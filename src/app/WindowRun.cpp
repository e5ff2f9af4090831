// The windowed run: the SDL2 window driver with the OpenGL renderer, until the window closes, the
// game quits, --frames N frames ran or --seconds S of game time passed (then --screenshot PATH
// holds the last frame). With --report json
// it prints the run's frame times and draw calls as one JSON object, for the frame-time bench.
#include "WindowRun.h"

#include "ScriptSession.h"

#include "engine/core/Engine.h"
#include "engine/platform/WindowDriver.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace app {

namespace {

// The value below which a fraction q of the sorted samples lie (nearest rank).
template <typename T>
double Percentile(std::vector<T> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return static_cast<double>(v[std::min(rank, v.size() - 1)]);
}

}  // namespace

int RunWindowed(const AppOptions& options, ScriptSession& session) {
    engine::Engine& engine = engine::Engine::Current();
    engine::WindowDriver::Options w;
    w.width = options.windowWidth;
    w.height = options.windowHeight;
    w.fullscreen = options.fullscreen;
    w.frames = std::max<std::int64_t>(options.frames, 0);
    w.seconds = std::max(options.seconds, 0.0);
    w.screenshotPath = options.screenshot;
    w.devOverlay = options.dev;
    // Benchmarks measure the frame's own cost, without waiting for the display.
    w.uncapped = std::getenv("RIDGEBACK_UNCAPPED") != nullptr;
    if (!options.screenshot.empty() && options.frames <= 0 && !(options.seconds > 0.0)) {
        std::fprintf(stderr,
                     "ridgeback: --screenshot needs --frames N or --seconds S (the run's last frame is saved)\n");
        return 2;
    }
    engine::WindowDriver driver(engine, w);
    if (!driver.Open()) {
        std::fprintf(stderr, "ridgeback: cannot open a window (no display? try --headless)\n");
        return 1;
    }
    const auto wallStart = std::chrono::steady_clock::now();
    // Zero frames: the window opens and the scene is built and started, then the run ends.
    int code = 0;
    if (options.frames == 0 || options.seconds == 0.0)
        engine.RunSceneLoadAndStarts();
    else
        code = driver.Run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    nlohmann::json j;
    code = session.Finish(engine, code, j);

    if (options.report == "json") {
        // Frame 1 builds the scene and uploads meshes: the figures leave it out when there are more.
        std::vector<float> ms = driver.frameTimes();
        std::vector<int> calls = driver.drawCalls();
        if (ms.size() > 1) {
            ms.erase(ms.begin());
            calls.erase(calls.begin());
        }
        j["frames"] = engine.frames();
        j["gameTime"] = engine.time().time;
        j["wallTime"] = wall;
        j["scene"] = engine.activeScene().name;
        j["frameMsMedian"] = Percentile(ms, 0.5);
        j["frameMsP95"] = Percentile(ms, 0.95);
        j["frameMsMax"] = Percentile(ms, 1.0);
        j["drawCallsMedian"] = Percentile(calls, 0.5);
        j["frameMs"] = ms;
        std::cout << j.dump() << std::endl;
    }
    return code;
}

}  // namespace app
