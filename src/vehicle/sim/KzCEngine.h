#pragma once
// KzCEngine: the engine block with its built-in clutch (0 inputs, 1 output).
//
// The crankshaft's angular momentum L is the engine's state. In every derivative evaluation the
// throttle becomes combustion torque along the torque curve, internal friction is subtracted, the
// idle control holds the engine at idle, a stalled engine is turned by the starter motor while the
// key is held, and the clutch passes down the torque that would lock engine and drivetrain
// together, limited by the clutch model. The rev limiter cuts the throttle once per physics step.
//
// Units: torque N·m, angular momentum N·m·s, inertia kg·m², engine speed rpm, time s.

#include "vehicle/sim/CommonTools.h"
#include "vehicle/sim/KzComponent.h"

#include <cstdint>
#include <memory>

namespace vehicle {

class KzCEngine : public KzComponent {
public:
    static constexpr float KwToHp = 1.341f;  ///< kW to horsepower

    enum class IdleControlType : int32_t { Passive = 0, Active = 1 };
    enum class ClutchType : int32_t { LockRatio = 0, ClutchPack = 1, TorqueConverter = 2 };

    /// Torque curve, friction, idle, stall and limiter settings. Shared by reference with the
    /// vehicle: a change acts from the next evaluation. Clamped only when loaded (ApplyConstraints).
    struct Settings {
        float idleRpm = 1000.0f;          ///< Idle speed (rpm), ≥ 10
        float peakRpm = 4200.0f;          ///< Speed of peak torque (rpm), ≥ idleRpm + 10
        float maxRpm = 6500.0f;           ///< Speed where net full-throttle torque falls to 0 (rpm), ≥ peakRpm + 10
        float idleRpmTorque = 135.0f;     ///< Net full-throttle torque at idleRpm (N·m), ≥ 0
        float peakRpmTorque = 188.0f;     ///< Net full-throttle torque at peakRpm (N·m), ≥ 0
        float idleRpmCurveBias = 0.0f;    ///< Tangent factor of the idle-to-peak segment at idle (chord fraction)
        float peakRpmCurveBias = 0.0f;    ///< Tangent factor of the idle-to-peak segment at peak, used negated
        float inertia = 0.5f;             ///< Crankshaft and flywheel inertia (kg·m²), ≥ 0.1
        float frictionTorque = 20.0f;     ///< Constant friction (N·m), ≥ 0
        float rotationalFriction = 0.1f;  ///< Friction proportional to ω (N·m·s), ≥ 0
        float viscousFriction = 0.01f;    ///< Quadratic friction coefficient, term (ω · value)² (N·m), ≥ 0
        bool rpmLimiter = false;          ///< Rev limiter on
        float rpmLimiterMax = 6000.0f;    ///< Speed that fires the limiter (rpm)
        float rpmLimiterCutoffTime = 0.075f;                    ///< How long the limiter cuts the throttle (s), ≥ 0
        IdleControlType idleControl = IdleControlType::Active;  ///< How idle torque is produced
        bool canStall = false;                                  ///< The engine may stall below idle
        float stallBias = 0.5f;               ///< No torque below 0.5 · idleRpm · stallBias; shape up to idle (0..2)
        float stalledFrictionTorque = 25.0f;  ///< Extra friction of a stalled engine (N·m), ≥ 0
        float starterMotorBias = 0.6f;        ///< Starter motor strength, clamped to 0..1 where used

        /// Clamps the loaded values: idle ≥ 10, peak ≥ idle + 10, max ≥ peak + 10, torques ≥ 0,
        /// inertia ≥ 0.1, friction terms ≥ 0 (in that order).
        void ApplyConstraints();
        /// Hook run after the object was loaded from serialised data: applies the constraints.
        void OnAfterDeserialize() { ApplyConstraints(); }
        /// Hook run before serialisation: nothing to do.
        void OnBeforeSerialize() {}
    };

    /// Clutch model settings.
    struct ClutchSettings {
        ClutchType type = ClutchType::TorqueConverter;  ///< Clutch model
        float maxTorqueTransfer = 300.0f;               ///< Torque limit of the ClutchPack model (N·m), ≥ 0
        float lockRpm = 2000.0f;                        ///< Speed where the TorqueConverter is fully locked (rpm), > 0
        float lockRatioBias = 0.1f;                     ///< Bias of the TorqueConverter locking curve, 0..1
    };

