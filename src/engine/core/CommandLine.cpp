/*
 * Keeps the command-line options in one function-local static that the setters fill and the
 * getters read, without any locking.
 */
#include "engine/core/CommandLine.h"

#include <map>

namespace engine {

namespace {
struct State {
    bool dev = false;
    std::string scenario;
    std::map<std::string, std::string, std::less<>> values;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

bool CommandLine::dev() { return S().dev; }
const std::string& CommandLine::scenario() { return S().scenario; }
std::optional<std::string> CommandLine::Value(std::string_view name) {
    auto it = S().values.find(name);
    // An option set to an empty text still counts as given; only an absent one yields nullopt.
    if (it == S().values.end()) return std::nullopt;
    return it->second;
}
void CommandLine::SetDev(bool dev) { S().dev = dev; }
void CommandLine::SetScenario(std::string scenario) { S().scenario = std::move(scenario); }
// A repeated name keeps the last value.
void CommandLine::SetValue(std::string name, std::string value) { S().values[std::move(name)] = std::move(value); }
void CommandLine::Clear() { S() = State{}; }

}  // namespace engine
