#pragma once
// Meshes and textures are plain CPU data that a GPU back end mirrors lazily. Each gets a unique id
// (never reused, unlike an address) and a version that changes when its data changes; when one is
// destroyed its id goes into this queue, and the back end frees its GPU copy at the next frame.
// Main thread only, like every scene object.

#include <cstdint>
#include <vector>

namespace engine {

class GpuReleaseQueue {
 public:
    /// A new id for a mesh or texture (1, 2, 3 …; 0 means none).
    static std::uint64_t NextId();
    /// Records that the resource with this id is gone (only while a back end collects them, so
    /// runs without a GPU keep no list).
    static void Release(std::uint64_t id);
    /// Switched on by a GPU back end while it holds copies, off when it ends.
    static void SetCollecting(bool collecting);
    /// Hands out (and forgets) the ids released since the last call.
    static std::vector<std::uint64_t> TakeReleased();
};

}  // namespace engine
