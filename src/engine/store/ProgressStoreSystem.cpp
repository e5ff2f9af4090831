#include "engine/store/ProgressStoreSystem.h"

#include <utility>

#include "engine/store/PlayerPrefs.h"

namespace engine {

namespace {

// One line that fits across the screen: the reason without the paths (the log has them).
std::string NoticeText(const std::string& problem) {
    std::string why = problem;
    if (why.size() > 60) {
        const auto colon = why.rfind(": ");
        if (colon != std::string::npos) why = why.substr(colon + 2);
        if (why.size() > 60) why = why.substr(0, 57) + "...";
    }
    return "Progress cannot be saved: " + why + " (details in the log)";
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
