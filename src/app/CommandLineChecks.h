#pragma once
// Checks of command-line values shared by the ridgeback commands, and the one way a usage error
// ends the program: one line on standard error and exit code 2 (help and --version exit 0).
//
//   cli.add_option("--limit", limit)->check(app::FiniteNumber())->check(CLI::Range(10.0, 3600.0));
//   if (auto code = app::ParseCommandLine(cli, argc, argv)) return *code;

#include <CLI/CLI.hpp>

#include <optional>

namespace app {

/// Exit code of every usage error (a bad option, value or command).
inline constexpr int kUsageError = 2;

/// A number that is finite: refuses nan, inf and values too large for a double, which CLI11's
/// Range would let through (every comparison with NaN is false). Put it before the Range.
CLI::Validator FiniteNumber();
/// An integer written as one: digits with an optional sign (refuses "1e3", "2.5", "0x10").
CLI::Validator WholeNumber();

/// A value that is not empty, for options whose empty value would silently mean something else
/// (`--data-dir ""` is not the default directory).
CLI::Validator NotEmpty(const char* hint);
inline constexpr const char* kDataDirHint = "leave --data-dir out for the default directory";

/// Parses the command line. Nothing when the program should go on; else the exit code, after
/// CLI11 printed help or the version (0) or ridgeback printed the error on one line (2).
std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv);

}  // namespace app
