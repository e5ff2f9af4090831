#pragma once
// CarTemplates: the five cars of the game as resource templates. The trees live in template files
// (content/Cars/Car<c>.template.json, content/Cars/Visual/Car<c>.template.json) whose hooks
// "car.assemble" and "car.showroom" compute the rest from the car file Cars/Car<c>.car.json.
//
//   "Cars/Car1" … "Cars/Car5"            the drivable cars the level places at its start
//   "Cars/Visual/Car1" … "Cars/Visual/Car5"  the garage's showroom models
//
// Object tree of a drivable car (names the level, garage and cameras look up):
//   Car<c>              Rigidbody, [components the level adds through AddBuildHook], KzVehicleController
//     Body              BoxColliders of the body and cabin
//       BodyMesh        MeshRenderer, material slots as the car file lists them (the paint slot
//                       is 0 on cars 1 and 3, 5 on car 2, 4 on car 4, 3 on car 5)
//         parts         car 1: the pickup bed, paint in slot 0
//         tail gate     car 4: the tail gate, paint in slot 1
//     CenterOfMass
//     Aero              KzAeroSurface
//     WheelColliders / WheelFL, WheelFR, WheelRL, WheelRR     KzWheelCollider
//     WheelMeshes / FL / WheelMeshFL, FR / WheelMeshFR, RL / WheelMeshRL, RR / WheelMeshRR
//                       tyre in slot 0 (the "TireMaterials/<t>" slot), rim in slot 1
//     Lights / white1, white2 (reversing), red1 … red4 (brake)   LensFlare, switched off
//     Headlights / left, right                                   LensFlare, on
//     Camera3Pos / Camera3 (bonnet view), Camera4Pos / Camera3 (driver's view)
//     EngineSound       AudioSource with the car's looping engine clip (for KzAudio's engineAudio)
//
// A showroom model: Car<c> with "Body" (the painted renderer, the same slots), car 4 also "Tail"
// (paint in slot 1), and the wheels "FR", "FL", "RR", "RL" (tyre in slot 0).

#include "game/cars/CarDesign.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class CarTemplates {
public:
    static constexpr int kCarCount = 5;

    /// Reads the five car files from the content directory and registers the ten templates of
    /// the cars whose file loads (a broken file logs its error and leaves that car's paths empty).
    static void Register();
    /// The car file of car `index` as last registered; null when it did not load.
    static std::shared_ptr<const CarDesign> Design(int index);

    /// Called for each drivable car being built, after its rigid body and before its vehicle
    /// component are added, so that an input component added here runs before the vehicle in
    /// each physics step (the level adds its input, damage and sound components this way).
    using BuildHook = std::function<void(engine::GameObject& car, const CarDesign& design)>;
    static void AddBuildHook(BuildHook hook);
    static void ClearBuildHooks();

    /// What the level and garage rely on in a built car `index`: the wheel colliders, tyre
    /// renderers, lamp glows, on-car cameras and the paint slots of the body (and of car 1's bed
    /// and car 4's tail gate). Appends one line per fault (the content check's "car" check).
    static void CheckCar(engine::GameObject& car, int index, std::vector<std::string>& problems);

    /// Builds the trees from code alone (Instantiate the templates instead).
    static engine::GameObject* BuildCar(const CarDesign& design);
    static engine::GameObject* BuildShowroomModel(const CarDesign& design);
    /// The hooks "car.assemble" and "car.showroom": fill a tree (the template file's, whose named
    /// children and components are used and any missing ones made) from the car file: pose,
    /// colliders, meshes, materials, wheel and aero settings, and last the vehicle component.
    static void AssembleCar(engine::GameObject& car, const CarDesign& design);
    static void AssembleShowroomModel(engine::GameObject& car, const CarDesign& design);
};

}  // namespace game
