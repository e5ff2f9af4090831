#pragma once
// What a UI pointer event carries to its handlers. Positions are screen pixels, origin at the
// bottom-left corner, y up (the same space as Transform::position of UI objects).

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"

namespace engine {

class PointerEventData {
public:
    int pointerId = 0;             ///< The input pointer (mouse or touch) this event comes from
    Vector2 position;              ///< Where the pointer is now (screen pixels)
    Vector2 delta;                 ///< Movement since the pointer's previous event (screen pixels)
    Vector2 pressPosition;         ///< Where the pointer went down (screen pixels)
    bool dragging = false;         ///< A drag has begun and not yet ended
    Ref<GameObject> pointerEnter;  ///< Top-most raycast target under the pointer now
    Ref<GameObject> pointerPress;  ///< Object that took the pointer-down
    Ref<GameObject> pointerDrag;   ///< Object that takes the drag events

    /// Marks the event as handled (handlers that share an event can check it).
    void Use() { m_used = true; }
    bool used() const { return m_used; }
    void Reset() { m_used = false; }

private:
    bool m_used = false;
};

}  // namespace engine
