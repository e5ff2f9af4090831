#pragma once
// A list of listeners that a widget calls (a button's onClick, a slider's onValueChanged).
//
// Listeners may add or remove listeners while the event runs: the call goes to the listeners that
// were registered when it started, and removed ones are skipped.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    /// Identifies a listener for RemoveListener.
    using Handle = uint64_t;

    Handle AddListener(Listener listener) {
        const Handle handle = ++m_nextHandle;
        m_listeners.push_back(std::make_shared<Entry>(Entry{handle, std::move(listener), true}));
        return handle;
    }
    void RemoveListener(Handle handle) {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if ((*it)->handle == handle) {
                (*it)->alive = false;
                m_listeners.erase(it);
                return;
            }
        }
    }
    void RemoveAllListeners() {
        for (auto& entry : m_listeners) entry->alive = false;
        m_listeners.clear();
    }
    size_t listenerCount() const { return m_listeners.size(); }

    void Invoke(Args... args) {
        if (m_listeners.empty()) return;
        const std::vector<std::shared_ptr<Entry>> snapshot = m_listeners;
        for (const auto& entry : snapshot) {
            if (entry->alive && entry->listener) entry->listener(args...);
        }
    }

private:
    struct Entry {
        Handle handle;
        Listener listener;
        bool alive;
    };
    std::vector<std::shared_ptr<Entry>> m_listeners;
    Handle m_nextHandle = 0;
};

}  // namespace engine
