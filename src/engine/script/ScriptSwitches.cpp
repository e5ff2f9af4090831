/*
 * Keeps one table, shared by the whole program, from a command's name to the values it accepts and
 * the handler that carries it out. Known looks there first and then in a fixed list of names, so a
 * line can be checked before its provider has registered. Run uses the table alone, and reports
 * trouble as text.
 */
#include "engine/script/ScriptSwitches.h"

#include <algorithm>
#include <map>

namespace engine {

namespace {
struct Entry {
    std::vector<std::string> values;
    ScriptSwitches::Handler handler;
};
// Built on first use, so a registration made during another file's static initialisation still
// finds a live map.
std::map<std::string, Entry, std::less<>>& Entries() {
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}
// Commands of the language that their providers register when they start.
const std::map<std::string, std::vector<std::string>, std::less<>>& BuiltIn() {
    static const std::map<std::string, std::vector<std::string>, std::less<>> names = {
        {"network", {"on", "off"}},
        {"reward", {"complete", "skip", "fail"}},
        {"autopilot", {"on", "off"}},
    };
    return names;
}
}  // namespace

void ScriptSwitches::Register(const std::string& name, std::vector<std::string> values, Handler handler) {
    Entries()[name] = Entry{std::move(values), std::move(handler)};
}

void ScriptSwitches::Unregister(const std::string& name) { Entries().erase(name); }

bool ScriptSwitches::Known(std::string_view name, std::vector<std::string>& values) {
    if (auto it = Entries().find(name); it != Entries().end()) {
        values = it->second.values;
        return true;
    }
    if (auto it = BuiltIn().find(name); it != BuiltIn().end()) {
        values = it->second;
        return true;
    }
    return false;
}

bool ScriptSwitches::Registered(std::string_view name) { return Entries().find(name) != Entries().end(); }

std::string ScriptSwitches::Run(std::string_view name, const std::string& value) {
    auto it = Entries().find(name);
    // A built-in name ends here too while it has no entry: Known("network") is true, yet Run
    // fails.
    if (it == Entries().end() || !it->second.handler)
        return "'" + std::string(name) + "' is not available in this game (no module registered it)";
    const auto& values = it->second.values;
    // The match is exact: "On" fails against {"on", "off"}.
    if (!values.empty() && std::find(values.begin(), values.end(), value) == values.end())
        return "'" + value + "' is not a value of '" + std::string(name) + "'";
    return it->second.handler(value);
}

}  // namespace engine