    /// What GetEngineSpecifications finds by scanning the curves.
    struct EngineSpecs {
        float idleRpm = 0.0f;
        float maxTorqueAtIdle = 0.0f;
        float frictionTorqueAtIdle = 0.0f;
        float peakRpm = 0.0f;
        float maxTorqueAtPeak = 0.0f;
        float frictionTorqueAtPeak = 0.0f;
        float maxPowerRpm = 0.0f;
        float maxPowerInKw = 0.0f;
        float maxPowerInHp = 0.0f;
        float limitRpm = 0.0f;
        float frictionTorqueAtLimit = 0.0f;
        float stallRpm = 0.0f;
        float frictionTorqueAtStall = 0.0f;
        bool malformedTorque = false;    ///< Net full-throttle torque below 0 above idle
        bool malformedRawPower = false;  ///< Gross torque rising again after the peak
    };

    KzCEngine();

    // Inputs, written by the vehicle before each step.
    float throttleInput = 0.0f;  ///< Throttle pedal, 0..1
    float clutchInput = 0.0f;    ///< Clutch pedal, 0..1; 1 = fully down = clutch open
    int32_t ignitionInput = 0;   ///< < 0 ignition off, 0 on, > 0 starter motor cranking

    std::shared_ptr<Settings> settings;              ///< Engine settings (shared with the vehicle)
    std::shared_ptr<ClutchSettings> clutchSettings;  ///< Clutch settings (shared with the vehicle)

    float L = 0.0f;                        ///< Crankshaft angular momentum (N·m·s), the state
    float T = 0.0f;                        ///< Net torque on the crankshaft, dL/dt (N·m)
    float Tr = 0.0f;                       ///< Reaction torque (everything but combustion), dLr/dt (N·m)
    float Treaction = 0.0f;                ///< Average reaction torque over the last whole step (N·m)
    float damping = 1.0f;                  ///< Reaction damping factor
    CommonTools::BiasLerpContext biasCtx;  ///< Exponent cache of the torque converter's curve

    // Read-only values.
    float sensorRpm() const { return L / settings->inertia * WToRpm; }
    bool sensorStalled() const { return m_sensorStalled && ignitionInput >= 0; }
    bool sensorWorking() const { return !m_sensorStalled && ignitionInput >= 0; }
    float sensorFlywheelTorque() const { return m_sensorFlywheelTorque; }
    bool sensorRpmLimiter() const { return m_rpmLimiterActive; }
    float sensorLoad() const { return m_sensorLoad; }
    float sensorClutchLock() const { return m_sensorClutchLock; }
    float sensorOutputTorque() const { return m_output ? m_output->outTd : 0.0f; }
    float throttle() const { return m_throttle; }  ///< Effective throttle of the current step

    // Curves, usable without a vehicle.
    /// Internal friction at a speed: frictionTorque + ω · rotationalFriction + (ω · viscousFriction)².
    float GetFrictionTorque(float rpm) const;
    /// Gross full-throttle torque before friction, ≥ 0.
    float GetMaxPowerTorque(float rpm) const;
    /// Net torque at a throttle, with the idle hold or stall below idle.
    float CalculateTorque(float rpm, float throttle) const;
    /// Net full-throttle power (kW).
    float CalculatePowerInKw(float rpm) const;
    /// Scans the curves for idle, peak torque, peak power, limit and stall figures.
    void GetEngineSpecifications(EngineSpecs& figures) const;

    bool CheckConnections() override;
    void PreStep(const KzSolverTime& t) override;
    void GetState(State& S, const KzSolverTime& t) override;
    void SetSubstepState(const State& S, const KzSolverTime& t) override;
    void EvaluateTorqueDownstream(const KzSolverTime& t) override;
    void GetSubstepDerivative(Derivative& D, const KzSolverTime& t) override;
    void SetState(const State& S, const KzSolverTime& t) override;

protected:
    void Initialize() override;

private:
    Connection* m_output = nullptr;  ///< Output 0, remembered by CheckConnections
    bool m_sensorStalled = true;
    float m_sensorFlywheelTorque = 0.0f;
    float m_sensorLoad = 0.0f;
    float m_sensorClutchLock = 0.0f;
    float m_throttle = 0.0f;
    bool m_rpmLimiterActive = false;
    float m_rpmLimiterTime = 0.0f;  ///< Solver time at which the limiter fired (s)
};

}  // namespace vehicle
