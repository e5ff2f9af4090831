// ridgeback: the game. In a window by default; --headless runs scenes on a virtual clock for
// tests, benchmarks and level checks, and --report json prints what the run did.

#include "AppOptions.h"
#include "CommandLineChecks.h"
#include "LevelsCommand.h"
#include "ContentCommands.h"
#include "ProgressCommands.h"
#include "ServicesCommands.h"
#include "Scenes.h"
#include "ScriptSession.h"
#include "Systems.h"
#include "WindowRun.h"

#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/RunReport.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/store/PlayerPrefs.h"
#include "game/services/LevelServices.h"
#include "game/ads/PromotionServer.h"
#include "game/progress/SavedProgress.h"
#include "vehicle/diagnostics/TelemetryLink.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

using app::AppOptions;

/// Game time a headless run without --frames, --seconds or a quitting scenario may last.
constexpr double kUnboundedRunCap = 600.0;
/// Game time a scripted headless run may last (a script's waits end it long before).
constexpr double kScriptedRunCap = 24.0 * 3600.0;

// The handler does nothing but set this flag, because logging and quitting are not allowed inside
// a signal handler. InterruptWatch polls it at the end of each frame.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void OnInterrupt(int) { g_interrupted = 1; }

/// Ends a headless run after the current frame on Ctrl+C or SIGTERM, so the report still prints
/// and the store commits.
class InterruptWatch final : public engine::EngineSystem {
public:
    // The isQuitting test keeps the warning to one line and leaves the exit code of a quit already
    // under way alone. 130 is the shell convention for Ctrl+C (128 + signal 2); SIGTERM gets the
    // same code here.
    void EndFrame() override {
        if (g_interrupted && !engine::Application::isQuitting()) {
            engine::Debug::LogWarning("Interrupted; stopping after this frame");
            engine::Application::Quit(130);
        }
    }
};

// Reads WxH, as in 1280x720, with a lower-case x. The outputs are written only on success, so a
// rejected text leaves the caller's size as it was.
bool ParseWindowSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        std::size_t a = 0, b = 0;
        int width = std::stoi(text.substr(0, x), &a);
        int height = std::stoi(text.substr(x + 1), &b);
        // stoi stops quietly at the first character that is not a digit, so both halves must be
        // consumed whole: "12a0x720" reads 2 of 4 characters and "1280x720p" reads 3 of 4, and
        // both are refused.
        if (a != x || b != text.size() - x - 1) return false;
        if (width < 160 || width > 16384 || height < 120 || height > 16384) return false;
        w = width;
        h = height;
        return true;
    } catch (...) {
        // stoi throws when a half has no number ("x720") or one too large for an int; both count
        // as a malformed size.
        return false;
    }
}

// Turns one report value into JSON by its stored type. The key is used only to name the entry in
// the warning.
nlohmann::json ToJson(const engine::RunReport::Value& v, const std::string& key) {
    return std::visit(
        [&](const auto& x) -> nlohmann::json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, engine::RunReport::Raw>) {
                // With exceptions off, a parse error comes back as a discarded value. The text is
                // then written as a JSON string, so one bad entry does not cost the run its whole
                // report.
                auto parsed = nlohmann::json::parse(x.json, nullptr, /*allow_exceptions=*/false);
                if (parsed.is_discarded()) {
                    engine::Debug::LogWarning("Report entry '{}' is not valid JSON; written as text", key);
                    return x.json;
                }
                return parsed;
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no notation for NaN or infinity, so such a figure becomes null.
                return std::isfinite(x) ? nlohmann::json(x) : nlohmann::json(nullptr);
            } else {
                return x;
            }
        },
        v);
}

