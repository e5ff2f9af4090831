#pragma once
// The saved-progress side of the ridgeback program: the "progress" commands that players and
// support use to inspect or wipe a save, and the opening of the store when the game starts.

#include <optional>
#include <string>

namespace CLI {
class App;
}
namespace engine {
class Engine;
}

namespace app {

/// Adds "progress dump|reset [--data-dir DIR] [--yes]" to the command line.
void AddProgressCommands(CLI::App& cli);

/// Call after the command line was parsed: the exit code if a progress command ran, else nothing
/// (the game goes on starting).
std::optional<int> HandleProgressCommand();

/// At game start: opens progress.db in dataDir (empty: the default data directory), checks it,
/// backs it up and makes it the store the game reads and writes, committed at each end of frame.
void OpenSavedProgress(engine::Engine& engine, const std::string& dataDir);

}  // namespace app
