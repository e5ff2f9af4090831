#pragma once
// BulletMemory: the allocator Bullet uses in this program. Bullet allocates when a new pair of
// bodies starts to touch, when a body falls asleep or wakes (broad-phase nodes) and when its
// solver meets more contacts than ever before. Small blocks come from slabs of one size each,
// without a header and handed out in address order (one body's objects of a kind lie next to the
// next body's, as Bullet visits them), so such steps do not go to the system allocator and Bullet's
// objects take as few cache lines as they can; blocks are reused, never given back. Bullet runs on
// the main thread only, but the lists are guarded anyway. Internal to engine/physics.
#include <cstddef>
#include <cstdint>

namespace engine {

class BulletMemory {
public:
    /// Hands Bullet to this allocator; must run before Bullet allocates anything (the first
    /// PhysicsWorld does it). Later calls do nothing.
    static void Install();
    /// Calls to the system allocator so far (fresh slabs and blocks too large for them).
    static std::uint64_t systemAllocations();
    /// Bytes of the slabs taken so far (in use or free), for diagnostics.
    static std::size_t reservedBytes();
};

}  // namespace engine
