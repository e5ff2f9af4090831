#pragma once
// "ridgeback content check": loads every resource the game can ask for (the content index) and
// prints what is missing or malformed; exit 1 if anything is.

namespace CLI {
class App;
}
namespace engine {
class Engine;
}

namespace app {

void AddContentCommands(CLI::App& cli);

/// True when the command line asked for a content command.
bool ContentCommandRequested();
/// Runs it (the engine and its systems must exist); the exit code.
int RunContentCommand(engine::Engine& engine);

}  // namespace app
