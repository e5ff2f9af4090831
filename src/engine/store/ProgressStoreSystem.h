#pragma once
// Plugs the saved-progress store into the frame: at the end of each frame (step 7) the current
// store (PlayerPrefs::Store()) commits what changed during the frame. Add it with a high order
// so that it runs after the other systems' EndFrame:
//
//   engine::ProgressStoreSystem store;
//   engine.AddSystem(store, engine::ProgressStoreSystem::kOrder);
//
// When progress stops being saved (the file cannot be opened, made again or written), the
// system hands the reason to the notice the game gives it, so the player is told in the game and
// not only in the log:
//
//   store.SetNotice([](const std::string& text) { return ShowNotice(text); /* false: busy */ });

#include <functional>
#include <string>

#include "engine/core/EngineSystem.h"

namespace engine {

class ProgressStoreSystem : public EngineSystem {
public:
    static constexpr int kOrder = 1000;  ///< After every other system's EndFrame.

    /// Shows a line to the player; returns false when it cannot show it now (tried again next frame).
    using Notice = std::function<bool(const std::string& text)>;

    /// `notice` gets "Progress cannot be saved: <why> (see the log)" once each time saving
    /// stops working (the log line holds the paths).
    /// `knownProblem`: a reason known before the store existed (no data directory).
    void SetNotice(Notice notice, std::string knownProblem = {});

    void EndFrame() override;
    /// At engine shutdown, after the objects' OnDestroy: commits everything and waits for the disk.
    void Shutdown() override;

private:
    Notice notice_;
    std::string knownProblem_;
    std::string told_;     ///< The problem the player was last told of.
    std::string pending_;  ///< A notice not shown yet.
};

}  // namespace engine
