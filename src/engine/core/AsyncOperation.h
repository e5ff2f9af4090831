#pragma once
// Progress of a background operation (scene loads). Shared between the starter and the engine.

#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation {
public:
    /// 0 … 1; 1 once done.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    /// True when the operation could not be carried out (e.g. an unknown scene); it is then done.
    bool failed() const { return failed_; }
    /// While false, a scene load stops at progress 0.9 and waits.
    bool allowSceneActivation = true;
    /// Called once when the operation is done (at once if it already is).
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

    // Used by the engine.
    void SetProgress(float p) { progress_ = p; }
    void Complete(bool failed = false);

private:
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
    std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace engine