// Runs the scene on the virtual clock in one of five ways, tested in this order: a replay, zero
// frames, a frame limit, a script, or an open run under a cap. The order matters: a replay ignores
// --frames and --seconds, and an explicit limit also cuts a script short. Afterwards the session
// settles the exit code and the report is printed.
int RunHeadless(engine::Engine& engine, const AppOptions& o, app::ScriptSession& session) {
    engine::HeadlessDriver driver(engine, o.frameTime);
    InterruptWatch watch;
    engine.AddSystem(watch, 1000);
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    auto wallStart = std::chrono::steady_clock::now();
    bool capped = false;
    // --frames and --seconds both make a frame count; with both, the smaller one ends the run.
    std::int64_t limit = o.frames;
    if (o.seconds >= 0.0) {
        const std::int64_t n = engine::HeadlessDriver::FramesForSeconds(o.seconds, o.frameTime);
        // A negative limit means that --frames set none. For example, --seconds 2 at --frame-time
        // 0.25 gives 8 frames: alone that is the limit, with --frames 10 it is still 8, and with
        // --frames 5 it is 5.
        limit = limit < 0 ? n : std::min(limit, n);
    }
    if (session.replaying()) {
        // Exactly the recorded frames, with their own lengths.
        while (session.replayPending() && !engine::Application::isQuitting()) driver.RunFrame();
    } else if (limit == 0) {
        // Zero frames: the scene is built and started, nothing runs (a start-up figure).
        engine.RunSceneLoadAndStarts();
    } else if (limit > 0) {
        driver.RunUntilQuit(limit);
    } else if (session.scripted()) {
        // The script ends the run; its own waits have timeouts.
        driver.RunUntilQuit(static_cast<std::int64_t>(std::ceil(kScriptedRunCap / o.frameTime)));
    } else {
        // The cap is game time, so the frame count depends on the frame length: 600 s at 0.25 s a
        // frame is 2400 frames. Reaching it without a quit sets capped, which logs the warning and
        // marks the report.
        auto cap = static_cast<std::int64_t>(std::ceil(kUnboundedRunCap / o.frameTime));
        capped = !driver.RunUntilQuit(cap);
        if (capped)
            engine::Debug::LogWarning(
                "Headless run stopped after {} frames ({} s of frames): give --frames or --seconds, or a scenario "
                "that quits",
                cap, kUnboundedRunCap);
    }
    // Taken before Finish, so closing a recording and building the report do not count as run
    // time.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    nlohmann::json j;
    // Called even when no report is wanted, because it also closes the recording and decides the
    // exit code.
    const int code = session.Finish(engine, engine::Application::exitCode(), j);
    if (o.report == "json") {
        // Entries the session has already put in j win over report entries of the same name. The
        // fields assigned after this loop overwrite either.
        for (const auto& [key, value] : engine::RunReport::entries())
            if (!j.contains(key)) j[key] = ToJson(value, key);
        j["frames"] = engine.frames();
        j["fixedSteps"] = engine.fixedSteps();
        j["gameTime"] = engine.time().time;
        j["wallTime"] = wall;
        j["scene"] = engine.activeScene().name;
        j["objects"] = engine.objectCount();
        if (capped) j["capped"] = true;
        std::cout << j.dump() << std::endl;
    }
    return code;
}

}  // namespace

