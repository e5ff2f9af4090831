/*
 * Takes a snapshot of a vehicle with Of(), and converts snapshots to bytes and back with Encode()
 * and Decode(). Those two repeat the same offsets by hand, so a change to the layout has to be
 * made in both, and in the sizes from the header. Failure is reported by the result alone: 0 bytes
 * or nullopt.
 */
#include "vehicle/diagnostics/TelemetryDatagram.h"

#include "vehicle/components/KzVehicleBase.h"
#include "vehicle/components/KzWheelCollider.h"

#include <bit>
#include <cstring>

namespace vehicle {

namespace {

// Little-endian stores and loads that hold on any host.
template <typename U>
void PutLE(std::uint8_t* p, U v) {
    // Shifting the value instead of copying its memory makes the order independent of the host:
    // 0x1234 is stored as 34 12.
    for (std::size_t i = 0; i < sizeof(U); ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
template <typename U>
U GetLE(const std::uint8_t* p) {
    U v = 0;
    // A type narrower than int is widened by the shift, hence the outer cast back to U.
    for (std::size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    return v;
}
void PutF32(std::uint8_t* p, float f) { PutLE(p, std::bit_cast<std::uint32_t>(f)); }
void PutF64(std::uint8_t* p, double d) { PutLE(p, std::bit_cast<std::uint64_t>(d)); }
float GetF32(const std::uint8_t* p) { return std::bit_cast<float>(GetLE<std::uint32_t>(p)); }
double GetF64(const std::uint8_t* p) { return std::bit_cast<double>(GetLE<std::uint64_t>(p)); }

}  // namespace

TelemetryDatagram TelemetryDatagram::Of(const KzVehicleBase& vehicle, std::uint64_t step, double time) {
    TelemetryDatagram d;
    d.step = step;
    d.time = time;
    d.speed = vehicle.ForwardSpeed();
    d.rpm = vehicle.EngineRpm();
    d.gear = vehicle.Gear();
    const auto& states = vehicle.wheelsState();
    // Capped before the loop, so the index stays inside the fixed array of wheels.
    d.wheelCount = static_cast<std::uint16_t>(std::min(states.size(), kMaxWheels));
    for (std::size_t i = 0; i < d.wheelCount; ++i) {
        const KzVehicleBase::WheelState& ws = states[i];
        Wheel& w = d.wheels[i];
        // A wheel without a collider counts as radius 0, which leaves only the ground's part in
        // its longitudinal slip.
        const float radius = ws.wheelCol != nullptr ? ws.wheelCol->radius : 0.0f;
        w.grounded = ws.grounded;
        w.load = ws.grounded ? ws.downForce : 0.0f;
        w.slipLateral = ws.grounded ? ws.localWheelVelocity.x : 0.0f;
        // Tread speed minus ground speed: 100 rad/s at a radius of 0.3 m is 30 m/s, so over ground
        // at 28 m/s the slip is +2. A locked wheel at 20 m/s gives -20. In the air load and slips
        // are sent as 0.
        w.slipLongitudinal = ws.grounded ? ws.angularVelocity * radius - ws.localWheelVelocity.y : 0.0f;
    }
    return d;
}

std::size_t TelemetryDatagram::Encode(std::span<std::uint8_t> out) const {
    const std::size_t n = size();
    // wheelCount is a public field, so it is checked again here; a larger count would read past
    // the array. Nothing is written when either test fails.
    if (out.size() < n || wheelCount > kMaxWheels) return 0;
    std::uint8_t* p = out.data();
    std::memcpy(p, kMagic.data(), 4);
    PutLE<std::uint16_t>(p + 4, kVersion);
    PutLE<std::uint16_t>(p + 6, wheelCount);
    PutLE<std::uint64_t>(p + 8, step);
    PutF64(p + 16, time);
    PutF32(p + 24, speed);
    PutF32(p + 28, rpm);
    // The cast keeps the two's complement bits, so gear -1 travels as FF FF FF FF and Decode()
    // casts it back.
    PutLE<std::uint32_t>(p + 32, static_cast<std::uint32_t>(gear));
    for (std::size_t i = 0; i < wheelCount; ++i) {
        std::uint8_t* w = p + kHeaderSize + i * kWheelSize;
        PutF32(w, wheels[i].load);
        PutF32(w + 4, wheels[i].slipLateral);
        PutF32(w + 8, wheels[i].slipLongitudinal);
        PutLE<std::uint32_t>(w + 12, wheels[i].grounded ? 1u : 0u);
    }
    return n;
}

std::optional<TelemetryDatagram> TelemetryDatagram::Decode(std::span<const std::uint8_t> bytes) {
    // The length test comes first because the magic, version and wheel count are read from the
    // header right after it.
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic.data(), 4) != 0) return std::nullopt;
    const std::uint8_t* p = bytes.data();
    if (GetLE<std::uint16_t>(p + 4) != kVersion) return std::nullopt;
    TelemetryDatagram d;
    d.wheelCount = GetLE<std::uint16_t>(p + 6);
    // The count has to be in range before it is used, and the length must then match exactly: with
    // four wheels 99 or 101 bytes are refused, only 100 pass.
    if (d.wheelCount > kMaxWheels || bytes.size() != d.size()) return std::nullopt;
    d.step = GetLE<std::uint64_t>(p + 8);
    d.time = GetF64(p + 16);
    d.speed = GetF32(p + 24);
    d.rpm = GetF32(p + 28);
    d.gear = static_cast<std::int32_t>(GetLE<std::uint32_t>(p + 32));
    for (std::size_t i = 0; i < d.wheelCount; ++i) {
        const std::uint8_t* w = p + kHeaderSize + i * kWheelSize;
        // Only bit 0 of the flags is looked at; other bits do not make the datagram invalid.
        d.wheels[i] = {GetF32(w), GetF32(w + 4), GetF32(w + 8), (GetLE<std::uint32_t>(w + 12) & 1u) != 0};
    }
    return d;
}

}  // namespace vehicle
