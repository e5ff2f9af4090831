#pragma once
// The process-wide OpenAL Soft device and context.
//
// Open() is called once by the app's audio install. When no device can be opened, one warning is
// logged and every sound runs silent: sources still keep their play state and position, so game
// logic behaves the same with or without a sound card. Headless runs never open a device.
// OpenAL object names carry the generation of the device they were made on, so a name left over
// from a closed device is never used on a new one.

#include "engine/audio/WavReader.h"

#include <cstdint>

namespace engine {

class AudioDevice {
public:
    /// Opens the named device, or the default one for null (ALSOFT_DRIVERS chooses the back end).
    /// Returns whether sound is on. A second call while open does nothing.
    static bool Open(const char* deviceName = nullptr);
    /// Closes the device; every buffer and source made on it becomes invalid.
    static void Close();
    static bool available();
    /// Increases each time a device is opened.
    static uint64_t generation();

    static unsigned CreateBuffer(const PcmData& pcm);
    static void DeleteBuffer(unsigned buffer, uint64_t generation);
    static unsigned CreateSource();
    static void DeleteSource(unsigned source, uint64_t generation);

    /// Master gain (0 … 1).
    static void SetListenerGain(float gain);
};

}  // namespace engine
