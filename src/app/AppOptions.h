#pragma once
// What the ridgeback command line asked for (parsed in main.cpp).

#include <cstdint>
#include <string>

namespace app {

struct AppOptions {
    bool headless = false;     ///< --headless: no window, virtual clock
    std::string scene;         ///< --scene NAME; empty = "Menu", else "Showcase", else "Empty" (the first registered)
    std::int64_t frames = -1;  ///< --frames N: stop after N frames (0 = set up and quit; -1 = not given), 0..1e9
    double seconds = -1.0;  ///< --seconds S: stop after S s of game time (0 = set up and quit; < 0 = not given), 0..1e7
    double frameTime = 1.0 / 60.0;  ///< --frame-time S: headless frame length in s, 0.0001..1
    std::string dataDir;            ///< --data-dir DIR: saved progress directory (empty = default)
    std::string contentDir;         ///< --content-dir DIR: content root (empty = default)
    bool dev = false;               ///< --dev: developer keys and overlay
    std::string logLevel = "info";  ///< --log-level: debug, info, warning, error, off
    std::string report;             ///< --report json: print a JSON report at the end
    std::string scenario;           ///< --scenario NAME: a scripted run the scenes understand
    int windowWidth = 1280;         ///< --window WxH: window size in screen points, 160..16384
    int windowHeight = 720;         ///< (height of --window), 120..16384
    bool fullscreen = false;        ///< --fullscreen: start on the whole desktop
    std::string screenshot;         ///< --screenshot PATH: save the last frame as PNG (window runs)
    std::string script;             ///< --script FILE: play this script into the game
    std::string record;             ///< --record FILE: write the run's input here
    std::string replay;             ///< --replay FILE: play a recording back headless
    int level = 1;         ///< --level N: level 1..60 of the scene "Game" (written to LevelToOpen) and of LevelPreview
    bool offline = false;  ///< --offline: no network, whatever --network says
    std::string network = "auto";  ///< --network auto|on|off: reachability (auto: a default route exists)
    std::string promoServer;       ///< --promo-server HOST[:PORT]: where promotions come from (empty = none)
    bool autopilot = false;        ///< --autopilot: the autopilot drives the level
    std::string telemetryUdp;      ///< --telemetry-udp HOST:PORT: the car's state as one datagram per physics step
    std::uint32_t seed = 0;        ///< --seed N: seed of engine::Random, 1..4294967295 (0 = from the clock)
};

}  // namespace app
