#pragma once
// Audio in the frame: opens the device (or runs silent), loads clips for Resources ("Audio/click"
// → content/Audio/click.wav) and applies the master volume each frame.

#include "engine/core/EngineSystem.h"

namespace engine {

class Engine;

class AudioSystem final : public EngineSystem {
public:
    void EndFrame() override;
    /// Closes the device once the engine's objects (and their sources) are gone.
    void Shutdown() override;
};

/// Installs audio on `engine`: the clip loader, the frame hook and, when `openDevice`, the device
/// (a machine without one logs one warning and runs silent). Headless runs pass false.
void InstallAudio(Engine& engine, bool openDevice);

}  // namespace engine
