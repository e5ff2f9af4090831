#pragma once
// KzGravity: gravity applied per rigid body by the vehicle code instead of the world.
//
// The first KzGravity set up while enabled switches the world's gravity off (once per process)
// and equips every rigid body of the scene that falls (uses gravity, is not kinematic) with its
// own KzGravity. Each physics step a KzGravity pulls its body down with the acceleration
// max(0, value · g), whatever the body's mass. Bodies created later keep the world's gravity,
// which is then zero: call ConfigureRigidbodies again once they exist (the level set-up does so
// after creating the car).

#include "engine/core/Component.h"

namespace engine {
class Rigidbody;
}

namespace vehicle {

class KzGravity : public engine::Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const engine::FieldTable& Fields() const override;
    static float value;  ///< Gravitational acceleration (m/s²), class-wide
    float g = 1.0f;      ///< Multiplier of `value` for this body; the pull is never negative

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;

    /// Adds a KzGravity to every rigid body of the loaded scenes that uses gravity, is not
    /// kinematic and has none yet.
    static void ConfigureRigidbodies();
    /// The global gravity has already been switched off.
    static bool awakeInvoked() { return s_awakeInvoked; }

private:
    engine::Rigidbody* m_rb = nullptr;  ///< The rigid body on the same object
    static bool s_awakeInvoked;
};

}  // namespace vehicle
