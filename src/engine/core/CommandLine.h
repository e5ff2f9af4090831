#pragma once
// Options of the command line, set once by the app, read anywhere.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class CommandLine {
public:
    /// --dev: developer keys and overlays on.
    static bool dev();
    /// --scenario NAME, empty if none.
    static const std::string& scenario();
    /// Any option by its long name without dashes ("data-dir"), if given.
    static std::optional<std::string> Value(std::string_view name);

    // Set by the app (and tests).
    static void SetDev(bool dev);
    static void SetScenario(std::string scenario);
    static void SetValue(std::string name, std::string value);
    static void Clear();
};

}  // namespace engine
