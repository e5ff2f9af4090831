/*
 * Runs completion callbacks exactly once, whether they are added before or after the operation
 * ends.
 */
#include "engine/core/AsyncOperation.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    if (done_)
        fn(*this);
    else
        completed_.push_back(std::move(fn));
}

void AsyncOperation::Complete(bool failed) {
    if (done_) return;
    done_ = true;
    failed_ = failed;
    if (!failed) progress_ = 1.0f;
    // Moved out first, so callbacks added meanwhile run at once, outside this loop.
    auto callbacks = std::move(completed_);
    completed_.clear();
    for (auto& fn : callbacks) fn(*this);
}

}  // namespace engine
