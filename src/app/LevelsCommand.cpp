/*
 * Drives levels one after another with the autopilot and reports how each went, as a table or as
 * one JSON object. Parsing fills a process-wide settings object; the handler then turns the
 * program's options into headless ones with a temporary data directory and runs the check. Each
 * level gets its own engine and a freshly prepared set of preferences, and its result is read from
 * the game manager, the preferences and the autopilot before that engine is destroyed. The exit
 * code is 0 only if every level that ran was won.
 */
#include "LevelsCommand.h"

#include "AppOptions.h"
#include "CommandLineChecks.h"
#include "Scenes.h"
#include "Systems.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/store/PlayerPrefs.h"
#include "game/level/Autopilot.h"
#include "game/level/GameManager.h"
#include "game/progress/ProgressKeys.h"
#include "game/progress/SavedProgress.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <iostream>
#include <string>
#include <vector>

namespace app {

namespace {

// Where CLI11 writes the parsed options; the initial values are what applies when an option is not
// given.
struct LevelsCommand {
    CLI::App* check = nullptr;
    int car = 1;
    // 0 stands for all levels. The option accepts only 1..60, so 0 can only be this default.
    int level = 0;
    bool json = false;
    double limit = 600.0;
};

LevelsCommand& Command() {
    // Static because CLI11 keeps references to these fields and writes them during parsing, after
    // AddLevelsCommands has returned.
    static LevelsCommand command;
    return command;
}

// One row of the report. The defaults matter: a run that finds no level returns early and leaves
// most of them as they are.
struct LevelResult {
    int level = 0;
    std::string scenery;
    float roadLength = 0.0f;
    // Game seconds, unlike the two wall-clock fields at the end.
    float time = 0.0f;
    int fuelUsed = 0;
    int coins = 0;
    int coinsThere = 0;
    int accidents = 0;
    int stars = 0;
    int backUps = 0;
    std::vector<float> blockedAt;  // where no line past the obstacles was clear (m along the road)
    bool won = false;
    std::string outcome;  // "won", "lost", "timeout", "no level"
    double wallSeconds = 0.0;
    double loadSeconds = 0.0;  // building the level and the car (wall)
};

// The scenery set a level is dressed in (as the level set-up chooses it).
std::string SceneryOf(int n) {
    if (n <= 7 || (n > 50 && n <= 60)) return "forest";
    if (n == 8) return "rock";
    if (n > 60) return "forest dirt";
    static const char* kByThree[] = {"desert", "forest dirt", "rock",        "desert",     "desert",
                                     "rock",   "desert",      "forest dirt", "rock",       "forest dirt",
                                     "desert", "rock",        "desert",      "forest dirt"};
    // Levels 9..50 go in groups of three through the 14 entries: 9, 10 and 11 give index 0
    // (desert), 12 gives 1, and 50 gives 41 / 3 = 13, the last. The tests above keep every other
    // level away from this index.
    return kByThree[(n - 9) / 3];
}

LevelResult RunLevel(int level, int car, double limit, const AppOptions& base) {
    LevelResult r;
    r.level = level;
    r.scenery = SceneryOf(level);
    const auto wallStart = std::chrono::steady_clock::now();

    // A fresh store as the menu leaves it after its first start, with car `car` chosen.
    engine::PlayerPrefs::Install(nullptr);
    game::SavedProgress::RunFirstRunSetup();
    engine::PlayerPrefs::SetInt(game::ProgressKeys::Car(car), 1);
    engine::PlayerPrefs::SetInt(game::ProgressKeys::ChosenCar, car);
    // The level to open travels through the preferences, so it has to be written before the scene
    // is loaded.
    engine::PlayerPrefs::SetInt(game::ProgressKeys::LevelToOpen, level);
    engine::PlayerPrefs::SetInt(game::ProgressKeys::Level(level), 1);

    engine::Engine::Options options;
    // The same seed for every level, so a result does not depend on the clock or on which levels
    // ran before.
    options.randomSeed = 1;
    engine::Engine engine(options);
    engine::HeadlessDriver driver(engine, base.frameTime);
    InstallSystems(engine, base);
    engine::CommandLine::SetValue("autopilot", "true");
    engine::SceneManager::LoadScene("Game");
    // One frame so that the requested scene is there before the manager and the car are looked up.
    // The load time measured next therefore also covers preparing the store and the engine.
    driver.RunFrame();

    r.loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    game::GameManager* gm = game::GameManager::Find();
    if (!gm || !gm->car) {
        r.outcome = "no level";
        return r;
    }
    // Counted before the drive, so coins picked up on the way cannot lower the total.
    r.coinsThere = static_cast<int>(engine::GameObject::FindGameObjectsWithTag("Coin").size());
    // A length still at 0 here is read again after the drive.
    if (gm->autopilot) r.roadLength = gm->autopilot->road().finishDistance;
    const float start = engine::Time::time();
    // The limit in frames: 600 s at 1/60 s a frame gives 36000 + 1. The extra frame makes up for
    // the fraction the cast cuts off.
    const auto maxFrames = static_cast<std::int64_t>(limit / base.frameTime) + 1;
    // Checked after each frame: a loss reloads the scene at the start of the next one.
    driver.RunUntil(
        [&] {
            return gm->gameState == game::GameManager::GameState::won ||
                   gm->gameState == game::GameManager::GameState::lost;
        },
        maxFrames);
    r.time = engine::Time::time() - start;
    // Counts down from a full tank of 100: 63 left means 37 used.
    r.fuelUsed = 100 - engine::PlayerPrefs::GetInt(game::ProgressKeys::Oil);
    r.coins = game::GameManager::inLevelCoin;
    r.accidents = game::GameManager::hitCount;
    r.stars = gm->GetStar();
    if (gm->autopilot) {
        r.backUps = gm->autopilot->backUps();
        r.blockedAt = gm->autopilot->blockedAt();
        if (r.roadLength <= 0.0f) r.roadLength = gm->autopilot->road().finishDistance;
    }
    r.won = gm->gameState == game::GameManager::GameState::won;
    // Neither won nor lost means the run stopped undecided, as it does when the frames run out.
    r.outcome = r.won ? "won" : gm->gameState == game::GameManager::GameState::lost ? "lost" : "timeout";
    // Says where the car ended up, so a failed level can be looked at without driving it again;
    // without an autopilot the road distance shows as 0.
    if (!r.won) {
        const engine::Vector3 p = gm->car->transform().position();
        r.outcome += fmt::format(" at {:.0f} m of the road (car at {:.1f}, {:.1f}, {:.1f})",
                                 gm->autopilot ? gm->autopilot->roadDistance() : 0.0f, p.x, p.y, p.z);
    }
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return r;
}

int Check(const AppOptions& base) {
    LevelsCommand& c = Command();
    std::vector<int> levels;
    if (c.level != 0)
        levels.push_back(c.level);
    else
        for (int n = 1; n <= game::ProgressKeys::kLevelCount; ++n) levels.push_back(n);

    // Once for all levels: each run then loads "Game" by name in its own engine.
    RegisterScenes();
    std::vector<LevelResult> results;
    const auto wallStart = std::chrono::steady_clock::now();
    // Strictly in turn, because every run replaces the process-wide preferences that the run
    // before it used.
    for (int n : levels) results.push_back(RunLevel(n, c.car, c.limit, base));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    bool allWon = true;
    for (const LevelResult& r : results) allWon = allWon && r.won;
    if (c.json) {
        nlohmann::json j;
        j["car"] = c.car;
        j["wallSeconds"] = wall;
        j["allWon"] = allWon;
        // The first push_back turns the still empty "levels" value into an array; each element is
        // an object because its entries are all key and value pairs.
        for (const LevelResult& r : results)
            j["levels"].push_back({{"level", r.level},
                                   {"scenery", r.scenery},
                                   {"roadLength", r.roadLength},
                                   {"time", r.time},
                                   {"fuelUsed", r.fuelUsed},
                                   {"coins", r.coins},
                                   {"coinsThere", r.coinsThere},
                                   {"accidents", r.accidents},
                                   {"stars", r.stars},
                                   {"backUps", r.backUps},
                                   {"blockedAt", r.blockedAt},
                                   {"won", r.won},
                                   {"outcome", r.outcome},
                                   {"wallSeconds", r.wallSeconds},
                                   {"loadSeconds", r.loadSeconds}});
        std::cout << j.dump() << std::endl;
    } else {
        std::cout << fmt::format("{:>5}  {:<11}  {:>6}  {:>7}  {:>4}  {:>7}  {:>9}  {:>5}  {}\n", "level", "scenery",
                                 "road m", "time s", "fuel", "coins", "accidents", "stars", "won");
        for (const LevelResult& r : results)
            std::cout << fmt::format("{:>5}  {:<11}  {:>6.0f}  {:>7.1f}  {:>4}  {:>3}/{:<3}  {:>9}  {:>5}  {}\n",
                                     r.level, r.scenery, r.roadLength, r.time, r.fuelUsed, r.coins, r.coinsThere,
                                     r.accidents, r.stars, r.won ? "yes" : "NO (" + r.outcome + ")");
        std::cout << fmt::format(
            "car {}: {} of {} levels won; wall time {:.1f} s\n", c.car,
            std::count_if(results.begin(), results.end(), [](const LevelResult& r) { return r.won; }), results.size(),
            wall);
    }
    // Decided by wins alone: a timeout or a level that did not load counts the same as a loss.
    return allWon ? 0 : 1;
}

}  // namespace

void AddLevelsCommands(CLI::App& cli) {
    LevelsCommand& c = Command();
    CLI::App* levels = cli.add_subcommand("levels", "Level tools");
    levels->require_subcommand(1);
    c.check =
        levels->add_subcommand("check", "The autopilot drives every level (or one) headless and reports the table");
    c.check->add_option("--car", c.car, "Car 1..5 without upgrades (default 1)")
        ->check(WholeNumber())
        ->check(CLI::Range(1, 5));
    c.check->add_option("--level", c.level, "Only this level 1..60")->check(WholeNumber())->check(CLI::Range(1, 60));
    c.check->add_option("--limit", c.limit, "Game seconds a level may take (default 600)")
        ->check(FiniteNumber())
        ->check(CLI::Range(10.0, 3600.0));
    c.check->add_flag("--json", c.json, "One JSON object instead of the table");
}

std::optional<int> HandleLevelsCommand(const AppOptions& options) {
    LevelsCommand& c = Command();
    if (c.check != nullptr && c.check->parsed()) {
        // Works on a copy, so the caller's options stay unchanged. With the network off, results
        // do not vary with the machine's connection.
        AppOptions headless = options;
        headless.headless = true;
        headless.network = "off";
        // The runs leave nothing in the player's data directory.
        std::error_code ec;
        // The process id keeps two checks running at the same time out of each other's directory.
        // Passing ec makes failures here come back as codes instead of exceptions.
        const auto dir = std::filesystem::temp_directory_path(ec) / fmt::format("ridgeback-levels-{}", ::getpid());
        std::filesystem::create_directories(dir, ec);
        headless.dataDir = dir.string();
        const int code = Check(headless);
        // Only after Check has returned, when the engine of every run is gone.
        std::filesystem::remove_all(dir, ec);
        return code;
    }
    return std::nullopt;
}

}  // namespace app
