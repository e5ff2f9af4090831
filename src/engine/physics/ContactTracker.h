#pragma once
// ContactTracker: turns Bullet's contact manifolds into "new this step" contact pairs. A pair is
// one collider against another; it starts when the two touch (or overlap, for a trigger) and
// lasts while Bullet keeps any contact point for them, so a resting contact that hovers around
// zero distance does not start again every step. Pairs are keyed by the colliders' registration
// serials and reported in key order, so events come in the same order in every run.
// Internal to engine/physics.
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

class btDispatcher;

namespace engine {

class Collider;

class ContactTracker {
public:
    struct Pair {
        std::uint64_t key = 0;  ///< (lower serial << 32) | higher serial
        Collider* a = nullptr;  ///< collider with the lower serial
        Collider* b = nullptr;
        bool trigger = false;
        bool touching = false;  ///< some point is at or inside contact distance this step
        Vector3 point;          ///< deepest contact point, world
        Vector3 normalOnB;      ///< from b toward a, unit
        float impulse = 0.0f;   ///< normal impulse the contact gave a (N·s); b got the opposite
    };

    ContactTracker();
    /// Reads the manifolds of the step just taken and works out which pairs are new.
    void Update(btDispatcher& dispatcher);
    /// Pairs that started in the last Update, in key order.
    const std::vector<Pair>& started() const { return started_; }
    int activeCount() const { return static_cast<int>(previous_.size()); }

private:
    std::vector<Pair> current_;
    std::vector<Pair> started_;
    std::vector<std::uint64_t> previous_;  ///< keys of the pairs that lasted through the last step, sorted
    std::vector<std::uint64_t> next_;
};

}  // namespace engine
