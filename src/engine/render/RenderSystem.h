#pragma once
// RenderSystem: step 6 of the frame at order 0 (before the UI at 100 and OnGUI at 200). For every
// enabled camera, in depth order, it gathers the enabled lights, mesh renderers, glows and
// particles, drops what lies outside the camera's view, sorts the rest and hands the frame to
// the back end: the OpenGL renderer in a window, the null back end (counting only) headless.
// It also keeps the frame statistics and saves screenshots.
//
//   engine::RenderSystem& render = engine::RenderSystem::Install(engine);  // once per Engine
//   render.SetBackend(&glRenderer);                                         // window driver only

#include "engine/core/EngineSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderStats.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Engine;
class Material;

class RenderSystem final : public EngineSystem {
public:
    RenderSystem();
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// The render system of the current engine (the one constructed last and still alive), or null.
    static RenderSystem* Current();

    /// Creates a render system owned by the engine and adds it at order 0 (once per engine; later
    /// calls return the same one). Registers the texture, material and mesh loaders.
    static RenderSystem& Install(Engine& engine);

    /// Draws through `backend` from the next frame; null goes back to the null back end.
    void SetBackend(RenderBackend* backend) { m_backend = backend; }
    RenderBackend* backend() const { return m_backend; }
    bool hasGpu() const { return m_backend != nullptr; }

    /// Size of the drawing surface in device pixels (the window's drawable size); 0 = the screen
    /// size of the input state.
    void SetTargetSize(int width, int height);
    int targetWidth() const;
    int targetHeight() const;

    /// Saves the frame being drawn as a PNG once it is complete (the UI included), when the window
    /// driver calls WritePendingScreenshots at the end of the frame. Headless there are no pixels:
    /// logs a warning and returns false.
    bool Screenshot(const std::string& path);
    /// Writes the screenshots asked for; returns false if any failed. Called by the window driver.
    bool WritePendingScreenshots();
    /// Reads the target now and writes a PNG (used by the driver for --screenshot).
    bool SaveScreenshotNow(const std::string& path);

    const RenderStats& stats() const { return m_stats; }
    RenderStats& stats() { return m_stats; }

    /// The frame a camera would draw now, as handed to the back end (for tests and tools).
    RenderFrame BuildFrame(const Camera& camera) const;

    void Render() override;
    void OnSceneUnloaded() override;

    /// The grey of sub-meshes without a material.
    static const Material& FallbackMaterial();

private:
    RenderBackend* m_backend = nullptr;
    NullRenderBackend m_null;
    RenderStats m_stats;
    int m_targetWidth = 0, m_targetHeight = 0;
    std::vector<std::string> m_pendingShots;
};

}  // namespace engine
