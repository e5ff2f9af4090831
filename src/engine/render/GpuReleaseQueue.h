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

/// The GPU identity a mesh or texture carries: an id of its own (a copy gets a new one, an
/// assignment keeps it) released when the object goes, and a version starting at 1 that an
/// assignment or a change moves on.
class GpuIdentity {
public:
    GpuIdentity() : m_id(GpuReleaseQueue::NextId()) {}
    GpuIdentity(const GpuIdentity&) : GpuIdentity() {}
    GpuIdentity& operator=(const GpuIdentity&) {
        Changed();
        return *this;
    }
    ~GpuIdentity() { GpuReleaseQueue::Release(m_id); }

    void Changed() { ++m_version; }
    std::uint64_t id() const { return m_id; }
    std::uint64_t version() const { return m_version; }

private:
    std::uint64_t m_id;
    std::uint64_t m_version = 1;
};

}  // namespace engine
