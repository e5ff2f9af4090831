/*
 * Turns pointer and wheel input into changes of the orbit's heading, pitch and distance, and fits
 * the camera's field of view to the window. Start records the home pose, which the rest relies on.
 * Each Update then frames the view, passes the pointer events through Down, Move and Up, applies
 * the wheel, and at last either resets the idle clock or lets ReturnHome ease the view back. The
 * two slots of m_fingers carry the presses from one frame to the next.
 */
#include "game/menu/ShowroomOrbit.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/cameras/ViewCameras.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Input;
using engine::Mathf;
using engine::Vector2;

void ShowroomOrbit::Start() {
    if (!orbit) orbit = GetComponent<CamMouseOrbit>();
    const engine::Vector3 e = transform().eulerAngles();
    homeX = e.y;
    // ReturnHome blends the pitch with a plain Lerp, which knows no wrap-around, so the home pitch
    // has to be a signed angle: 350 in place of -10 would swing the view the long way round.
    homeY = ClampViewAngle(e.x, -180.0f, 180.0f);
    if (CamMouseOrbit* o = orbit.get()) {
        // The orbit turns only by what this component feeds it: its own mouse input waits for
        // keys that are never held.
        o->keyForEnable = true;
        o->enableKeyCode = o->enableKeyCodeAlt = engine::KeyCode::None;
        o->x = homeX;
        o->y = homeY;
        homeDistance = o->distance;
    }
    // Read before the first Frame(), which overwrites the camera's value; taken afterwards, an
    // already widened angle would become the home value.
    if (const engine::Camera* camera = GetComponent<engine::Camera>()) homeFieldOfView = camera->fieldOfView;
    Frame();
}

// Example: 60 degrees on an upright 9:16 screen with a fitAspect of 16:9 gives tan(30°) × 3.16 =
// 1.82, so about 122.6 degrees.
float ShowroomOrbit::FitFieldOfView(float fieldOfView, float aspect, float fitAspect) {
    // The negated comparisons also catch NaN, and a zero aspect never reaches the division below.
    if (!(aspect > 0.0f) || !(fitAspect > 0.0f) || aspect >= fitAspect) return fieldOfView;
    // Across the view: tan(horizontal / 2) = tan(vertical / 2) × aspect. Keeping what fitAspect
    // shows across on a narrower screen takes tan(vertical' / 2) = tan(vertical / 2) × fitAspect / aspect.
    const float halfTan = std::tan(0.5f * fieldOfView * Mathf::Deg2Rad) * (fitAspect / aspect);
    // The cap keeps the angle well short of 180 degrees. Starting from 60 degrees at 16:9 it takes
    // hold below an aspect of about 0.275, and from there the view across does shrink.
    return std::min(2.0f * std::atan(halfTan) * Mathf::Rad2Deg, 150.0f);
}

// Works from homeFieldOfView and not from the camera's current value, so calling it every frame
// does not widen the view step by step. A home value of zero means that Start found no camera.
void ShowroomOrbit::Frame() {
    engine::Camera* camera = GetComponent<engine::Camera>();
    if (camera == nullptr || homeFieldOfView <= 0.0f) return;
    camera->fieldOfView = FitFieldOfView(homeFieldOfView, camera->aspect(), fitAspect);
}

// A released slot keeps its old id, hence the test of `active`. Null means the press was not taken
// (it began on the UI, or both slots were full), and Move and Up then ignore that pointer.
ShowroomOrbit::Finger* ShowroomOrbit::FingerFor(int id) {
    for (Finger& f : m_fingers)
        if (f.active && f.id == id) return &f;
    return nullptr;
}

int ShowroomOrbit::ActiveFingers() const {
    return static_cast<int>(
        std::count_if(m_fingers.begin(), m_fingers.end(), [](const Finger& f) { return f.active; }));
}

// Distance in screen units between the two active fingers, 0 with fewer than two.
float ShowroomOrbit::Spread() const {
    const Finger* first = nullptr;
    for (const Finger& f : m_fingers) {
        if (!f.active) continue;
        if (!first) {
            first = &f;
            continue;
        }
        return (f.position - first->position).magnitude();
    }
    return 0.0f;
}

bool ShowroomOrbit::OverUi(Vector2 screen) const {
    engine::UiSystem* ui = engine::UiSystem::Get();
    return ui && engine::EventSystem::Raycast(screen, ui->nodes()) != nullptr;
}

