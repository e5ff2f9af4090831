/*
 * Sends one datagram after each physics step while the link is open and an active car exists.
 * ParseTarget() checks the destination text and Open() passes a host and port to the sender.
 * AfterFixedStep() then finds the car, takes a snapshot, encodes it into a member buffer and sends
 * it. The car found is remembered between steps until it is gone or its scene is unloaded.
 */
#include "vehicle/diagnostics/TelemetryLink.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "vehicle/components/KzVehicleBase.h"

#include <cctype>
#include <charconv>

namespace vehicle {

namespace {
// Steps between two searches for a car while there is none (a search walks every object).
constexpr int kSearchEvery = 25;
}  // namespace

bool TelemetryLink::ParseTarget(std::string_view text, std::string& host, int& port, std::string& why) {
    // The last colon separates the port, since an IPv6 address has colons of its own. Host and
    // port are assigned only at the end, so a refused text leaves both as they were.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) {
        why = "expected HOST:PORT (e.g. 127.0.0.1:9000)";
        return false;
    }
    std::string_view h = text.substr(0, colon);
    const std::string_view p = text.substr(colon + 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
    // Comparing `end` refuses trailing characters such as "90x"; a number too large for int sets
    // `ec`, and "-5" parses but fails the range.
    if (ec != std::errc() || end != p.data() + p.size() || value < 1 || value > 65535) {
        why = "the port '" + std::string(p) + "' is not a number 1..65535";
        return false;
    }
    if (h.front() == '[') {
        if (h.size() < 3 || h.back() != ']') {
            why = "an IPv6 address goes in brackets: [::1]:9000";
            return false;
        }
        h = h.substr(1, h.size() - 2);
        // Checks the characters only, not the address's structure; the dot admits forms with an
        // embedded IPv4 part.
        for (char c : h)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
                why = "'" + std::string(h) + "' is not an IPv6 address";
                return false;
            }
    } else {
        if (h.size() > 253) {
            why = "the host name is longer than 253 characters";
            return false;
        }
        // A colon is not allowed here, so "::1:9000" without brackets is refused. The cast matters
        // because isalnum is undefined for negative char values.
        for (char c : h)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') {
                why = "the host '" + std::string(h) + "' is not a name or an address";
                return false;
            }
    }
    host = std::string(h);
    port = value;
    return true;
}

bool TelemetryLink::Open(const std::string& host, int port, std::string& why) { return m_sender.Open(host, port, why); }

void TelemetryLink::OnSceneUnloaded() {
    m_vehicle.reset();
    // Lets the first step of the next scene search at once instead of waiting out the countdown.
    m_searchWait = 0;
}

void TelemetryLink::AfterFixedStep() {
    if (!m_sender.isOpen()) return;
    KzVehicleBase* vehicle = m_vehicle.get();
    if (vehicle == nullptr) {
        // After a search the counter is 25: the next 25 steps return here and the 26th searches
        // again. A car that vanishes without a scene unload is also replaced only after this wait.
        if (m_searchWait-- > 0) return;
        m_searchWait = kSearchEvery;
        vehicle = engine::FindObjectOfType<KzVehicleBase>();
        m_vehicle = vehicle;
        if (vehicle == nullptr) return;
    }
    // A disabled car stays remembered but sends nothing; the engine's step count goes on, so a
    // receiver sees a gap in the numbers.
    if (!vehicle->isActiveAndEnabled()) return;
    engine::Engine& e = engine::Engine::Current();
    // The engine counts the step once every system has had it: this is step fixedSteps() + 1.
    const auto step = static_cast<std::uint64_t>(e.fixedSteps() + 1);
    const TelemetryDatagram d = TelemetryDatagram::Of(*vehicle, step, e.time().fixedTime);
    const std::size_t n = d.Encode(m_buffer);
    // Encode() returns 0 when it refuses, and then no empty datagram goes out.
    if (n > 0) m_sender.Send(std::span<const std::uint8_t>(m_buffer.data(), n));
}

}  // namespace vehicle
