/*
 * Reads, wipes and opens the saved progress. The dump and reset commands run after parsing,
 * without an engine, and give back an exit code; when neither was asked for, the caller goes on
 * and later opens the store for the game. Both commands resolve their directory the same way and
 * keep apart what they print: results go to standard output, problems to standard error. A reset
 * goes in a fixed order of confirming, opening, copying, wiping and flushing, and each step runs
 * only if the one before it succeeded.
 */
#include "ProgressCommands.h"

#include "CommandLineChecks.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/ProgressStore.h"
#include "engine/store/ProgressStoreSystem.h"
#include "game/ads/TipMessage.h"

namespace app {

namespace {

// Parsed state of both commands. They share dataDir, since only one of them can be the command
// that runs; root is kept to look up the program's own option later.
struct ProgressCommand {
    CLI::App* root = nullptr;
    CLI::App* dump = nullptr;
    CLI::App* reset = nullptr;
    std::string dataDir;
    bool yes = false;
};

ProgressCommand& Command() {
    // Static because CLI11 holds references to the fields until parsing is done.
    static ProgressCommand command;
    return command;
}

// The directory the command works on: its own --data-dir, else the program's, else the default.
std::filesystem::path CommandDataDir() {
    std::string option = Command().dataDir;
    // The option nearest to the command wins: with --data-dir A before "progress" and --data-dir B
    // after "dump", B is used. If the program's option was given more than once, its last value
    // counts.
    if (option.empty() && Command().root != nullptr) {
        if (const CLI::Option* global = Command().root->get_option_no_throw("--data-dir");
            global != nullptr && global->count() > 0 && !global->results().empty())
            option = global->results().back();
    }
    return engine::DataDirectory(option);
}

// A float as the shortest decimal that reads back as the same float (0.1f prints 0.1).
nlohmann::json FloatJson(float f) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return f;
    // The detour through text keeps the output short: 0.1f widened directly to double would print
    // as 0.10000000149011612, while "0.1" read as a double prints as 0.1. The std::string is
    // needed because to_chars writes no terminating zero and strtod expects one.
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

int Dump() {
    const std::filesystem::path dir = CommandDataDir();
    if (dir.empty()) {
        std::cerr << "progress dump: no data directory (give --data-dir DIR)\n";
        return 1;
    }
    const std::filesystem::path file = dir / engine::ProgressDatabase::kFileName;
    nlohmann::json out = nlohmann::json::object();
    std::error_code ec;
    // No save yet is not an error: standard output still gets a valid, empty JSON object and the
    // exit code is 0, so a script can parse the result either way.
    if (!std::filesystem::exists(file, ec)) {
        std::cerr << "progress dump: no saved progress in " << dir.string() << "\n";
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    std::string error;
    auto values = engine::ProgressDatabase::ReadFile(file, error);
    if (!values) {
        std::cerr << "progress dump: " << error << "\n";
        return 1;
    }
    for (const auto& [key, value] : *values) {
        const bool isInt = value.type == engine::StoreValue::Type::Int;
        out[key] = {{"type", isInt ? "int" : "float"},
                    {"value", isInt ? nlohmann::json(value.intValue) : FloatJson(value.floatValue)}};
    }
    // Keys are sorted (the object is a sorted map). Invalid UTF-8 in a key is replaced, not fatal.
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

int Reset() {
    const std::filesystem::path dir = CommandDataDir();
    if (dir.empty()) {
        std::cerr << "progress reset: no data directory (give --data-dir DIR)\n";
        return 1;
    }
    // Stops before the store is opened, so a run without --yes leaves the directory untouched.
    if (!Command().yes) {
        std::cerr << "progress reset wipes all saved progress in " << dir.string()
                  << " (coins, cars, levels, stars, settings).\nRun it again with --yes to do it.\n";
        return 2;
    }
    // Opening checks (and if need be repairs) the file; the save as it was is then copied aside
    // under a name with the time, and only when that copy is written is anything wiped.
    auto store = engine::ProgressStore::Open(dir, {}, engine::ProgressStore::CommitMode::Inline);
    if (!store->IsPersistent()) {
        std::cerr << "progress reset: cannot open the saved progress in " << dir.string() << "\n";
        return 1;
    }
    // Taken before the wipe, because the closing message reports how many keys there were.
    const std::size_t keys = store->Size();
    std::filesystem::path kept;
    {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        // UTC, so a change of the local clock's zone cannot put the copies' names out of order.
        gmtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
        const std::string base = (dir / engine::ProgressDatabase::kFileName).string() + ".reset-" + stamp;
        kept = base;
        std::error_code ec;
        // Looks for a free name, so an earlier copy is not overwritten: a second reset within the
        // same second gets "-2", a third "-3". symlink_status does not follow links, so a dangling
        // link also counts as taken.
        for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(kept, ec)); ++n)
            kept = base + "-" + std::to_string(n);
        std::string error;
        if (!engine::ProgressDatabase::CopySave(store->Path(), kept, error)) {
            // Clears away what a failed copy may have left; the name was free before, so no older
            // copy is lost.
            std::filesystem::remove(kept, ec);
            std::cerr << "progress reset: could not keep the previous save in " << kept.string() << " (" << error
                      << "); nothing was wiped\n";
            return 1;
        }
    }
    store->DeleteAll();
    // The wipe counts as done only once it is written out. If that fails, the copy made above is
    // still there.
    if (!store->Flush()) {
        std::cerr << "progress reset: could not write " << store->Path().string() << "\n";
        return 1;
    }
    std::cout << "Wiped " << keys << " saved keys in " << store->Path().string() << "; the previous save is kept in "
              << kept.string() << ".\n";
    return 0;
}

std::unique_ptr<engine::ProgressStoreSystem>& StoreSystem() {
    // Lives outside OpenSavedProgress because the engine goes on using the system by reference
    // after that function returns. Callers get the pointer itself, so they can replace the object.
    static std::unique_ptr<engine::ProgressStoreSystem> system;
    return system;
}

// At exit: every write of the last frames reaches the disk before the process ends.
void FlushAtExit() { engine::PlayerPrefs::Store().Flush(); }

}  // namespace

void AddProgressCommands(CLI::App& cli) {
    ProgressCommand& c = Command();
    c.root = &cli;
    CLI::App* progress = cli.add_subcommand("progress", "Inspect or wipe the saved progress");
    progress->require_subcommand(1);
    c.dump = progress->add_subcommand("dump", "Print every saved key with its type and value as JSON");
    c.reset = progress->add_subcommand("reset", "Wipe the saved progress (asks for --yes)");
    for (CLI::App* sub : {c.dump, c.reset})
        sub->add_option("--data-dir", c.dataDir, "Directory of progress.db (default: $XDG_DATA_HOME/ridgeback)")
            ->check(NotEmpty(kDataDirHint));
    c.reset->add_flag("--yes", c.yes, "Confirm the wipe");
}

std::optional<int> HandleProgressCommand() {
    ProgressCommand& c = Command();
    if (c.dump != nullptr && c.dump->parsed()) return Dump();
    if (c.reset != nullptr && c.reset->parsed()) return Reset();
    return std::nullopt;
}

void OpenSavedProgress(engine::Engine& engine, const std::string& dataDir) {
    const std::filesystem::path dir = engine::DataDirectory(dataDir);
    std::unique_ptr<engine::ProgressStore> store;
    std::string problem;
    // Without a directory the game still runs, on a store in memory, and the reason is passed on
    // as the notice's first problem.
    if (dir.empty()) {
        problem = "there is no data directory (neither --data-dir, XDG_DATA_HOME nor HOME is set)";
        engine::Debug::LogError("Saved progress: no data directory (neither --data-dir, XDG_DATA_HOME "
                                "nor HOME is set); playing from memory, nothing will be saved this run");
        store = std::make_unique<engine::ProgressStore>();
    } else {
        store = engine::ProgressStore::Open(dir);
        if (store->IsPersistent()) engine::Debug::Log("Saved progress: " + store->Path().string());
    }
    // Installed before the system is created, so the preferences already point at the new store
    // when frames begin.
    engine::PlayerPrefs::Install(std::move(store));

    auto& system = StoreSystem();
    // On a later call the old system has to leave the engine before the assignment below destroys
    // it. The first call registers the exit flush instead, so it is registered only once; as this
    // happens after StoreSystem's static exists, the flush runs before that static is destroyed.
    if (system)
        engine.RemoveSystem(*system);
    else
        std::atexit(FlushAtExit);
    system = std::make_unique<engine::ProgressStoreSystem>();
    // The player hears of it in the game when progress cannot be saved, not only in the log.
    system->SetNotice(
        [](const std::string& text) {
            game::TipMessage* tip = game::TipMessage::Intance();
            // False tells the system that the text was not shown: there is no tip object yet, or
            // it is busy with another message that must not be replaced.
            if (tip == nullptr || tip->isShowing()) return false;
            tip->Tip(text, 6.0f);
            return true;
        },
        problem);
    engine.AddSystem(*system, engine::ProgressStoreSystem::kOrder);
}

}  // namespace app
