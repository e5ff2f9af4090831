#pragma once
// SimLog: the simulation library's logging seam.
//
// The simulation has no engine headers; it reports its messages here. The scene layer installs a
// sink that routes them to the engine log; tests install one that captures them. Without a sink,
// warnings and errors go to standard error so that nothing is lost.

#include <functional>
#include <string_view>

namespace vehicle {

enum class SimLogLevel { Info, Warning, Error };

class SimLog {
public:
    using Sink = std::function<void(SimLogLevel level, std::string_view message)>;

    /// Installs the sink (an empty one restores the standard-error fallback); returns the previous.
    static Sink SetSink(Sink sink);

    static void Log(SimLogLevel level, std::string_view message);
    static void Info(std::string_view message) { Log(SimLogLevel::Info, message); }
    static void Warning(std::string_view message) { Log(SimLogLevel::Warning, message); }
    static void Error(std::string_view message) { Log(SimLogLevel::Error, message); }
};

}  // namespace vehicle
