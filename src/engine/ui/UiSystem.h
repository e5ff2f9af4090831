#pragma once
// The UI's place in the frame. Installed on the current engine by the first enabled Canvas (or
// by InstallUi). In step 4, before every Update, when the frame has pointer events, it lays out
// every canvas and hands the events to the event system, so clicks and drags reach their
// handlers in the update phase, before the components' Update of the same frame. In step 6 at
// order 100 (after the 3-D pass, before the OnGUI overlays) it lays out (again) and draws every
// canvas into Dear ImGui's background draw list: a frame without pointer events is laid out once. A scene is also laid
// out right after it is built, and a canvas when it starts, so components read UI positions in Start already. Mouse
// presses over an ImGui window (a developer overlay) stay with that window. Without an ImGui frame (headless runs)
// nothing is drawn, but layout and events work the same, so tests can press buttons headless.

#include "engine/core/EngineSystem.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiLayout.h"

#include <cstdint>
#include <vector>

namespace engine {

class Engine;

class UiSystem final : public EngineSystem {
public:
    static constexpr int kRenderOrder = 100;

    ~UiSystem() override;

    /// Adds the UI system to `engine` (null: the current engine) unless it has one, and registers the
    /// sprite loader; returns the system (null without an engine).
    static UiSystem* Install(Engine* engine = nullptr);
    /// The current engine's UI system, or null.
    static UiSystem* Get();
    /// Screen size in pixels the UI lays out for: ImGui's display size in a window, else the input
    /// state's screen size.
    static Vector2 ScreenSize();

    EventSystem& eventSystem() { return m_events; }
    const EventSystem& eventSystem() const { return m_events; }
    /// The layout in draw order: the last pass, or a new one once the end of a frame has come
    /// since (it removes destroyed objects, which the last pass may still point to).
    const std::vector<UiNode>& nodes() {
        if (m_stale) LayoutNow();
        return m_nodes;
    }
    /// Lays out every canvas now (tests, or code that needs fresh positions mid-frame).
    void LayoutNow();
    /// Number of UI graphics drawn in the last Render.
    int drawnGraphics() const { return m_drawn; }
    /// A number that changes with every layout pass of any UI system in the process (for caches
    /// of what the layout shows).
    std::uint64_t layoutPass() const { return m_layoutPass; }

    void BeforeUpdate() override;
    void Render() override;
    void EndFrame() override { m_stale = true; }
    void OnSceneUnloaded() override;

private:
    std::vector<UiNode> m_nodes;
    std::vector<PointerEvent> m_filtered;  // this frame's pointer events without those ImGui takes
    EventSystem m_events;
    int m_drawn = 0;
    std::uint64_t m_layoutPass = 0;
    bool m_stale = true;         // no pass since the last end of frame or scene unload
    Engine* m_engine = nullptr;  // the engine Install added it to
    // The system Get found last and its engine: Get runs often (every button's tint, each frame).
    static inline UiSystem* s_found = nullptr;
    static inline Engine* s_foundEngine = nullptr;
};

/// UiSystem::Install for the app's system set-up (so sprites load before the first canvas).
void InstallUi(Engine& engine);

}  // namespace engine
