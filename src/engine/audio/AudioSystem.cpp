/*
 * Joins audio to the engine: clips load by resource path, the master volume is applied at each
 * frame's end, and shutdown closes the device.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

namespace engine {
void AudioSystem::EndFrame() { AudioDevice::SetListenerGain(AudioListener::volume); }

void AudioSystem::Shutdown() { AudioDevice::Close(); }

void InstallAudio(Engine& engine, bool openDevice) {
    Resources::RegisterLoader<AudioClip>([](const std::string& path) -> std::shared_ptr<AudioClip> {
        const std::filesystem::path file = Resources::ContentPath(path + ".wav");
        // A missing file gives null here, before LoadWavFile could log it.
        if (file.empty() || !std::filesystem::exists(file)) return nullptr;
        return AudioClip::LoadWavFile(file.string(), path);
    });
    if (engine.FindSystem<AudioSystem>() == nullptr) engine.EmplaceSystem<AudioSystem>(0);
    // Setting the gain now covers sounds started before the first EndFrame.
    if (openDevice && AudioDevice::Open()) AudioDevice::SetListenerGain(AudioListener::volume);
}

}  // namespace engine
