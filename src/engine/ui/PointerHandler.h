#pragma once
// The interface of components that take UI pointer events (Button, Slider, EventTrigger, or a
// game's own widget). The event system sends each event to the first component, from the
// pointer's top-most raycast target up through its parents, whose Handles() says yes.

#include "engine/ui/PointerEventData.h"

#include <cstdint>

namespace engine {

enum class PointerEventType : uint8_t {
    PointerDown,   ///< The pointer went down on the object
    PointerUp,     ///< The pointer that went down on the object came up (anywhere)
    PointerClick,  ///< Down and up on the same object, without a drag taken by another object
    BeginDrag,     ///< The pressed pointer moved past the drag threshold
    Drag,          ///< The dragged pointer moved
    EndDrag,       ///< The dragged pointer came up (only after a BeginDrag)
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    /// Whether this handler takes events of this type (and so stops the search up the tree).
    virtual bool Handles(PointerEventType type) const = 0;
    virtual void OnPointerEvent(PointerEventType type, PointerEventData& data) = 0;
    /// False for handlers that want Drag from the first movement (sliders).
    virtual bool UsesDragThreshold() const { return true; }
};

}  // namespace engine
