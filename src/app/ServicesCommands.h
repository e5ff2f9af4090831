#pragma once
// The game-services side of the ridgeback program: "services dump" prints the player's scores and
// achievements as JSON, and the game opens the local game services beside the saved progress.

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace app {

/// Adds "services dump [--data-dir DIR]" to the command line.
void AddServicesCommands(CLI::App& cli);
/// The exit code if a services command ran, else nothing.
std::optional<int> HandleServicesCommand();
/// At game start: the leaderboards and achievements of the game, kept in dataDir/services.db.
void OpenGameServices(const std::string& dataDir);

}  // namespace app
