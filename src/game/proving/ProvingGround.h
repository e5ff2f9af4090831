#pragma once
// ProvingGround: the vehicle test site, registered as the scene "ProvingGround".
//
// Layout (x right, z forward, ground top at y = 0; all colliders static):
//   a flat ground of 1 km × 5 km (x −500..500, z −500..4500) with the long straight lane at x = 0
//   heading +z (rest, acceleration, braking);
//   a 10 % and a 30 % slope, each up, across a plateau and down again (x = 60 and x = 90);
//   a field of low bumps (a triangle mesh, x 200..240, z 20..220) ending at a wall;
//   a jump ramp at x = −50, z = 150;
//   a height-field hill (x −460..−260, z 150..350);
//   an open pad for steady circles around x = −150, z = −250.
// With `--scenario NAME` the scene runs that scenario (ScenarioRunner); otherwise a test car with
// keyboard input stands at the start of the lane.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Registers the scene "ProvingGround" and the template "Proving/TestCar".
void RegisterProvingScenes();
/// The classes (ChaseCamera and the engine's and vehicle's) and the hooks of the site's files
/// (content/Proving/Site.scene.json, content/Scenes/ProvingGround.scene.json): proving.ground,
/// proving.slope {"grade"}, proving.bumps, proving.ramp, proving.hill, proving.car.
void RegisterProvingComponents(engine::ComponentRegistry& registry);

class ProvingGround {
public:
    static constexpr const char* SceneName = "ProvingGround";

    struct Pose {
        engine::Vector3 position;
        engine::Quaternion rotation;
    };

    /// Builds the static site (no car) and the scene's gravity object from Proving/Site.scene.json.
    static void BuildSite();
    /// Builds the scene as the registered builder does: the site, then the scenario given on the
    /// command line or a keyboard-driven car.
    static void Build();

    // Where cars start; each pose puts a TestCar at rest on its wheels.
    static Pose LaneStart();     ///< Start of the long straight, heading +z
    static Pose CircleStart();   ///< Circle pad, heading +z
    static Pose RampApproach();  ///< 150 m before the jump ramp's foot, heading +z
    static Pose BumpsStart();    ///< Before the bump field, heading +z
    /// Parked on the up side of a slope (grade 0.1 or 0.3), heading uphill, `along` metres up it.
    static Pose OnSlope(float grade, float along);

    static constexpr float RampFootZ = 150.0f;  ///< z of the ramp's foot (m)
    static constexpr float RampLength = 8.0f;   ///< Length of the ramp surface (m)
    static constexpr float RampAngle = 12.0f;   ///< Ramp angle (degrees)
    static constexpr float RampX = -50.0f;      ///< x of the ramp lane (m)
    /// Ground limits of the flat site (m).
    static constexpr float MinX = -500.0f, MaxX = 500.0f, MinZ = -500.0f, MaxZ = 4500.0f;
};

}  // namespace game
