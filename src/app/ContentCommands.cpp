/*
 * Wires the content check into the command line: adding it stores the subcommand, the query reads
 * that after parsing, and the run prints one line per problem before the total.
 */
#include "ContentCommands.h"

#include "engine/core/Resources.h"
#include "game/content/ContentCheck.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace app {

namespace {

// Owned by the CLI::App it was added to, so usable only while that lives; null, before the
// commands are added, reads as not requested.
CLI::App* g_check = nullptr;

}  // namespace

void AddContentCommands(CLI::App& cli) {
    CLI::App* content = cli.add_subcommand("content", "Check the game's content");
    g_check = content->add_subcommand(
        "check", "Load every resource the game can ask for; exit 1 if any is missing or malformed");
    content->require_subcommand(1);
}

bool ContentCommandRequested() { return g_check && g_check->parsed(); }

int RunContentCommand(engine::Engine&) {
    const game::ContentCheckResult result = game::CheckContent();
    for (const auto& p : result.problems) std::printf("%s %s: %s\n", p.type.c_str(), p.path.c_str(), p.what.c_str());
    std::printf("content check: %d resources under %s, %zu problem%s\n", result.checked,
                engine::Resources::contentDir().string().c_str(), result.problems.size(),
                result.problems.size() == 1 ? "" : "s");
    return result.ok() ? 0 : 1;
}

}  // namespace app
