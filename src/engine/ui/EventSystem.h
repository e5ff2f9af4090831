#pragma once
// Routes pointer events (mouse and touches alike) to the UI.
//
// Each pointer-down hit-tests the laid-out UI for the top-most raycast target under the pointer
// (later canvases and later siblings lie on top). From that object up through its parents, the
// first handler of each kind takes the press, the click and the drag. Rules:
//   - BeginDrag comes once the pressed pointer has moved at least dragThreshold pixels from where
//     it went down (at once for handlers without a threshold, e.g. sliders); Drag follows each
//     move while dragging;
//   - EndDrag comes on release only after a BeginDrag, so a press that never drags ends nothing;
//   - PointerUp goes to the object that took the press; PointerClick too, when the release is
//     over the same click handler and no other object took the drag.

#include "engine/core/Object.h"
#include "engine/input/InputState.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiLayout.h"

#include <vector>

namespace engine {

class Component;
class GameObject;

class EventSystem {
public:
    float dragThreshold = 10.0f;  ///< Movement (screen pixels) before a press becomes a drag, ≥ 0

    /// Handles this frame's pointer events against the layout `nodes` (in draw order).
    void Process(const std::vector<PointerEvent>& events, const std::vector<UiNode>& nodes);
    /// The top-most raycast target at `screen` (pixels, y up), or null.
    static GameObject* Raycast(Vector2 screen, const std::vector<UiNode>& nodes);
    /// The first component from `start` up through its parents that handles `type`, or null.
    static Component* FindHandler(GameObject* start, PointerEventType type);
    /// True while the pointer is down on a UI object.
    bool IsPointerPressingUi(int pointerId) const;
    /// The top-most raycast target under the pointer at its last event (the mouse hovers), or null.
    GameObject* ObjectUnder(int pointerId) const;
    /// Forgets every pointer (scene loads).
    void Reset() { m_pointers.clear(); }

private:
    struct Pointer {
        int id = 0;
        bool down = false;
        PointerEventData data;
        Ref<Component> press;     // took PointerDown (gets PointerUp)
        Ref<Component> click;     // click handler under the press
        Ref<Component> drag;      // drag handler under the press
        bool hoverStale = false;  // moved while up: pointerEnter is found once, after the frame's events
    };
    Pointer& PointerFor(int id);
    void Down(Pointer& p, Vector2 position, const std::vector<UiNode>& nodes);
    void Move(Pointer& p, Vector2 position);
    void Up(Pointer& p, Vector2 position, bool cancelled, const std::vector<UiNode>& nodes);

    std::vector<Pointer> m_pointers;
};

}  // namespace engine
