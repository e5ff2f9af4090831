#pragma once
// Collision: what a component's OnCollisionEnter receives, seen from the receiving side.
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

class Collision {
public:
    GameObject* gameObject = nullptr;  ///< The other side: its rigid body's object, else its collider's
    Collider* collider = nullptr;      ///< The other side's collider
    Rigidbody* rigidbody = nullptr;    ///< The other side's rigid body, or null when it is static
    Collider* thisCollider = nullptr;  ///< The receiving side's collider that was touched
    Vector3 relativeVelocity;  ///< Velocity of the other side relative to this one at the contact just before it, m/s
    Vector3 point;             ///< A contact point, world, m
    Vector3 normal;            ///< Contact normal there, unit, pointing from the other side toward this one
    Vector3 impulse;           ///< Impulse the contact gave this side in the step, N·s
};

}  // namespace engine
