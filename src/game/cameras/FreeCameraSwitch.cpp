/*
 * Toggle swaps between two states. Enter copies the drawing camera's pose, parks the other
 * cameras' objects in m_parked and starts the free one; Leave undoes this from the same list.
 * m_active is this component's state, s_flying the shared one that flying() reads, and both change
 * together.
 */
#include "game/cameras/FreeCameraSwitch.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace game {

void FreeCameraSwitch::Update() {
    if (engine::CommandLine::dev() && engine::Input::GetKeyDown(key)) Toggle();
}

void FreeCameraSwitch::Toggle() {
    if (m_active)
        Leave();
    else
        Enter();
}

void FreeCameraSwitch::Enter() {
    engine::GameObject* free = freeCamera.get();
    // Without a free camera nothing is parked and m_active stays false, so the scene keeps its
    // view.
    if (!free) return;
    const engine::Camera* drawing = engine::Camera::main();
    if (drawing)
        free->transform().SetPositionAndRotation(drawing->transform().position(), drawing->transform().rotation());
    m_parked.clear();
    for (engine::Camera* cam : engine::Camera::allCameras()) {
        engine::GameObject& go = cam->gameObject();
        if (&go == free) continue;
        // The camera's whole object is switched off, along with its other components.
        m_parked.emplace_back(&go);
        go.SetActive(false);
    }
    free->SetActive(true);  // the free view starts from the pose it was given
    m_active = s_flying = true;
    engine::Debug::Log("Free camera on (W, A, S, D, Q, E and the mouse; {} again to leave)", engine::KeyName(key));
}

void FreeCameraSwitch::Leave() {
    if (engine::GameObject* free = freeCamera.get()) free->SetActive(false);
    // The test skips a Ref that no longer holds an object.
    for (const auto& go : m_parked)
        if (go) go->SetActive(true);
    m_parked.clear();
    m_active = s_flying = false;
    engine::Debug::Log("Free camera off");
}

void FreeCameraSwitch::OnDisable() {
    // Also at the end of the scene, when the parked cameras go with it: only forget them.
    m_parked.clear();
    m_active = s_flying = false;
}

const engine::FieldTable& FreeCameraSwitch::Fields() const {
    using C = FreeCameraSwitch;
    // "flying" has an empty setter: reading gives m_active and writing does nothing, so Toggle is
    // the way to change it.
    static const auto t =
        engine::FieldTable::Of<C>({{"freeCamera", &C::freeCamera},
                                   {"key", &C::key},
                                   {"flying", [](const C& c) { return c.active(); }, [](C&, bool) {}}},
                                  &Component::Fields());
    return t;
}

const engine::OperationTable& FreeCameraSwitch::Operations() const {
    static const auto t =
        engine::OperationTable::Of<FreeCameraSwitch>({{"Toggle", &FreeCameraSwitch::Toggle}}, &Component::Operations());
    return t;
}

}  // namespace game
