/*
 * Turns the object each frame by rate times frame time, so speed does not depend on frame rate:
 * 90°/s over 0.02 s is 1.8°.
 */
#include "game/showcase/ShowcaseSpinner.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void ShowcaseSpinner::Update() {
    transform().Rotate(axis, degreesPerSecond * engine::Time::deltaTime(), engine::Space::Self);
}

}  // namespace game
