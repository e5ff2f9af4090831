#pragma once
// ShowroomOrbit: lets the player turn the garage's camera around the car on its stand. It sits
// beside a CamMouseOrbit (whose own mouse input it switches off) and feeds it from the pointers:
//   - a drag (mouse or one finger) that starts on the 3-D view turns the view; a drag that starts
//     on any of the menu's UI (a button, a panel, a page over the garage) is left to the UI;
//   - the wheel over the 3-D view, or two fingers pinching, sets the distance;
//   - after `idleDelay` seconds without a drag the view eases back to the home view, the pose the
//     camera had when the scene started (the garage's front three-quarter view).
// The orbit keeps its own limits and damping: this component only moves its wanted heading,
// pitch and distance. It also frames the car for the window's shape: a screen narrower than
// `fitAspect` (an upright phone) sees as wide as that shape would, the field of view growing
// upward, so the car stays whole between the garage's panels as on a landscape screen.

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"

#include <array>

namespace game {

class CamMouseOrbit;

class ShowroomOrbit final : public engine::Component {
public:
    /// Degrees of heading (and pitch) per screen height of drag, before the orbit's speeds: one
    /// screen height of drag is this many "Mouse X" units (72 = the mouse axis of a 720-pixel
    /// screen), times the orbit's xSpeed (ySpeed for the pitch).
    float dragUnitsPerScreen = 72.0f;
    float pinchSpeed = 1.0f;           ///< Distance change per screen height of pinch, × the orbit's distSpeed
    float idleDelay = 4.0f;            ///< Seconds without a drag before the view goes home (s)
    float returnRate = 1.5f;           ///< Fraction of the way home per second, once idle (1/s)
    engine::Ref<CamMouseOrbit> orbit;  ///< The orbit to feed (scene; the one on this object when unset)
    /// Narrowest shape (width / height) that keeps the camera's own field of view; narrower
    /// windows see as wide as this shape does (16:9: the garage's framing of a landscape screen)
    float fitAspect = 16.0f / 9.0f;

    /// The vertical field of view (degrees) that shows, on a screen of `aspect`, at least as much
    /// across as `fieldOfView` shows on one of `fitAspect`: `fieldOfView` itself on wider screens.
    static float FitFieldOfView(float fieldOfView, float aspect, float fitAspect);

    // The home view and the state of the drag (read by tests and scripts).
    float homeX = 0, homeY = 0, homeDistance = 10;
    float homeFieldOfView = 0;  ///< The camera's own field of view, from the scene (degrees)
    float idleTime = 0;         ///< Seconds since the last drag or wheel
    bool dragging = false;

    void Start() override;
    void Update() override;
    const engine::FieldTable& Fields() const override;

private:
    struct Finger {
        int id = 0;
        bool active = false;
        engine::Vector2 position{};
    };
    static constexpr int kFingers = 2;
    std::array<Finger, kFingers> m_fingers{};

    Finger* FingerFor(int id);
    int ActiveFingers() const;
    float Spread() const;
    bool OverUi(engine::Vector2 screen) const;
    void Down(int id, engine::Vector2 at);
    void Move(int id, engine::Vector2 at, float screenHeight);
    void Up(int id);
    void ReturnHome(float dt);
    void Frame();
};

}  // namespace game
