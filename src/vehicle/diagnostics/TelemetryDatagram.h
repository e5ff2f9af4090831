#pragma once
// TelemetryDatagram: the car's state of one physics step as one small UDP datagram, for external
// dashboards and plotters (ridgeback --telemetry-udp HOST:PORT). A fixed little-endian layout,
// versioned; all numbers are IEEE 754 or two's complement, no padding:
//
//   offset size  type     field
//        0    4  char[4]  magic "RBTM"
//        4    2  uint16   version, 1
//        6    2  uint16   wheel count n, 0..8
//        8    8  uint64   physics step number since the start of the run, 1 for the first step
//       16    8  float64  game time at the end of the step (s)
//       24    4  float32  forward speed (m/s, negative backwards)
//       28    4  float32  engine speed (rpm)
//       32    4  int32    gear: 0 neutral, n forward gear n, −1 reverse, −n reverse gear n
//       36   16n          per wheel, in the car's wheel order (front left, front right, rear left,
//                         rear right for the game's cars):
//                           +0  float32  load on the tyre (N)
//                           +4  float32  lateral slip velocity (m/s, + to the right)
//                           +8  float32  longitudinal slip velocity (m/s, + when the tyre spins
//                                        faster than the ground moves under it)
//                          +12  uint32   flags: bit 0 the wheel touches the ground
//
// A car with four wheels sends 100 bytes a step.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vehicle {

class KzVehicleBase;

struct TelemetryDatagram {
    static constexpr std::array<char, 4> kMagic{'R', 'B', 'T', 'M'};
    static constexpr std::uint16_t kVersion = 1;
    static constexpr std::size_t kHeaderSize = 36;
    static constexpr std::size_t kWheelSize = 16;
    static constexpr std::size_t kMaxWheels = 8;
    static constexpr std::size_t kMaxSize = kHeaderSize + kWheelSize * kMaxWheels;

    struct Wheel {
        float load = 0.0f;
        float slipLateral = 0.0f;
        float slipLongitudinal = 0.0f;
        bool grounded = false;
    };

    std::uint64_t step = 0;
    double time = 0.0;
    float speed = 0.0f;
    float rpm = 0.0f;
    std::int32_t gear = 0;
    std::uint16_t wheelCount = 0;
    std::array<Wheel, kMaxWheels> wheels{};

    /// The state of a vehicle after its physics step (wheels beyond kMaxWheels are left out).
    static TelemetryDatagram Of(const KzVehicleBase& vehicle, std::uint64_t step, double time);

    /// Writes the datagram into `out` (at least size() bytes); returns the bytes written.
    std::size_t Encode(std::span<std::uint8_t> out) const;
    std::size_t size() const { return kHeaderSize + kWheelSize * wheelCount; }
    /// Reads a datagram; nullopt when the bytes are not one of this version (wrong magic, version,
    /// length or wheel count).
    static std::optional<TelemetryDatagram> Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace vehicle
