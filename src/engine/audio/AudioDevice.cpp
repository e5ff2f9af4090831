/*
 * Owns the one OpenAL device and context, and makes and frees the buffers and sources on them.
 * Open and Close set and clear both pointers together, so a non-null context is the test for sound
 * being on. Each successful Open raises the generation, which callers store beside an object name
 * and hand back when deleting it.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/core/Debug.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <string>

namespace engine {
namespace {

ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
// Stays 0 until the first successful Open makes it 1, so the 0 that clips and sources start with
// never matches an open device.
uint64_t g_generation = 0;
bool g_warned = false;

void WarnOnce(const std::string& why) {
    if (g_warned) return;
    g_warned = true;
    Debug::LogWarning("No audio device: the game runs silent (" + why + ")");
}

}  // namespace

bool AudioDevice::Open(const char* deviceName) {
    if (g_context != nullptr) return true;
    g_device = alcOpenDevice(deviceName);
    if (g_device == nullptr) {
        WarnOnce(deviceName != nullptr ? std::string("OpenAL could not open the device \"") + deviceName + "\""
                                       : std::string("OpenAL could not open the default device"));
        return false;
    }
    g_context = alcCreateContext(g_device, nullptr);
    if (g_context == nullptr || alcMakeContextCurrent(g_context) == ALC_FALSE) {
        // Undone in reverse order, with both pointers left null, so available() stays false and a
        // later Open can try again.
        if (g_context != nullptr) alcDestroyContext(g_context);
        alcCloseDevice(g_device);
        g_context = nullptr;
        g_device = nullptr;
        WarnOnce("OpenAL could not create a context");
        return false;
    }
    ++g_generation;
    return true;
}

void AudioDevice::Close() {
    if (g_context == nullptr) return;
    // A context must not be current when it is destroyed, and it has to go before its device is
    // closed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(g_context);
    alcCloseDevice(g_device);
    g_context = nullptr;
    g_device = nullptr;
}

bool AudioDevice::available() { return g_context != nullptr; }

uint64_t AudioDevice::generation() { return g_generation; }

unsigned AudioDevice::CreateBuffer(const PcmData& pcm) {
    if (!available() || pcm.samples.empty()) return 0;
    // OpenAL keeps an error until it is read, so an old one is cleared here; otherwise it would be
    // blamed on alGenBuffers.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return 0;
    const ALenum format = pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: 44100 mono samples make 88200.
    alBufferData(buffer, format, pcm.samples.data(), static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)),
                 pcm.frequency);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

void AudioDevice::DeleteBuffer(unsigned buffer, uint64_t generation) {
    // Close leaves the generation unchanged, so both tests are needed: available() catches a
    // closed device, the generation a reopened one.
    if (buffer == 0 || !available() || generation != g_generation) return;
    alDeleteBuffers(1, &buffer);
}

unsigned AudioDevice::CreateSource() {
    if (!available()) return 0;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Sounds of the game are not positioned: the source sits on the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    return source;
}

void AudioDevice::DeleteSource(unsigned source, uint64_t generation) {
    if (source == 0 || !available() || generation != g_generation) return;
    // OpenAL refuses to change the buffer of a playing source, so the stop comes before the
    // detach.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
}

void AudioDevice::SetListenerGain(float gain) {
    if (!available()) return;
    alListenerf(AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

}  // namespace engine
