#pragma once
// SimLogCapture: collects the simulation library's messages for the lifetime of the object.
//
//     SimLogCapture log;
//     transmission.SetupTransmission(wheels, gearbox);
//     EXPECT_TRUE(log.Contains(SimLogLevel::Error, "Invalid driven axle."));

#include "vehicle/sim/SimLog.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vehicle::testing {

class SimLogCapture {
public:
    struct Entry {
        SimLogLevel level;
        std::string message;
    };

    SimLogCapture()
        : m_previous(SimLog::SetSink([this](SimLogLevel level, std::string_view message) {
              entries.push_back({level, std::string(message)});
          })) {}
    ~SimLogCapture() { SimLog::SetSink(std::move(m_previous)); }
    SimLogCapture(const SimLogCapture&) = delete;
    SimLogCapture& operator=(const SimLogCapture&) = delete;

    /// Whether a message of that level contains `text`.
    bool Contains(SimLogLevel level, std::string_view text) const {
        for (const Entry& e : entries)
            if (e.level == level && e.message.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<Entry> entries;

private:
    SimLog::Sink m_previous;
};

}  // namespace vehicle::testing
