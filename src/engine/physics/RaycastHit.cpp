/*
 * Finds a hit's body by asking its collider.
 */
#include "engine/physics/RaycastHit.h"

#include "engine/physics/Collider.h"

namespace engine {

// A default hit has no collider and gives null.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

}  // namespace engine
