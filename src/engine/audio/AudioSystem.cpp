#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"

#include <memory>

namespace engine {
namespace {

std::unique_ptr<AudioSystem>& Slot() {
  static std::unique_ptr<AudioSystem> system;
  return system;
}

}  // namespace

void AudioSystem::EndFrame() { AudioDevice::SetListenerGain(AudioListener::volume); }

void InstallAudio(Engine& engine, bool openDevice) {
  Resources::RegisterLoader<AudioClip>([](const std::string& path) -> std::shared_ptr<AudioClip> {
    const std::filesystem::path file = Resources::ContentPath(path + ".wav");
    if (file.empty() || !std::filesystem::exists(file)) return nullptr;
    return AudioClip::LoadWavFile(file.string(), path);
  });
  if (engine.FindSystem<AudioSystem>() == nullptr) {
    Slot() = std::make_unique<AudioSystem>();
    engine.AddSystem(*Slot(), 0);
  }
  if (openDevice && AudioDevice::Open()) AudioDevice::SetListenerGain(AudioListener::volume);
}

}  // namespace engine