// Works from cheap to costly: parse and check the command line, run the commands that need no
// engine, then build the engine, open the stores, install the systems and start the run. Each
// stage may return an exit code, so a mistyped option ends the program before saved progress is
// opened or a window appears.
int main(int argc, char** argv) {
    AppOptions o;
    CLI::App cli{"Ridgeback: an off-road driving game"};
    cli.set_version_flag("--version", "ridgeback 0.1.0");
    cli.add_flag("--headless", o.headless, "Run without a window, on a virtual clock");
    cli.add_option("--scene", o.scene, "Scene to start (default: Menu if present, else Showcase, else Empty)");
    cli.add_option("--frames", o.frames, "Stop after N frames")
        ->check(app::WholeNumber())
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{1000000000}));
    cli.add_option("--seconds", o.seconds,
                   "Stop after S seconds of game time at time scale 1, a frame counting as at most 1/3 s: "
                   "headless ceil(S / frame time) frames; in a window at the frame where the frames' real "
                   "lengths reach S")
        ->check(app::FiniteNumber())
        ->check(CLI::Range(0.0, 1e7));
    cli.add_option("--frame-time", o.frameTime, "Headless frame length in seconds (default 1/60)")
        ->check(app::FiniteNumber())
        ->check(CLI::Range(0.0001, 1.0));
    cli.add_option("--data-dir", o.dataDir, "Directory of the saved progress")->check(app::NotEmpty(app::kDataDirHint));
    cli.add_option("--content-dir", o.contentDir, "Content directory (default: RIDGEBACK_CONTENT_DIR or content/)")
        ->check(CLI::ExistingDirectory);
    cli.add_flag("--dev", o.dev, "Developer keys and overlay");
    cli.add_option("--log-level", o.logLevel, "Log level")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
    cli.add_option("--report", o.report, "Print a report at the end of a headless run")->check(CLI::IsMember({"json"}));
    cli.add_option("--scenario", o.scenario, "Scripted run understood by the scenes");
    // Kept as text because CLI11 fills one variable per option; ParseWindowSize splits it after
    // parsing.
    std::string window;
    cli.add_option("--window", window, "Window size WxH (default 1280x720)");
    cli.add_flag("--fullscreen", o.fullscreen, "Start fullscreen");
    cli.add_option("--screenshot", o.screenshot,
                   "Save the last frame of a window run (with --frames or --seconds) as PNG");
    cli.add_option("--script", o.script, "Play a script into the game (see the README)")->check(CLI::ExistingFile);
    cli.add_option("--record", o.record, "Write the run's input to FILE, for --replay");
    cli.add_option("--replay", o.replay, "Play a recording back headless and compare its state")
        ->check(CLI::ExistingFile);
    cli.add_option("--seed", o.seed, "Seed of the game's random numbers (default: from the clock)")
        ->check(app::WholeNumber());
    cli.add_option("--level", o.level,
                   "Level 1..60: the scene Game builds it (writes LevelToOpen), LevelPreview flies along it")
        ->check(app::WholeNumber())
        ->check(CLI::Range(1, 60));
    cli.add_flag("--offline", o.offline, "No network: nothing is fetched or reported");
    cli.add_option("--network", o.network, "Network reachability: auto (a default route exists), on, off")
        ->check(CLI::IsMember({"auto", "on", "off"}));
    cli.add_option("--promo-server", o.promoServer,
                   "Promotion server HOST[:PORT], fetched over HTTPS (default: none, no promotions)");
    app::AddProgressCommands(cli);
    app::AddLevelsCommands(cli);
    cli.add_flag("--autopilot", o.autopilot, "The autopilot drives the level");
    cli.add_option("--telemetry-udp", o.telemetryUdp,
                   "Send the car's state (speed, rpm, gear, wheel loads and slips) to HOST:PORT, one UDP datagram "
                   "per physics step (layout in the README)");
    app::AddContentCommands(cli);
    app::AddServicesCommands(cli);

    if (auto code = app::ParseCommandLine(cli, argc, argv)) return *code;
    // The range checks on the two options cannot catch their combination: 1e7 seconds at 0.0001 s
    // a frame would be 1e11 frames. FramesForSeconds answers such a count with a negative number.
    if (o.seconds >= 0.0 && engine::HeadlessDriver::FramesForSeconds(o.seconds, o.frameTime) < 0) {
        std::fprintf(stderr, "ridgeback: --seconds %g at --frame-time %g is more than 1000000000 frames\n", o.seconds,
                     o.frameTime);
        return app::kUsageError;
    }
    if (!window.empty() && !ParseWindowSize(window, o.windowWidth, o.windowHeight)) {
        std::fprintf(stderr, "ridgeback: --window '%s' is not WxH with 160..16384 x 120..16384 (e.g. 1280x720)\n",
                     window.c_str());
        return 2;
    }
    if (auto code = app::HandleProgressCommand()) return *code;
    if (auto code = app::HandleServicesCommand()) return *code;
    if (!game::PromotionServer::SetHost(o.promoServer)) {
        std::fprintf(stderr, "ridgeback: --promo-server '%s' is not HOST or HOST:PORT (port 1..65535)\n",
                     o.promoServer.c_str());
        return 2;
    }
    std::string telemetryHost;
    int telemetryPort = 0;
    // Only the form of the target is checked here, before the engine exists. The host and port are
    // kept for link.Open, which runs once the systems are installed.
    if (std::string why; !o.telemetryUdp.empty() &&
                         !vehicle::TelemetryLink::ParseTarget(o.telemetryUdp, telemetryHost, telemetryPort, why)) {
        std::fprintf(stderr, "ridgeback: --telemetry-udp '%s': %s\n", o.telemetryUdp.c_str(), why.c_str());
        return 2;
    }
    app::ScriptSession session;
    // A replay overwrites settings in o, so this must stay ahead of the code below that reads the
    // scene, seed and flags from it.
    if (auto code = session.Prepare(o)) return *code;

    engine::Debug::SetLevel(o.logLevel);
    engine::CommandLine::SetDev(o.dev);
    engine::CommandLine::SetScenario(o.scenario);
    // Republishes the options actually given under their first long name, so engine code can look
    // them up without knowing CLI11: --level 12 becomes "level" = "12". Options left at their
    // default are skipped, which lets a lookup tell given from not given; the LevelToOpen step
    // below relies on that. Options of subcommands are not in this list.
    for (const CLI::Option* opt : cli.get_options()) {
        if (opt->count() == 0 || opt->get_lnames().empty()) continue;
        const auto& results = opt->results();
        engine::CommandLine::SetValue(opt->get_lnames().front(), results.empty() ? "true" : results.back());
    }
    if (!o.contentDir.empty()) engine::Resources::SetContentDir(o.contentDir);
    {
        std::error_code ec;
        auto content = engine::Resources::contentDir();
        if (!std::filesystem::is_directory(content, ec))
            engine::Debug::LogWarning("Content directory {} does not exist; resources will not load (set "
                                      "--content-dir or RIDGEBACK_CONTENT_DIR)",
                                      content.string());
    }

    if (auto code = app::HandleLevelsCommand(o)) return *code;

    engine::Engine::Options engineOptions;
    engineOptions.randomSeed = o.seed;
    // Lives in main until the run returns. RunWindowed does not receive it as an argument but
    // fetches it through Engine::Current().
    engine::Engine engine(engineOptions);
    app::RegisterScenes();
    // Placed after RegisterScenes but before any saved progress is opened. The change to headless
    // is made on a copy of the options.
    if (app::ContentCommandRequested()) {
        AppOptions checkOptions = o;
        checkOptions.headless = true;  // no window, no sound device, no saved progress
        app::InstallSystems(engine, checkOptions);
        return app::RunContentCommand(engine);
    }
    std::string scene = o.scene;
    if (scene.empty()) {
        // The game starts in its menu; builds without it fall back to the showcase.
        for (const char* first : {"Menu", "Showcase", "Empty"})
            if (engine::SceneManager::HasScene(first)) {
                scene = first;
                break;
            }
    }
    // Covers a name from the command line, one from a recording, and the case where none of the
    // three default scenes is registered. The message lists the names that would work.
    if (!engine::SceneManager::HasScene(scene)) {
        std::string known;
        for (const auto& n : engine::SceneManager::SceneNames()) known += (known.empty() ? "" : ", ") + n;
        std::fprintf(stderr, "ridgeback: unknown scene '%s' (scenes: %s)\n", scene.c_str(), known.c_str());
        return 2;
    }
    o.scene = scene;
    // A replay skips both stores on disk, so it neither depends on the player's progress nor
    // changes it.
    if (session.replaying()) {
        game::LevelServices::ConfigureBackEnd();  // the recorded progress in memory, scores in memory too
    } else {
        app::OpenSavedProgress(engine, o.dataDir);
        // Started straight into a level on a new save: the menu's first-run values first.
        if (scene == "Game") game::SavedProgress::RunFirstRunSetup();
        // Must follow OpenSavedProgress, and comes after the first-run values so that the
        // requested level is written last. Without --level the stored LevelToOpen stays as it is,
        // since o.level then holds only a default.
        if (engine::CommandLine::Value("level")) engine::PlayerPrefs::SetInt("LevelToOpen", o.level);
        app::OpenGameServices(o.dataDir);
    }
    app::InstallSystems(engine, o);
    if (!o.telemetryUdp.empty()) {
        auto& link = engine.EmplaceSystem<vehicle::TelemetryLink>(vehicle::TelemetryLink::kOrder);
        // A link that cannot be opened ends the program with 2 instead of running on without the
        // telemetry that was asked for.
        if (std::string why; !link.Open(telemetryHost, telemetryPort, why)) {
            std::fprintf(stderr, "ridgeback: --telemetry-udp '%s': %s\n", o.telemetryUdp.c_str(), why.c_str());
            return 2;
        }
        engine::Debug::Log("Telemetry: one datagram per physics step to {}", link.sender().destination());
    }
    // Needs the systems installed above and must come before the run starts, so that a script,
    // recorder or replay is in place from the first frame.
    if (auto code = session.Install(engine, o)) return *code;
    // The load is only requested here. It is carried out by the run itself, or by
    // RunSceneLoadAndStarts when zero frames were asked for.
    engine::SceneManager::LoadScene(scene);

    if (!o.headless) {
        engine::Application::SetWindowed(true);
        return app::RunWindowed(o, session);
    }
    return RunHeadless(engine, o, session);
}
