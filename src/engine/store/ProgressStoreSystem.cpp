#include "engine/store/ProgressStoreSystem.h"

#include "engine/store/PlayerPrefs.h"

namespace engine {

void ProgressStoreSystem::EndFrame() { PlayerPrefs::Store().EndFrame(); }

void ProgressStoreSystem::Shutdown() { PlayerPrefs::Store().Flush(); }

} // namespace engine
