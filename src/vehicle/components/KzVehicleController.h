#pragma once
// KzVehicleController: the standard car — a KzVehicleBase described by a list of axles and the
// settings sections of its parts.
//
// When enabled it creates two wheels per axle (wheel 2k is axle k's left wheel, 2k + 1 its right),
// binds them to the axles' wheel colliders, sets up steering and brakes and, unless no axle is
// driven, the engine with its clutch, the gearbox and the transmission layout. Each physics step
// it moves the driver's inputs from the data bus into steering, brakes, engine and gearbox, and
// publishes the vehicle's state back to the bus.
//
// Every settings section is shared by reference with the parts built from it, so a value changed
// at run time (the garage upgrades write brakes->maxBrakeTorque and steering->maxSteerAngle)
// takes effect in the next step.

#include "vehicle/components/KzAxle.h"
#include "vehicle/components/KzVehicleBase.h"
#include "vehicle/sim/KzBrakes.h"
#include "vehicle/sim/KzCDifferential.h"
#include "vehicle/sim/KzCEngine.h"
#include "vehicle/sim/KzCGearbox.h"
#include "vehicle/sim/KzCTorqueSplitter.h"
#include "vehicle/sim/KzSteering.h"
#include "vehicle/sim/KzTireFriction.h"
#include "vehicle/sim/KzTransmission.h"

#include <memory>
#include <vector>

namespace vehicle {

class KzVehicleController : public KzVehicleBase {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const engine::FieldTable& Fields() const override;
    KzVehicleController();
    ~KzVehicleController() override;

    /// Axles in order; by default axle 0 steers on the front circuit, axle 1 is the rear.
    std::vector<KzAxle> axles;
    std::shared_ptr<KzTransmission::Settings> transmission;            ///< Transmission layout
    std::shared_ptr<KzSteering::Settings> steering;                    ///< Steering
    std::shared_ptr<KzBrakes::Settings> brakes;                        ///< Brakes
    std::shared_ptr<KzTireFriction> tireFriction;                      ///< Tyre model shared by every wheel
    std::shared_ptr<KzCEngine::Settings> engine;                       ///< Engine
    std::shared_ptr<KzCEngine::ClutchSettings> clutch;                 ///< Clutch
    std::shared_ptr<KzCGearbox::Settings> gearbox;                     ///< Gearbox
    std::shared_ptr<KzCDifferential::Settings> differential;           ///< Axle differentials
    std::shared_ptr<KzCDifferential::Settings> centerDifferential;     ///< Front-to-rear differential (locked, 1:1)
    std::shared_ptr<KzCDifferential::Settings> interAxleDifferential;  ///< Inter-axle differentials (locked, 1:1)
    std::shared_ptr<KzCTorqueSplitter::Settings> torqueSplitter;       ///< Torque splitter (stiffness 0.5)
    float externalUpForce = 0.0f;                                      ///< Extra downward force per wheel (N), ≥ 0
    float externalUpForceFactor = 2.0f;  ///< Cap of that force as a multiple of the suspension force, ≥ 0
    /// Scene references of the steering settings: Ackermann reference point and the reference of
    /// the Reference steering mode (none when unset). Their positions in the vehicle frame are
    /// handed to the steering.
    engine::Transform* ackermanReference = nullptr;
    engine::Transform* ratioReference = nullptr;

    const KzSteering* steeringUnit() const { return m_steering.get(); }
    const KzBrakes* brakesUnit() const { return m_brakes.get(); }
    const KzCEngine* engineBlock() const { return m_engine.get(); }
    const KzCGearbox* gearboxBlock() const { return m_gearbox.get(); }
    const KzTransmission* transmissionUnit() const { return m_transmission.get(); }

protected:
    void OnInitialize() override;
    void DoSteer() override;
    void DoExternalSuspensionForce() override;
    void DoUpdateComponents() override;
    void DoUpdateData() override;
    void OnUpdate() override {}

private:
    void UpdateSteeringReferences();

    std::unique_ptr<KzSteering> m_steering;
    std::unique_ptr<KzBrakes> m_brakes;
    std::unique_ptr<KzCEngine> m_engine;
    std::unique_ptr<KzCGearbox> m_gearbox;
    std::unique_ptr<KzTransmission> m_transmission;
};

}  // namespace vehicle
