#include "game/content/StartAsleep.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void StartAsleep::FixedUpdate() {
    // The first step applies what the level set up after the body was made (its gravity switched
    // to a pull of its own wakes it); from the second on it may sleep.
    if (++m_steps < 2) return;
    if (auto* rb = gameObject().GetComponent<engine::Rigidbody>()) rb->Sleep();
    enabled = false;
}

}  // namespace game
