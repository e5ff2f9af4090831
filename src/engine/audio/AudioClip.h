#pragma once
// A sound held in memory as 16-bit PCM, loaded from a WAV file ("Audio/click" →
// content/Audio/click.wav through Resources) or made in code.

#include "engine/audio/WavReader.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, PcmData pcm);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// Makes a clip from samples in code (tests, generated cues).
    static std::shared_ptr<AudioClip> Create(std::string name, PcmData pcm);
    /// Reads and decodes a WAV file. A missing or malformed file logs one error naming the file and
    /// the fault and returns null.
    static std::shared_ptr<AudioClip> LoadWavFile(const std::string& path, const std::string& name);

    const std::string& name() const { return m_name; }
    int channels() const { return m_pcm.channels; }
    int frequency() const { return m_pcm.frequency; }
    /// Length in sample frames.
    int samples() const;
    /// Length in seconds at pitch 1.
    float length() const;
    const PcmData& pcm() const { return m_pcm; }

    /// The OpenAL buffer of this clip, made on first use while a device is open; 0 without one.
    unsigned alBuffer() const;

private:
    std::string m_name;
    PcmData m_pcm;
    mutable unsigned m_buffer = 0;            ///< OpenAL buffer name, 0 = none yet
    mutable uint64_t m_bufferGeneration = 0;  ///< Device generation the buffer belongs to
};

}  // namespace engine
