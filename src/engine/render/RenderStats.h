#pragma once
// What the last frame cost: filled in by the render system and its back end, shown by the
// developer overlay and printed by the frame-time benchmark.

#include <array>
#include <cstdint>

namespace engine {

struct RenderStats {
    int drawCalls = 0;           ///< Draw calls of the last frame (shadow pass included)
    int shadowDrawCalls = 0;     ///< Of those, the shadow map's
    std::int64_t triangles = 0;  ///< Triangles submitted in the last frame
    int visibleRenderers = 0;    ///< Mesh renderers that passed the view test
    int culledRenderers = 0;     ///< Mesh renderers outside every camera's view
    int cameras = 0;             ///< Cameras drawn
    int particles = 0;           ///< Live particles drawn
    double renderMs = 0.0;       ///< CPU time of the 3D render phase (ms)

    /// Work times of the last kHistory frames (ms, each frame up to the end of its buffer swap),
    /// written by the window driver.
    static constexpr int kHistory = 240;
    std::array<float, kHistory> frameMs{};
    int frameCursor = 0;  ///< Next slot of frameMs to write
    int frameCount = 0;   ///< Slots of frameMs filled, up to kHistory

    void PushFrameTime(float ms) {
        frameMs[static_cast<std::size_t>(frameCursor)] = ms;
        frameCursor = (frameCursor + 1) % kHistory;
        if (frameCount < kHistory) ++frameCount;
    }
    /// Mean of the recorded frame times (ms); 0 before the first frame.
    float AverageFrameMs() const {
        if (frameCount == 0) return 0.0f;
        float sum = 0.0f;
        for (int i = 0; i < frameCount; ++i) sum += frameMs[static_cast<std::size_t>(i)];
        return sum / static_cast<float>(frameCount);
    }
    /// Clears the per-frame counters (the history stays).
    void BeginFrame() {
        drawCalls = shadowDrawCalls = visibleRenderers = culledRenderers = cameras = particles = 0;
        triangles = 0;
        renderMs = 0.0;
    }
};

}  // namespace engine
