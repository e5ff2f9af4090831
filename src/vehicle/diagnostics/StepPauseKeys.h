#pragma once
// StepPauseKeys: the keys of the developer's pause of the game's step (engine::Application::
// PauseSteps), installed by the diagnostics that can pause. F6 pauses or continues, F7 runs one
// more frame while paused. While paused a notice at the top of the view says where the step stopped
// and which keys go on. Window runs only: headless runs never pause.

#include "engine/core/EngineSystem.h"

#include <cstdint>

namespace vehicle {

class StepPauseKeys final : public engine::EngineSystem {
public:
    static constexpr int kRenderOrder = 240;  ///< Before the canvas draws (250)

    /// Adds the keys to the current engine (once; later calls do nothing).
    static void Install();
    /// Remembers the physics frame a pause was asked at, for the notice.
    static void NotePausedAt(int32_t frame);

    void BeginFrame() override;
    void Render() override;

private:
    static int32_t s_pausedAt;
};

}  // namespace vehicle
