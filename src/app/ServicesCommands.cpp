/*
 * Prints the stored scores and achievements as JSON for the services dump command, and opens the
 * same kind of store when the game starts. AddServicesCommands binds the options into one static
 * record before parsing; HandleServicesCommand reads that record afterwards and runs Dump if the
 * subcommand was parsed. JSON goes to standard output and messages to standard error, so the
 * output can be piped into a JSON reader.
 */
#include "ServicesCommands.h"

#include "CommandLineChecks.h"

#include "engine/core/Debug.h"
#include "engine/platform/GameServices.h"
#include "engine/store/DataDirectory.h"
#include "game/services/LevelServices.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>

namespace app {
namespace {

struct ServicesCommand {
    CLI::App* root = nullptr;
    CLI::App* dump = nullptr;
    std::string dataDir;
};

// CLI11 keeps a reference to dataDir and writes it while parsing, so the record must outlive
// AddServicesCommands.
ServicesCommand& Command() {
    static ServicesCommand c;
    return c;
}

int Dump() {
    std::string option = Command().dataDir;
    // The subcommand's own --data-dir wins; otherwise one given before the subcommand counts, so
    // "--data-dir A services dump" reads A.
    if (option.empty() && Command().root)
        if (const CLI::Option* g = Command().root->get_option_no_throw("--data-dir"); g && g->count() > 0)
            option = g->results().back();
    const std::filesystem::path dir = engine::DataDirectory(option);
    if (dir.empty()) {
        std::cerr << "services dump: no data directory (give --data-dir DIR)\n";
        return 1;
    }
    nlohmann::json out{{"leaderboards", nlohmann::json::object()}, {"achievements", nlohmann::json::object()}};
    const auto file = dir / engine::GameServices::kFileName;
    std::error_code ec;
    // No file means nothing was recorded yet: the two empty objects are still printed and the exit
    // code is 0. A file that cannot be read prints no JSON and returns 1.
    if (!std::filesystem::exists(file, ec)) {
        std::cerr << "services dump: no game services file in " << dir.string() << "\n";
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    std::string error;
    auto contents = engine::GameServices::ReadFile(file, error);
    if (!contents) {
        std::cerr << "services dump: " << file.string() << ": " << error << "\n";
        return 1;
    }
    for (const auto& s : contents->scores)
        out["leaderboards"][s.leaderboard] = {{"best", s.best}, {"reports", s.reports}, {"updated", s.updated}};
    for (const auto& a : contents->achievements)
        out["achievements"][a.id] = {
            {"registered", a.registered},
            {"percent", a.percent},
            {"unlocked", a.unlocked.empty() ? nlohmann::json(nullptr) : nlohmann::json(a.unlocked)}};
    // By default dump throws on text that is not valid UTF-8; replace writes U+FFFD instead, so
    // one bad name does not lose the whole output.
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

}  // namespace

void AddServicesCommands(CLI::App& cli) {
    ServicesCommand& c = Command();
    c.root = &cli;
    CLI::App* services = cli.add_subcommand("services", "Inspect the local game services (scores, achievements)");
    services->require_subcommand(1);
    c.dump = services->add_subcommand("dump", "Print the best score per leaderboard and the achievements as JSON");
    c.dump->add_option("--data-dir", c.dataDir, "Directory of services.db (default: $XDG_DATA_HOME/ridgeback)")
        ->check(NotEmpty(kDataDirHint));
}

std::optional<int> HandleServicesCommand() {
    if (Command().dump && Command().dump->parsed()) return Dump();
    return std::nullopt;
}

void OpenGameServices(const std::string& dataDir) {
    // Comes before the directory check, so the back end is also configured for a run that keeps
    // its scores in memory.
    game::LevelServices::ConfigureBackEnd();
    const std::filesystem::path dir = engine::DataDirectory(dataDir);
    if (dir.empty()) {
        engine::Debug::LogWarning("Game services: no data directory; scores are kept in memory this run");
        return;
    }
    engine::GameServices::Open(dir);
}

}  // namespace app
