#pragma once
// A module that plugs into the frame (physics, rendering, UI, audio, the store …). Every hook
// is optional. Systems run in ascending `order` (given to Engine::AddSystem), ties in the order
// they were added.

namespace engine {

class EngineSystem {
public:
    /// Leaves the current engine's list, so a system may end before the engine does.
    virtual ~EngineSystem();
    /// Step 1, after input was read.
    virtual void BeginFrame() {}
    /// Step 3, after every FixedUpdate of one fixed step: step the world by dt and deliver the
    /// step's trigger and collision events.
    virtual void FixedStep(float /*dt*/) {}
    /// Step 3, after every system's FixedStep of one fixed step.
    virtual void AfterFixedStep() {}
    /// Once per frame after the fixed-step loop of step 3, even when no step ran (rigid-body
    /// interpolation writes the rendered pose here).
    virtual void AfterFixedSteps() {}
    /// Step 4, before every component's Update (the UI dispatches pointer events here).
    virtual void BeforeUpdate() {}
    /// Step 6, by order: cameras and 3-D at 0, UI canvases at 100, OnGUI overlays at 200 (the
    /// loop calls the components' OnGUI there, before systems of order 200 added later).
    virtual void Render() {}
    /// Step 7, after destroyed objects were removed (the store commits here).
    virtual void EndFrame() {}
    /// During a scene load, after the old scene's objects were destroyed and before the new
    /// scene's builder runs.
    virtual void OnSceneUnloaded() {}
    /// When the engine ends, after every object got OnDisable/OnDestroy.
    virtual void Shutdown() {}
};

}  // namespace engine
