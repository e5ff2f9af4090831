#pragma once
// "ridgeback levels check [--car C] [--level N] [--json]": the autopilot drives every level (or
// one) headless with car C (default 1) without upgrades, full fuel and condition, each in a fresh
// store, and prints the table (level, scenery, road length, time, fuel used, coins, accidents,
// stars, won). Exits 1 when a level is not won.

#include <optional>

namespace CLI {
class App;
}

namespace app {

struct AppOptions;

void AddLevelsCommands(CLI::App& cli);
/// After parsing: the exit code when a levels command ran, else nothing.
std::optional<int> HandleLevelsCommand(const AppOptions& options);

}  // namespace app
