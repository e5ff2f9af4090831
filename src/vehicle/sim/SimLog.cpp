/*
 * Passes each message to one process-wide sink; with none installed, warnings and errors are
 * printed to standard error and infos are dropped.
 */
#include "vehicle/sim/SimLog.h"

#include <cstdio>
#include <utility>

namespace vehicle {

namespace {
// A function-local static, so the sink is constructed even if another static initializer logs
// first.
SimLog::Sink& CurrentSink() {
    static SimLog::Sink sink;
    return sink;
}
}  // namespace

SimLog::Sink SimLog::SetSink(Sink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

void SimLog::Log(SimLogLevel level, std::string_view message) {
    if (const Sink& sink = CurrentSink()) {
        sink(level, message);
        return;
    }
    if (level == SimLogLevel::Info) return;
    std::fprintf(stderr, "[vehicle] %s: %.*s\n", level == SimLogLevel::Warning ? "warning" : "error",
                 static_cast<int>(message.size()), message.data());
}

}  // namespace vehicle
