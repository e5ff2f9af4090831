#pragma once
// CarDesign: one car of the game as its data file describes it ("Cars/Car1" … "Cars/Car5" are
// built from content/Cars/Car<c>.car.json). The file holds what a tuner changes: the name and
// price, the body's kind and size, the wheels and suspension, the mass, the air drag, the engine
// sound, the order of the body's material slots, and the whole vehicle ("vehicle": engine,
// clutch, gearbox, transmission, differentials, tyres, brakes, steering; the same section the
// dyno reads). The body meshes themselves are computed from the kind and the sizes.

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "vehicle/settings/SettingsReader.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace game {

/// The looks a body renderer's material slots can have; a car file lists them in slot order.
enum class CarSlot { Paint, Glass, Chrome, Black, Lamp, TailLamp, Trim, Amber, Count };

struct CarDesign {
    int index = 0;                                ///< 1..5
    std::string name;                             ///< Name shown in the garage
    int price = 0;                                ///< Coins (0: owned from the start)
    std::string kind;                             ///< Body: "pickup", "rover", "jeep", "raptor", "truck"
    float length = 4.8f;                          ///< Body length (m)
    float width = 1.9f;                           ///< Body width without fender flares (m)
    engine::Color paint{0.8f, 0.1f, 0.1f, 1.0f};  ///< Colour of the first paint, used where no paint resource loads
    engine::Color trim{0.1f, 0.1f, 0.1f, 1.0f};   ///< Second body colour (roof, bars)
    std::vector<CarSlot> bodySlots;               ///< Material slots of "Body/BodyMesh", in order
    std::vector<CarSlot> extraSlots;  ///< Slots of the second painted renderer ("parts", "tail gate"), if any

    float mass = 1500.0f;                            ///< Body mass (kg)
    engine::Vector3 centerOfMass{0.0f, 0.6f, 0.0f};  ///< Local centre of mass (m)

    struct Wheels {
        float radius = 0.4f;                           ///< Tyre radius (m)
        float width = 0.3f;                            ///< Tyre width (m)
        float mass = 25.0f;                            ///< Wheel mass (kg)
        float track = 1.65f;                           ///< Distance between the left and right wheel centres (m)
        float frontZ = 1.5f;                           ///< Front axle position along the car (m)
        float rearZ = -1.5f;                           ///< Rear axle position (m)
        float height = 0.55f;                          ///< Height of the wheel colliders above the car's origin (m)
        float suspensionDistance = 0.22f;              ///< Travel (m); the garage upgrade overwrites it
        float springRate = 35000.0f;                   ///< N/m
        float damperRate = 3000.0f;                    ///< N·s/m
        engine::Color rim{0.75f, 0.75f, 0.78f, 1.0f};  ///< Rim colour
    } wheels;

    float dragCoefficient = 0.45f;       ///< KzAeroSurface drag (kg/m)
    float downforceCoefficient = 0.05f;  ///< KzAeroSurface downforce (kg/m)
    std::string engineClip;              ///< Looping engine sound ("Audio/Engine/Car1")
    float engineAudioBaseRpm = 2500.0f;  ///< Engine speed at which the clip plays at pitch 1 (rpm)
    vehicle::VehicleSettings vehicle;    ///< Every simulation section

    /// Slot index of a look in the body renderer, −1 when the body has none.
    int BodySlot(CarSlot look) const;
    int ExtraSlot(CarSlot look) const;

    /// Reads content/Cars/Car<index>.car.json; nothing (and one error naming the file and the
    /// fault) when it is missing or malformed.
    static std::optional<CarDesign> Load(int index);
    /// Parses a car file's text; `what` names it in the error.
    static std::optional<CarDesign> Parse(const std::string& text, const std::string& what, int index);
};

}  // namespace game
