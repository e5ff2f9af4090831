#pragma once
// StartAsleep: puts its object's Rigidbody to sleep at the start, once the physics world has
// taken in the body and its settings (after the world's first step), so that a loose crate or
// barrel stands where the level put it until something touches it, instead of settling for a few
// seconds first. It does nothing more after that.

#include "engine/core/Component.h"

namespace game {

class StartAsleep final : public engine::Component {
public:
    void FixedUpdate() override;

private:
    int m_steps = 0;
};

}  // namespace game
