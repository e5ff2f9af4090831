#pragma once
// KzForceCones: a tuner's view of the forces at each wheel's contact, attached next to the vehicle
// component. Coloured cones in the scene grow with the force: a blue-grey cone along the contact
// normal for the wheel's load, and the tyre force as one green cone or as a red (lateral) and a
// blue (longitudinal) one. Cone length is linear (1 m per 1000 N × baseLength) or logarithmic
// (0.25 m per e-fold × baseLength); a negative force turns its cone round.
//
// Enabling it builds four cone objects per wheel under its own object ("0_red", "0_green",
// "0_blue", "0_gray", "1_red" …); disabling it destroys them.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Mesh;
class Transform;
}  // namespace engine

namespace vehicle {

class KzVehicleBase;

class KzForceCones : public engine::Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const engine::FieldTable& Fields() const override;

    /// The four cone objects of one wheel.
    struct Cones {
        engine::Transform* red = nullptr;    ///< Lateral tyre force
        engine::Transform* green = nullptr;  ///< Combined tyre force
        engine::Transform* blue = nullptr;   ///< Longitudinal tyre force
        engine::Transform* gray = nullptr;   ///< Load
    };

    float baseLength = 1.0f;        ///< Length scale of all cones (m per unit of scaled force)
    bool showDownForce = true;      ///< Show the load cone
    bool showTireForce = true;      ///< Show the tyre force cones
    bool combinedTireForce = true;  ///< One cone for the whole tyre force instead of two
    bool useLogScale = true;        ///< Logarithmic cone length

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    /// The uniform scale of a cone for a force (N).
    engine::Vector3 ScaledForce(float force) const;
    /// A new hidden-from-saving cone object under this object, in a self-lit colour, scale 0.
    engine::Transform* CreateConeObject(const std::string& name, const engine::Color& color);

    KzVehicleBase* vehicle() const { return m_vehicle; }
    const std::vector<Cones>& wheelCones() const { return m_wheelCones; }

    /// The cone mesh: tip at the origin, base ring of radius 0.04 at z = 1 (10 vertices, 16
    /// triangles), shared by every cone.
    static std::shared_ptr<engine::Mesh> ConeMesh();

private:
    void DestroyCones();

    KzVehicleBase* m_vehicle = nullptr;
    std::vector<Cones> m_wheelCones;
};

}  // namespace vehicle
