#pragma once
// TelemetryLink: sends the state of the scene's car as one TelemetryDatagram per physics step to
// a UDP destination (ridgeback --telemetry-udp HOST:PORT). It follows the first vehicle it finds
// (the player's car in a level, the test car on the proving ground), finds the next one after a
// scene load, and sends nothing while there is none. Sending happens on the main thread right
// after each physics step, without blocking and without allocating.
//
//   std::string host, why; int port = 0;
//   if (!vehicle::TelemetryLink::ParseTarget(text, host, port, why)) …;   // before the engine exists
//   auto& link = engine.EmplaceSystem<vehicle::TelemetryLink>(vehicle::TelemetryLink::kOrder);
//   if (!link.Open(host, port, why)) …;

#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"
#include "engine/net/UdpSender.h"
#include "vehicle/diagnostics/TelemetryDatagram.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vehicle {

class KzVehicleBase;

class TelemetryLink final : public engine::EngineSystem {
public:
    /// After the physics world (its AfterFixedStep runs once the step's forces are in).
    static constexpr int kOrder = 900;

    /// Splits "HOST:PORT" ("[v6 address]:PORT" for IPv6): a host of letters, digits, '.', '-', '_'
    /// (or a bracketed IPv6 address) and a port 1..65535. False with the reason in `why`.
    static bool ParseTarget(std::string_view text, std::string& host, int& port, std::string& why);

    bool Open(const std::string& host, int port, std::string& why);
    const engine::UdpSender& sender() const { return m_sender; }

    void AfterFixedStep() override;
    void OnSceneUnloaded() override;

private:
    engine::UdpSender m_sender;
    engine::Ref<KzVehicleBase> m_vehicle;
    int m_searchWait = 0;  ///< Physics steps until the next search for a car
    std::array<std::uint8_t, TelemetryDatagram::kMaxSize> m_buffer{};
};

}  // namespace vehicle
