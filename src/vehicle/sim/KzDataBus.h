#pragma once
// KzDataBus: the table of 32-bit integers through which a car's parts exchange driver inputs,
// vehicle state and run-time settings without holding references to each other.
//
// Three channels of fixed length, all slots 0 at construction; the channels are never replaced,
// so a reader may keep the span it got from Get(channel). Fractions are fixed point, truncated
// toward zero: driver inputs × 10000 (EncodeInput), vehicle state × 1000 (EncodeState).

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vehicle {

enum class KzDChannel : int32_t { StdInput = 0, Vehicle = 1, Settings = 2 };

/// Driver-input channel (fractions × 10000).
struct KzDStdInput {
    enum : int32_t {
        Steer = 0,          ///< −10000..10000; negative steers left
        Throttle = 1,       ///< × 10000; the engine uses it clamped to 0..1
        Brake = 2,          ///< 0..10000
        Handbrake = 3,      ///< 0..10000
        Clutch = 4,         ///< 0..10000; 10000 = pedal fully down (clutch open)
        ManualGear = 5,     ///< 0 neutral, −1 reverse, n > 0 forward gear n
        AutomaticGear = 6,  ///< selector position: M 0, P 1, R 2, N 3, D 4, L 5
        GearShift = 7,      ///< +1 one gear up, −1 one down; writers add to it
        Key = 8,            ///< −1 off, 0 on, 1 starter cranking
        STDINPUT_SIZE = 10
    };
};

/// Vehicle-state channel (values × 1000).
struct KzDVehicle {
    enum : int32_t {
        Speed = 0,          ///< signed forward speed, m/s × 1000
        EngineRpm = 1,      ///< rpm × 1000
        EngineStalled = 2,  ///< 0/1
        EngineWorking = 3,  ///< 0/1
        EngineLimiter = 4,  ///< 0/1
        EngineTorque = 5,   ///< N·m × 1000 at the flywheel
        EngineLoad = 6,     ///< 0..1000; −1 when the engine reports a negative load
        ClutchTorque = 7,   ///< N·m × 1000
        ClutchLock = 8,     ///< fraction × 1000
        GearboxGear = 9,    ///< 0 neutral, n forward gear n, −1 reverse, −n reverse gear n
        GearboxMode = 10,   ///< selector position (as AutomaticGear)
        VEHICLE_SIZE = 20
    };
};

/// Run-time settings channel.
struct KzDSettings {
    enum : int32_t {
        DifferentialLock = 0,  ///< override of the axle differentials: None 0, ForceLocked 1, ForceUnlocked 2
        TransmissionLock = 1,  ///< same values, for the front-to-rear coupling
        SETTINGS_SIZE = 10
    };
};

class KzDataBus {
public:
    static constexpr int32_t ChannelCount = 3;
    using Channels = std::array<std::vector<int32_t>, ChannelCount>;

    KzDataBus();

    /// The channel array itself.
    const Channels& bus() const { return m_data; }
    /// One channel's slots (empty for a channel outside the enumeration).
    std::span<int32_t> Get(KzDChannel idChannel);
    std::span<const int32_t> Get(KzDChannel idChannel) const;
    /// One slot; 0 for an index outside the channel.
    int32_t Get(KzDChannel idChannel, int32_t idValue) const;
    /// Writes one slot; an index outside the channel writes nothing.
    void Set(KzDChannel idChannel, int32_t idValue, int32_t value);

    /// value × 10000 truncated toward zero (driver inputs); NaN gives 0, the ends of int32 bound it.
    static int32_t EncodeInput(float value);
    static float DecodeInput(int32_t value) { return static_cast<float>(value) / 10000.0f; }
    /// value × 1000 truncated toward zero (vehicle state); NaN gives 0, the ends of int32 bound it.
    static int32_t EncodeState(float value);
    static float DecodeState(int32_t value) { return static_cast<float>(value) / 1000.0f; }

private:
    Channels m_data;
};

}  // namespace vehicle
