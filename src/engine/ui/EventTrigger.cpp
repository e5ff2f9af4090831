#include "engine/ui/EventTrigger.h"

namespace engine {

void EventTrigger::Add(PointerEventType type, std::function<void(PointerEventData&)> listener) {
    Entry entry;
    entry.eventID = type;
    entry.callback.AddListener(std::move(listener));
    triggers.push_back(std::move(entry));
}

void EventTrigger::OnPointerEvent(PointerEventType type, PointerEventData& data) {
    // Listeners may add entries while this runs; those take part from the next event on.
    const size_t count = triggers.size();
    for (size_t i = 0; i < count && i < triggers.size(); ++i) {
        if (triggers[i].eventID != type) continue;
        TriggerEvent callback = triggers[i].callback;  // survives the vector growing
        callback.Invoke(data);
    }
}

}  // namespace engine
