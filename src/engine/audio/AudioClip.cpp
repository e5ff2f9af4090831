/*
 * Keeps a clip's samples in memory and uploads them to OpenAL only when a source asks for the
 * buffer. Both factory functions check their input before a clip exists, and answer bad input with
 * a logged error and null. The samples stay after the upload, so the buffer can be made again once
 * a device has been reopened.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/Debug.h"

#include <fstream>
#include <vector>

namespace engine {

AudioClip::AudioClip(std::string name, PcmData pcm) : m_name(std::move(name)), m_pcm(std::move(pcm)) {}

AudioClip::~AudioClip() { AudioDevice::DeleteBuffer(m_buffer, m_bufferGeneration); }

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, PcmData pcm) {
    // The channel test comes first, so the remainder is never taken by zero. Five stereo samples
    // are refused, being two and a half frames, while an empty sample list passes.
    if (pcm.channels < 1 || pcm.channels > 2 || pcm.frequency < 1 ||
        pcm.samples.size() % static_cast<size_t>(pcm.channels) != 0) {
        Debug::LogError("AudioClip \"" + name + "\": needs mono or stereo samples at a positive rate");
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFile(const std::string& path, const std::string& name) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        Debug::LogError("Audio clip \"" + name + "\": cannot open " + path);
        return nullptr;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::uintmax_t>(size) > WavReader::kMaxFileSize) {
        Debug::LogError("Audio clip \"" + name + "\": " + path + " is larger than " +
                        std::to_string(WavReader::kMaxFileSize) + " bytes");
        return nullptr;
    }
    std::vector<std::byte> bytes(static_cast<size_t>(size));
    in.seekg(0);
    // An empty file gets through this read and is then refused by Decode as too short.
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) {
        Debug::LogError("Audio clip \"" + name + "\": cannot read " + path);
        return nullptr;
    }
    PcmData pcm;
    std::string error, warning;
    if (!WavReader::Decode(bytes, pcm, error, warning)) {
        Debug::LogError("Audio clip \"" + name + "\": " + path + ": " + error);
        return nullptr;
    }
    if (!warning.empty()) Debug::LogWarning("Audio clip \"" + name + "\": " + path + ": " + warning);
    return std::make_shared<AudioClip>(name, std::move(pcm));
}

int AudioClip::samples() const {
    return m_pcm.channels > 0 ? static_cast<int>(m_pcm.samples.size() / static_cast<size_t>(m_pcm.channels)) : 0;
}

float AudioClip::length() const {
    // For example, 88200 stereo samples are 44100 frames, which last 1 second at 44100 Hz.
    return m_pcm.frequency > 0 ? static_cast<float>(samples()) / static_cast<float>(m_pcm.frequency) : 0.0f;
}

unsigned AudioClip::alBuffer() const {
    if (!AudioDevice::available()) return 0;
    // A name from an earlier device means nothing on the current one, so a changed generation
    // forces a new upload.
    if (m_buffer != 0 && m_bufferGeneration == AudioDevice::generation()) return m_buffer;
    m_buffer = AudioDevice::CreateBuffer(m_pcm);
    m_bufferGeneration = AudioDevice::generation();
    return m_buffer;
}

}  // namespace engine
