#pragma once
// FreeCameraSwitch: in --dev runs a key (V) hands the view to a free-flying camera and back. On the
// way in, the camera object `freeCamera` (a CamFreeView, inactive in the scene) takes the pose of
// the camera that was drawing, and every camera that was drawing is switched off; on the way out
// they come back as they were and the free camera goes off again (switching the component off
// only forgets them: the scene is ending). While it flies, flying() is
// true: the level's keyboard driving stands aside (W, A, S, D, Q, E move the camera).

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/input/KeyCode.h"

#include <vector>

namespace game {

class FreeCameraSwitch final : public engine::Component {
public:
    engine::Ref<engine::GameObject> freeCamera;  ///< The free camera's object (scene)
    engine::KeyCode key = engine::KeyCode::V;    ///< Toggles the free camera (with --dev only)

    /// True while a free camera flies (the level's keyboard driving then does nothing).
    static bool flying() { return s_flying; }
    bool active() const { return m_active; }
    void Toggle();

    void Update() override;
    void OnDisable() override;
    const engine::FieldTable& Fields() const override;
    const engine::OperationTable& Operations() const override;

private:
    void Enter();
    void Leave();

    static inline bool s_flying = false;
    bool m_active = false;
    std::vector<engine::Ref<engine::GameObject>> m_parked;  // the cameras that were drawing
};

}  // namespace game
