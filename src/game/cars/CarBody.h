#pragma once
// CarBody: the computed part of a car template — the body meshes of one of the five kinds
// ("pickup", "rover", "jeep", "raptor", "truck"), sized from the car file, with the places of
// its lamps, on-car cameras and collision boxes. Pieces are drawn in the logical slots of CarSlot;
// the renderer's slot order comes from the car file.

#include "engine/math/Vector3.h"
#include "game/cars/CarDesign.h"
#include "game/cars/LowPolyMesh.h"

#include <array>
#include <string>
#include <vector>

namespace game {

struct CarBody {
    LowPolyMesh body;             ///< "Body/BodyMesh"
    LowPolyMesh extra;            ///< The second painted renderer (pickup bed, raptor tail gate)
    std::string extraName;        ///< "parts", "tail gate" or empty (no second renderer)
    engine::Vector3 extraOrigin;  ///< Where the extra renderer's object sits (its pieces are relative to it)
    std::array<engine::Vector3, 2> reverseLamps;  ///< "white1" (left), "white2" (right)
    std::array<engine::Vector3, 4> brakeLamps;  ///< "red1" … "red4": left outer, right outer, right inner, left inner
    engine::Vector3 bonnetCamera;               ///< "Camera3Pos"
    engine::Vector3 driverCamera;               ///< "Camera4Pos"
    struct Box {
        engine::Vector3 center, size;
    };
    std::vector<Box> colliders;  ///< Collision boxes of the body

    /// Builds the body of `design.kind` (an unknown kind builds a pickup and logs a warning). With
    /// `separateExtra` off, the extra pieces go into the body mesh (the showroom car 1).
    static CarBody Build(const CarDesign& design, bool separateExtra = true);
};

/// A wheel: tyre with tread lugs and sidewalls in sub-mesh 0, rim and hub in sub-mesh 1; its axle
/// is the local x axis.
std::shared_ptr<engine::Mesh> BuildWheelMesh(float radius, float width, const std::string& style);

}  // namespace game
