#pragma once
// EventTap: process-wide named channels on which engine and game code announce what happened
// ("sound": a source started a clip, by resource path), so that a watcher (the script runner, a test) can check it
// without the code knowing who watches. Emitting on a channel nobody listens to costs one look-up. Main thread only.
//
//   auto id = engine::EventTap::Listen("sound", [&](std::string_view clip) { heard.emplace_back(clip); });
//   engine::EventTap::Emit("sound", "Audio/click");
//   engine::EventTap::Unlisten(id);

#include <functional>
#include <string_view>

namespace engine {

class EventTap {
public:
    using Listener = std::function<void(std::string_view text)>;

    /// Adds a listener to `channel`; returns its id for Unlisten.
    static int Listen(std::string_view channel, Listener listener);
    static void Unlisten(int id);
    /// Calls every listener of `channel` with `text`.
    static void Emit(std::string_view channel, std::string_view text);
    /// True when `channel` has a listener (to skip building an expensive text).
    static bool Listening(std::string_view channel);
};

}  // namespace engine
