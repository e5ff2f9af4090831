/*
 * Stores integers in three fixed-length channels and converts fractions to fixed point for them.
 * Both slot accessors go through the span form of Get, which turns an unknown channel into an
 * empty span, so their one range check covers a bad channel and a bad index alike.
 */
#include "vehicle/sim/KzDataBus.h"

#include <cmath>

namespace vehicle {

namespace {

bool ValidChannel(KzDChannel c) {
    const auto i = static_cast<int32_t>(c);
    return i >= 0 && i < KzDataBus::ChannelCount;
}

/// Truncates toward zero; a value the int32 cannot hold is bound to its ends, NaN gives 0.
int32_t Truncate(double scaled) {
    // NaN has to go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it and for values outside int32.
    if (std::isnan(scaled)) return 0;
    if (scaled >= 2147483647.0) return INT32_MAX;
    if (scaled <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

}  // namespace

KzDataBus::KzDataBus() {
    // The lengths are set once here; resizing a channel later could invalidate spans that readers
    // keep.
    m_data[static_cast<size_t>(KzDChannel::StdInput)].assign(KzDStdInput::STDINPUT_SIZE, 0);
    m_data[static_cast<size_t>(KzDChannel::Vehicle)].assign(KzDVehicle::VEHICLE_SIZE, 0);
    m_data[static_cast<size_t>(KzDChannel::Settings)].assign(KzDSettings::SETTINGS_SIZE, 0);
}

std::span<int32_t> KzDataBus::Get(KzDChannel idChannel) {
    if (!ValidChannel(idChannel)) return {};
    return m_data[static_cast<size_t>(idChannel)];
}

std::span<const int32_t> KzDataBus::Get(KzDChannel idChannel) const {
    if (!ValidChannel(idChannel)) return {};
    return m_data[static_cast<size_t>(idChannel)];
}

int32_t KzDataBus::Get(KzDChannel idChannel, int32_t idValue) const {
    const std::span<const int32_t> channel = Get(idChannel);
    if (idValue < 0 || static_cast<size_t>(idValue) >= channel.size()) return 0;
    return channel[static_cast<size_t>(idValue)];
}

void KzDataBus::Set(KzDChannel idChannel, int32_t idValue, int32_t value) {
    const std::span<int32_t> channel = Get(idChannel);
    if (idValue < 0 || static_cast<size_t>(idValue) >= channel.size()) return;
    channel[static_cast<size_t>(idValue)] = value;
}

// An input of −0.5 is stored as −5000.
int32_t KzDataBus::EncodeInput(float value) { return Truncate(static_cast<double>(value * 10000.0f)); }

int32_t KzDataBus::EncodeState(float value) { return Truncate(static_cast<double>(value * 1000.0f)); }

}  // namespace vehicle
