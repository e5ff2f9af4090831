#pragma once
// RenderSystem: step 6 of the frame at order 0 (before the UI at 100 and OnGUI at 200). For every
// enabled camera, in depth order, it gathers the enabled lights, mesh renderers, glows and
// particles, drops what lies outside the camera's view, sorts the rest and hands the frame to
// the back end: the OpenGL renderer in a window. It also keeps the frame statistics and saves
// screenshots.
//
// Headless (no back end) nothing would draw the lists, so none are built: no culling, no
// sorting, no visibility flags. Tests and benchmarks that want the frame worked out anyway turn
// on CountWithoutGpu: the null back end then counts every camera's frame.
//
// A frame in steady state allocates nothing: the camera list, the per-renderer poses, each
// camera's lists and the sort buffers are members, cleared and refilled (capacity kept).
//
//   engine::RenderSystem& render = engine::RenderSystem::Install(engine);  // once per Engine
//   render.SetBackend(&glRenderer);                                         // window driver only

#include "engine/core/EngineSystem.h"
#include "engine/render/Bounds.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderStats.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Engine;
class Light;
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
    /// Without a back end: work out and count every frame through the null back end (on), or do
    /// nothing at all (off, the default: nothing draws headless).
    void SetCountWithoutGpu(bool on) { m_countWithoutGpu = on; }
    bool countsWithoutGpu() const { return m_countWithoutGpu; }
    /// True when frames are drawn: through a GPU back end, or counted without one.
    bool drawsFrames() const { return m_backend != nullptr || m_countWithoutGpu; }
    /// drawsFrames() of the current engine's render system; false without one. What exists only
    /// to be seen (wheel and coin poses) is placed only on such frames.
    static bool CurrentDrawsFrames() {
        const RenderSystem* render = Current();
        return render != nullptr && render->drawsFrames();
    }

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
    /// The same into `out`, reusing its lists' storage and the system's sort buffers.
    void BuildFrame(const Camera& camera, RenderFrame& out);

    void Render() override;
    void OnSceneUnloaded() override;

    /// The grey of sub-meshes without a material.
    static const Material& FallbackMaterial();

    /// Where each renderer is this frame: worked out once and shared by every camera's lists and
    /// the visibility flags.
    struct RendererPose {
        Matrix4x4 model;  ///< Local to world
        Bounds world;     ///< The mesh's bounds in world space
    };
    /// Storage kept from frame to frame so that building a frame allocates nothing.
    struct Scratch {
        std::vector<const Light*> lights;
        std::vector<DrawItem> sortBuffer;
    };

private:
    void FillFrame(const Camera& camera, RenderFrame& f, Scratch& scratch,
                   const std::vector<RendererPose>* poses) const;
    void UpdatePoses();

    RenderBackend* m_backend = nullptr;
    NullRenderBackend m_null;
    bool m_countWithoutGpu = false;
    RenderStats m_stats;
    int m_targetWidth = 0, m_targetHeight = 0;
    std::vector<std::string> m_pendingShots;
    std::vector<Camera*> m_cameras;
    std::vector<RendererPose> m_poses;  ///< By index in the registry's renderer list
    RenderFrame m_frame;
    Scratch m_scratch;
};

}  // namespace engine
