/*
 * Keeps the listeners of all channels in one process-wide list, in the order they were added.
 * Listen appends an entry and hands out its id, Unlisten erases by that id, and Emit calls the
 * matches synchronously from a copy.
 */
#include "engine/core/EventTap.h"

#include <string>
#include <vector>

namespace engine {

namespace {
struct Entry {
    int id;
    std::string channel;
    EventTap::Listener listener;
};
std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}
int g_nextId = 0;
}  // namespace

int EventTap::Listen(std::string_view channel, Listener listener) {
    Entries().push_back({++g_nextId, std::string(channel), std::move(listener)});
    return g_nextId;
}

void EventTap::Unlisten(int id) {
    std::erase_if(Entries(), [id](const Entry& e) { return e.id == id; });
}

void EventTap::Emit(std::string_view channel, std::string_view text) {
    if (Entries().empty()) return;
    // A listener may add or remove listeners: call the ones present now.
    const std::vector<Entry> snapshot = Entries();
    // A listener that an earlier one removes during this loop still gets the text, since the copy
    // holds it.
    for (const Entry& e : snapshot)
        if (e.channel == channel && e.listener) e.listener(text);
}

bool EventTap::Listening(std::string_view channel) {
    for (const Entry& e : Entries())
        if (e.channel == channel) return true;
    return false;
}

}  // namespace engine
