#include "engine/store/ProgressStoreSystem.h"

#include <utility>

#include "engine/store/PlayerPrefs.h"

namespace engine {

void ProgressStoreSystem::SetNotice(Notice notice, std::string knownProblem) {
  notice_ = std::move(notice);
  knownProblem_ = std::move(knownProblem);
}

void ProgressStoreSystem::EndFrame() {
  ProgressStore& store = PlayerPrefs::Store();
  store.EndFrame();
  if (!notice_)
    return;
  std::string problem = store.SaveProblem();
  if (problem.empty() && !store.IsPersistent())
    problem = knownProblem_;
  if (problem != told_) {
    told_ = problem;
    pending_ = problem.empty() ? std::string() : "Progress cannot be saved: " + problem;
  }
  if (!pending_.empty() && notice_(pending_))
    pending_.clear();
}

void ProgressStoreSystem::Shutdown() { PlayerPrefs::Store().Flush(); }

} // namespace engine
