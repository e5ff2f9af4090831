#pragma once
// Hooks for pointer events on an object: each entry calls its listeners when an event of its type
// reaches the object. It takes every pointer event type, so events stop here instead of going on
// to the parents. Drag semantics come from the event system: BeginDrag after the pointer moved
// past the drag threshold, EndDrag only after a BeginDrag — a press without a drag ends nothing.

#include "engine/core/Component.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiEvent.h"

#include <functional>
#include <vector>

namespace engine {

class EventTrigger final : public Component, public PointerHandler {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    using TriggerEvent = UiEvent<PointerEventData&>;
    struct Entry {
        PointerEventType eventID = PointerEventType::PointerDown;
        TriggerEvent callback;
    };

    /// The entries, called in order; several entries may share a type.
    std::vector<Entry> triggers;

    /// Appends an entry of `type` with one listener.
    void Add(PointerEventType type, std::function<void(PointerEventData&)> listener);

    bool Handles(PointerEventType /*type*/) const override { return true; }
    void OnPointerEvent(PointerEventType type, PointerEventData& data) override;
};

}  // namespace engine
