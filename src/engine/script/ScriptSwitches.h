#pragma once
// Named script commands that other modules provide: `network on|off` (engine/net),
// `reward complete|skip|fail` (the desktop video service), `autopilot on|off` (the level's
// driver), and any other command a game module registers. The script checks a line against the
// values the command accepts before the run; running a command nobody registered is a clean
// failure of that line.
//
//   engine::ScriptSwitches::Register("autopilot", {"on", "off"}, [](const std::string& v) {
//       Autopilot::SetEnabled(v == "on");
//       return std::string();   // empty: done; else the reason it could not be done
//   });

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ScriptSwitches {
public:
    /// Carries out the command with its value; returns an empty text when done, else why not.
    using Handler = std::function<std::string(const std::string& value)>;

    /// Registers (or replaces) a command taking one of `values` (any value when empty).
    static void Register(const std::string& name, std::vector<std::string> values, Handler handler);
    static void Unregister(const std::string& name);
    /// The values a known command takes: the built-in names (network, reward, autopilot) are known
    /// before any module registers them. False for an unknown name.
    static bool Known(std::string_view name, std::vector<std::string>& values);
    static bool Registered(std::string_view name);
    /// Runs the command; the failure text, or empty when done.
    static std::string Run(std::string_view name, const std::string& value);
};

}  // namespace engine
