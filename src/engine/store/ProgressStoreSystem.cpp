#include "engine/store/ProgressStoreSystem.h"

#include <utility>

#include "engine/store/PlayerPrefs.h"

namespace engine {

namespace {

// One line that fits across the screen (about 90 characters of the notice's font on the
// 1920 x 1080 canvas): the reason without the paths (the log has them).
std::string NoticeText(const std::string& problem) {
    constexpr std::size_t kMaxWhy = 50;
    std::string why = problem;
    if (why.size() > kMaxWhy) {
        const auto colon = why.rfind(": ");
        if (colon != std::string::npos) why = why.substr(colon + 2);
        if (why.size() > kMaxWhy) why = why.substr(0, kMaxWhy - 3) + "...";
    }
    return "Progress cannot be saved: " + why + " (see the log)";
}

}  // namespace

void ProgressStoreSystem::SetNotice(Notice notice, std::string knownProblem) {
    notice_ = std::move(notice);
    knownProblem_ = std::move(knownProblem);
}

void ProgressStoreSystem::EndFrame() {
    ProgressStore& store = PlayerPrefs::Store();
    store.EndFrame();
    if (!notice_) return;
    std::string problem = store.SaveProblem();
    if (problem.empty() && !store.IsPersistent()) problem = knownProblem_;
    if (problem != told_) {
        told_ = problem;
        pending_ = problem.empty() ? std::string() : NoticeText(problem);
    }
    if (!pending_.empty() && notice_(pending_)) pending_.clear();
}

void ProgressStoreSystem::Shutdown() { PlayerPrefs::Store().Flush(); }

}  // namespace engine
