#pragma once
// Plugs the saved-progress store into the frame: at the end of each frame (step 7) the current
// store (PlayerPrefs::Store()) commits what changed during the frame. Add it with a high order
// so that it runs after the other systems' EndFrame:
//
//   engine::ProgressStoreSystem store;
//   engine.AddSystem(store, engine::ProgressStoreSystem::kOrder);

#include "engine/core/EngineSystem.h"

namespace engine {

class ProgressStoreSystem : public EngineSystem {
public:
  static constexpr int kOrder = 1000; ///< After every other system's EndFrame.

  void EndFrame() override;
  /// At engine shutdown, after the objects' OnDestroy: commits everything and waits for the disk.
  void Shutdown() override;
};

} // namespace engine
