#include "ProgressCommands.h"

#include <CLI/CLI.hpp>

namespace app {

void AddProgressCommands(CLI::App& cli) {
  (void)cli;
}

std::optional<int> HandleProgressCommand() {
  return std::nullopt;
}

void OpenSavedProgress(engine::Engine& engine, const std::string& dataDir) {
  (void)engine;
  (void)dataDir;
}

} // namespace app
