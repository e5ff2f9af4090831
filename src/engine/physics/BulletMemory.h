#pragma once
// BulletMemory: the allocator Bullet uses in this program. Bullet allocates when a new pair of
// bodies starts to touch, when a body falls asleep or wakes (broad-phase nodes) and when its
// solver meets more contacts than ever before. Small blocks come from free lists filled up front,
// so such steps do not go to the system allocator; blocks are reused, never given back. Bullet
// runs on the main thread only, but the lists are guarded anyway. Internal to engine/physics.
#include <cstddef>
#include <cstdint>

namespace engine {

class BulletMemory {
public:
    /// Hands Bullet to this allocator; must run before Bullet allocates anything (the first
    /// PhysicsWorld does it). Later calls do nothing.
    static void Install();
    /// Calls to the system allocator so far (reserve, refills and blocks too large for the lists).
    static std::uint64_t systemAllocations();
    /// Bytes held in free lists and blocks in use, for diagnostics.
    static std::size_t reservedBytes();
};

}  // namespace engine
