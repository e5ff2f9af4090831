/*
 * Builds a car's steering, brakes and optional drivetrain from its axle list, then carries inputs
 * from the data bus into them and results back out. OnInitialize has to run before the step
 * methods, which work on the units it creates. Within a step, DoSteer handles the steer input
 * alone, while DoUpdateComponents decodes the pedals once and shares the values between gearbox,
 * engine and brakes. DoUpdateData reads the sensors back into the vehicle channel. On a car
 * without driven axles the engine, gearbox and transmission stay null, so their use is guarded by
 * a null test.
 */
#include "vehicle/components/KzVehicleController.h"

#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/components/KzWheelCollider.h"

namespace vehicle {

// The centre and inter-axle differentials and the torque splitter get vehicle defaults once they
// exist; the axle differential keeps those of its own type. Each differential has a separate
// Settings object, so changing one leaves the others alone.
KzVehicleController::KzVehicleController()
    : transmission(std::make_shared<KzTransmission::Settings>()), steering(std::make_shared<KzSteering::Settings>()),
      brakes(std::make_shared<KzBrakes::Settings>()), tireFriction(std::make_shared<KzTireFriction>()),
      engine(std::make_shared<KzCEngine::Settings>()), clutch(std::make_shared<KzCEngine::ClutchSettings>()),
      gearbox(std::make_shared<KzCGearbox::Settings>()), differential(std::make_shared<KzCDifferential::Settings>()),
      centerDifferential(std::make_shared<KzCDifferential::Settings>()),
      interAxleDifferential(std::make_shared<KzCDifferential::Settings>()),
      torqueSplitter(std::make_shared<KzCTorqueSplitter::Settings>()) {
    KzAxle front;
    front.steeringMode = KzSteering::SteeringMode::Steerable;
    front.brakeCircuit = KzBrakes::BrakeCircuit::Front;
    KzAxle rear;
    rear.steeringMode = KzSteering::SteeringMode::Disabled;
    rear.brakeCircuit = KzBrakes::BrakeCircuit::Rear;
    axles = {front, rear};

    KzTransmission::SetVehicleDefaults(*centerDifferential, *interAxleDifferential, *torqueSplitter);
}

// Members are destroyed in reverse order of declaration: transmission, gearbox, engine, brakes,
// steering. That matches the resets in OnInitialize and happens before the base class releases its
// wheels.
KzVehicleController::~KzVehicleController() = default;

// Both points are cleared first, so a reference that has been unset leaves an empty value instead
// of its last position. DoSteer repeats the conversion from world to vehicle frame, which lets the
// reference objects move at run time.
void KzVehicleController::UpdateSteeringReferences() {
    steering->ackermanReference.reset();
    steering->ratioReference.reset();
    if (ackermanReference)
        steering->ackermanReference = transform().InverseTransformPoint(ackermanReference->position());
    if (ratioReference) steering->ratioReference = transform().InverseTransformPoint(ratioReference->position());
}

void KzVehicleController::OnInitialize() {
    // Drop the previous build first: the blocks hold connections to the wheels replaced below.
    m_transmission.reset();
    m_gearbox.reset();
    m_engine.reset();
    m_brakes.reset();
    m_steering.reset();

    // 1. Two wheels per axle.
    SetNumberOfWheels(static_cast<int32_t>(axles.size() * 2));

    // 2. Bind them to the axles' colliders.
    for (size_t k = 0; k < axles.size(); ++k) {
        const KzAxle& axle = axles[k];
        if (!axle.leftWheel || !axle.rightWheel) {
            engine::Debug::LogError(
                "Some KzWheelCollider references are missing at the Axles property.\n"
                "All axles should have a reference to the corresponding left-right KzWheelCollider objects.");
            // Units are built only after all axles have passed this test, so returning here leaves
            // them null and DoSteer exits at once.
            return;
        }
        KzWheelCollider* cols[2] = {axle.leftWheel, axle.rightWheel};
        for (int side = 0; side < 2; ++side) {
            // Axle 1's right wheel, for example, gets 1 * 2 + 1 = 3. The steering loop below uses
            // the same formula, so the two must change together.
            const size_t i = k * 2 + static_cast<size_t>(side);
            m_wheelsState[i].wheelCol = cols[side];
            m_wheels[i]->tireFriction = tireFriction;
            // Radius and mass are copied from the collider at this point, whereas the tyre model
            // above is one object shared by the wheels.
            m_wheels[i]->radius = cols[side]->radius;
            m_wheels[i]->mass = cols[side]->mass;
        }
    }

    // 3-4. Steering and brakes.
    UpdateSteeringReferences();
    m_steering = std::make_unique<KzSteering>();
    m_steering->settings = steering;
    m_brakes = std::make_unique<KzBrakes>();
    m_brakes->settings = brakes;
    for (size_t k = 0; k < axles.size(); ++k) {
        const KzAxle& axle = axles[k];
        for (int side = 0; side < 2; ++side) {
            const size_t i = k * 2 + static_cast<size_t>(side);
            // Steering receives the address of the wheel's steerAngle, so the state array must not
            // be resized while m_steering is alive. The local position needs wheelCol, which the
            // binding loop has already set.
            m_steering->AddWheel(&m_wheelsState[i].steerAngle, GetWheelLocalPosition(*m_wheelsState[i].wheelCol),
                                 axle.steeringMode, axle.steeringRatio);
        }
        m_brakes->AddWheel(m_wheels[k * 2].get(), axle.brakeCircuit);
        m_brakes->AddWheel(m_wheels[k * 2 + 1].get(), axle.brakeCircuit);
    }

    // 5. No driven axle: steering and brakes only.
    if (transmission->drivenAxles == KzTransmission::DrivenAxles::None) return;

    // 6. Engine with clutch, and gearbox behind it.
    m_engine = std::make_unique<KzCEngine>();
    m_engine->settings = engine;
    m_engine->clutchSettings = clutch;
    m_gearbox = std::make_unique<KzCGearbox>();
    m_gearbox->settings = gearbox;
    KzComponent::Connect(*m_gearbox, 0, *m_engine, 0);

    // 7. The layout between the gearbox and the driven wheels.
    m_transmission = std::make_unique<KzTransmission>();
    m_transmission->settings = transmission;
    m_transmission->axleDifferential = differential;
    m_transmission->centerDifferential = centerDifferential;
    m_transmission->interAxleDifferential = interAxleDifferential;
    m_transmission->torqueSplitter = torqueSplitter;
    // Comes last because it needs the finished wheels, the gearbox and the settings sections
    // assigned above.
    m_transmission->SetupTransmission(m_wheels, *m_gearbox);
}

void KzVehicleController::DoSteer() {
    if (!m_steering) return;
    UpdateSteeringReferences();
    m_steering->steerInput = KzDataBus::DecodeInput(data.Get(KzDChannel::StdInput, KzDStdInput::Steer));
    m_steering->DoUpdate();
}

void KzVehicleController::DoExternalSuspensionForce() {
    for (WheelState& ws : m_wheelsState) {
        ws.externalUpForce = externalUpForce;
        ws.externalUpForceFactor = externalUpForceFactor;
    }
}

void KzVehicleController::DoUpdateComponents() {
    const auto input = data.Get(KzDChannel::StdInput);
    float throttle = KzDataBus::DecodeInput(input[KzDStdInput::Throttle]);
    const float brake = KzDataBus::DecodeInput(input[KzDStdInput::Brake]);
    const float handbrake = KzDataBus::DecodeInput(input[KzDStdInput::Handbrake]);

    if (m_gearbox) {
        // A manual box changing gear gets no throttle for that step.
        if (m_gearbox->IsSwitchingGears() && gearbox->type == KzCGearbox::Type::Manual) throttle = 0.0f;
        m_gearbox->manualGearInput = input[KzDStdInput::ManualGear];
        m_gearbox->automaticGearInput = input[KzDStdInput::AutomaticGear];
        m_gearbox->gearShiftInput = input[KzDStdInput::GearShift];
        // Signed speed along the car's nose: with forward (0, 0, 1), a velocity of (3, 0, -4)
        // gives -4, so reversing is negative and sideways sliding adds nothing.
        m_gearbox->stateVehicleSpeed = engine::Vector3::Dot(rigidbody->velocity(), transform().forward());
        // The stronger of the two counts: brake 0.2 with handbrake 0.7 gives 0.7.
        m_gearbox->stateVehicleBrakes = brake > handbrake ? brake : handbrake;
        m_gearbox->stateVehicleThrottle = throttle;
    }
    if (m_engine) {
        m_engine->throttleInput = throttle;
        m_engine->clutchInput = KzDataBus::DecodeInput(input[KzDStdInput::Clutch]);
        m_engine->ignitionInput = input[KzDStdInput::Key];
    }
    m_brakes->brakeInput = brake;
    m_brakes->handbrakeInput = handbrake;
    m_brakes->DoUpdate();
    if (m_transmission) {
        const auto settings = data.Get(KzDChannel::Settings);
        // The bus integer is cast without conversion, so the values written to the channel must
        // match the Override enumerators.
        m_transmission->differentialOverride(
            static_cast<KzTransmission::Override>(settings[KzDSettings::DifferentialLock]));
        m_transmission->transmissionOverride(
            static_cast<KzTransmission::Override>(settings[KzDSettings::TransmissionLock]));
    }
}

void KzVehicleController::DoUpdateData() {
    const auto state = data.Get(KzDChannel::Vehicle);
    state[KzDVehicle::Speed] =
        KzDataBus::EncodeState(engine::Vector3::Dot(rigidbody->velocity(), transform().forward()));

    if (m_engine) {
        // A negative key position counts as ignition off, and then stalled and working are both
        // reported as 0, whatever the sensors say.
        const bool ignitionOn = m_engine->ignitionInput >= 0;
        state[KzDVehicle::EngineRpm] = KzDataBus::EncodeState(m_engine->sensorRpm());
        state[KzDVehicle::EngineStalled] = m_engine->sensorStalled() && ignitionOn ? 1 : 0;
        state[KzDVehicle::EngineWorking] = m_engine->sensorWorking() && ignitionOn ? 1 : 0;
        state[KzDVehicle::EngineLimiter] = m_engine->sensorRpmLimiter() ? 1 : 0;
        state[KzDVehicle::EngineTorque] = KzDataBus::EncodeState(m_engine->sensorFlywheelTorque());
        const float load = m_engine->sensorLoad();
        // Any negative load is published as a plain, unencoded -1: a reading of -0.3 becomes -1.
        state[KzDVehicle::EngineLoad] = load < 0.0f ? -1 : KzDataBus::EncodeState(load);
        state[KzDVehicle::ClutchTorque] = KzDataBus::EncodeState(m_engine->sensorOutputTorque());
        state[KzDVehicle::ClutchLock] = KzDataBus::EncodeState(m_engine->sensorClutchLock());
    }
    if (m_gearbox) {
        state[KzDVehicle::GearboxMode] = static_cast<int32_t>(m_gearbox->sensorGearMode());
        // Stays 0 for a manual box with no gear engaged, so its selected gear is not shown until
        // it engages.
        int32_t gear = 0;
        if (gearbox->type == KzCGearbox::Type::Automatic)
            gear = m_gearbox->automaticGear();
        else if (m_gearbox->engaged())
            gear = m_gearbox->manualGear();
        state[KzDVehicle::GearboxGear] = gear;

        const auto input = data.Get(KzDChannel::StdInput);
        // The gear inputs are copied back so that changes the gearbox made to them reach the bus.
        // Otherwise the next DoUpdateComponents would read the old request again.
        input[KzDStdInput::GearShift] = m_gearbox->gearShiftInput;
        input[KzDStdInput::ManualGear] = m_gearbox->manualGearInput;
        input[KzDStdInput::AutomaticGear] = m_gearbox->automaticGearInput;
    }
}

}  // namespace vehicle