// A repeated press of a tracked id is ignored, and so is a further finger while both slots are
// taken.
void ShowroomOrbit::Down(int id, Vector2 at) {
    if (FingerFor(id) || OverUi(at)) return;  // a press on the UI belongs to the UI
    for (Finger& f : m_fingers)
        if (!f.active) {
            // The press position is the base from which the first Move measures its step.
            f = Finger{id, true, at};
            return;
        }
}

void ShowroomOrbit::Move(int id, Vector2 at, float screenHeight) {
    Finger* f = FingerFor(id);
    CamMouseOrbit* o = orbit.get();
    if (!f || !o) return;
    if (ActiveFingers() >= 2) {
        // Two fingers: spreading them brings the camera closer.
        const float before = Spread();
        f->position = at;
        o->distance -= (Spread() - before) / screenHeight * pinchSpeed * o->distSpeed;
        return;
    }
    // Dividing by the screen height makes a drag independent of resolution: 360 pixels of 720 give
    // 36 units, as do 540 of 1080.
    const Vector2 d = (at - f->position) * (dragUnitsPerScreen / screenHeight);
    f->position = at;
    o->x += d.x * o->xSpeed;
    o->y -= d.y * o->ySpeed;
}

void ShowroomOrbit::Up(int id) {
    if (Finger* f = FingerFor(id)) f->active = false;
}

void ShowroomOrbit::ReturnHome(float dt) {
    CamMouseOrbit* o = orbit.get();
    if (!o) return;
    // Exponential easing gives the same motion at any frame rate: with a rate of 1.5, about 78% of
    // the way is covered in one second, however many frames that takes.
    const float k = 1.0f - std::exp(-returnRate * dt);
    // The heading may cross the 0/360 seam, so it needs the angle blend, which takes the shorter
    // way.
    o->x = Mathf::LerpAngle(o->x, homeX, k);
    o->y = Mathf::Lerp(o->y, homeY, k);
    o->distance = Mathf::Lerp(o->distance, homeDistance, k);
}

void ShowroomOrbit::Update() {
    Frame();  // the window may have changed its shape
    CamMouseOrbit* o = orbit.get();
    if (!o) return;
    // At least 1, because Move divides by it.
    const float screenHeight = static_cast<float>(std::max(1, Input::screenHeight()));
    bool moved = false;
    for (const engine::PointerEvent& e : Input::pointerEvents()) {
        switch (e.phase) {
            case engine::PointerPhase::Down: Down(e.id, e.position); break;
            case engine::PointerPhase::Move:
                // Remembered apart from `dragging`, so that a drag which moves and ends within one
                // frame still resets the idle clock.
                moved = moved || FingerFor(e.id) != nullptr;
                Move(e.id, e.position, screenHeight);
                break;
            case engine::PointerPhase::Up:
            case engine::PointerPhase::Cancel: Up(e.id); break;
        }
    }
    // Counted after all events of the frame; a finger held still keeps the view from going home.
    dragging = ActiveFingers() > 0;
    const float wheel = Input::GetAxis("Mouse ScrollWheel");
    if (wheel != 0.0f && !OverUi(Input::mousePosition())) {
        o->distance -= wheel * o->distSpeed;
        moved = true;
    }
    const float dt = engine::Time::deltaTime();
    idleTime = dragging || moved ? 0.0f : idleTime + dt;
    if (idleTime >= idleDelay) ReturnHome(dt);
}

const engine::FieldTable& ShowroomOrbit::Fields() const {
    using C = ShowroomOrbit;
    static const auto t = engine::FieldTable::Of<C>({{"dragUnitsPerScreen", &C::dragUnitsPerScreen},
                                                     {"pinchSpeed", &C::pinchSpeed},
                                                     {"idleDelay", &C::idleDelay},
                                                     {"returnRate", &C::returnRate},
                                                     {"orbit", &C::orbit},
                                                     {"fitAspect", &C::fitAspect},
                                                     {"homeX", &C::homeX},
                                                     {"homeY", &C::homeY},
                                                     {"homeDistance", &C::homeDistance},
                                                     {"homeFieldOfView", &C::homeFieldOfView},
                                                     {"idleTime", &C::idleTime},
                                                     {"dragging", &C::dragging}},
                                                    &Component::Fields());
    return t;
}

}  // namespace game
