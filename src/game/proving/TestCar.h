#pragma once
// TestCar: the proving ground's car — the standard vehicle assembly with its default settings on
// a 1200 kg body: four wheel colliders, a box body and cabin, the centre of mass low in the body,
// air drag, and keyboard driving. Registered as the template "Proving/TestCar".
//
// Object tree (the names the level code also uses for the game's cars):
//   TestCar            Rigidbody, KzVehicleController, KzStandardInput
//     Body             two BoxColliders (body, cabin)
//     CenterOfMass     where the vehicle puts the rigid body's centre of mass
//     Aero             KzAeroSurface
//     WheelColliders / WheelFL, WheelFR, WheelRL, WheelRR   KzWheelCollider

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <string>

namespace engine {
class GameObject;
}

namespace game {

class TestCar {
public:
    static constexpr const char* TemplatePath = "Proving/TestCar";
    static constexpr float Mass = 1200.0f;  ///< Body mass (kg)
    /// Height of the root above flat ground when the car stands at rest (m).
    static constexpr float RestHeight = 0.13f;

    struct Options {
        bool vehicle = true;            ///< Add the KzVehicleController (off: the caller adds its own vehicle)
        bool keyboardInput = true;      ///< Add KzStandardInput
        bool aero = true;               ///< Add KzAeroSurface (drag 0.45 kg/m, downforce 0.05 kg/m)
        int missingWheelCollider = -1;  ///< Leave this wheel (0 FL, 1 FR, 2 RL, 3 RR) out of the axles
        int integrationSteps = 1;       ///< Drivetrain sub-steps
        std::string name = "TestCar";
    };

    /// Registers the template (idempotent).
    static void Register();
    /// Builds the object tree with the given options (use Spawn or Instantiate, which run Awake
    /// after the pose is set).
    static engine::GameObject* Build(const Options& options);
    /// Instantiates a car with options at a pose; never null.
    static engine::GameObject* Spawn(const Options& options, const engine::Vector3& position,
                                     const engine::Quaternion& rotation);
};

}  // namespace game
