#pragma once
// KzCGearbox: the gearbox block between the engine's clutch and the transmission (1 input,
// 1 output).
//
// A Manual box is stepped: every change between two gears passes through manualShiftTime of
// neutral, and with autoShift it picks its gears by itself. An Automatic box has the selector
// positions P, R, N, D, L and M and blends from one gear to the next over automaticTransitionTime.
// Both can hold the output still with the park lock.
//
// The box owns a light input shaft (L, I): in gear it follows the speed the drivetrain below
// imposes through the ratio; in neutral the clutch torque turns it. Gear numbers: 0 neutral,
// 1..n forward, −1..−m reverse. Speeds: input rpm from the own shaft, output rpm from the output
// connection.

#include "vehicle/sim/KzComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vehicle {

class KzCGearbox : public KzComponent {
public:
    enum class Type : int32_t { Manual = 0, Automatic = 1 };
    /// Selector positions; M is the manual position (the only non-park position of a manual box).
    enum class AutomaticGear : int32_t { M = 0, P = 1, R = 2, N = 3, D = 4, L = 5, _Count = 6 };

    /// Gearbox settings, shared by reference with the vehicle.
    struct Settings {
        Type type = Type::Manual;  ///< Gearbox kind
        std::vector<float> forwardGearRatios{3.84f, 2.35f, 1.53f, 1.1f,
                                             0.84f};   ///< Gears 1..n, input / output speed, > 0
        std::vector<float> reverseGearRatios{-3.44f};  ///< Gears −1..−m, input / output speed, < 0
        float auto2ndGearMinSpeed = 8.0f;  ///< Vehicle speed below which automatic logic keeps first gear (m/s)
        bool parkRequiresStopAndBrakes =
            false;  ///< Park engages only at rest with the brake hard down, and is left only with it
        bool allowParkInManual = false;         ///< A manual box accepts the park position
        float manualShiftTime = 0.25f;          ///< Neutral time of a manual gear change (s), ≥ 0
        bool autoShift = true;                  ///< The manual box shifts by itself
        float autoShiftNeutralRpm = 800.0f;     ///< Input speed below which the auto-shift may go to neutral (rpm)
        float autoShiftFirstGearRpm = 1000.0f;  ///< Input speed above which the auto-shift leaves neutral (rpm)
        float autoShiftDownRevs = 1900.0f;      ///< Auto-shift: down-shift below this input speed (rpm)
        float autoShiftUpRevs = 3500.0f;        ///< Auto-shift: up-shift above this input speed (rpm)
        float autoShiftUpInterval =
            1.0f;  ///< Least time after the last auto-shift before an up-shift (s), plus manualShiftTime
        float autoShiftDownInterval = 0.3f;     ///< The same for down-shifts (s)
        float automaticTransitionTime = 0.5f;   ///< Duration of an automatic gear blend (s), > 0
        float automaticShiftInterval = 1.0f;    ///< Pause after a blend before the next automatic decision (s)
        float automaticGearDownRevs = 1900.0f;  ///< Automatic box in D: down-shift below this input speed (rpm)
        float automaticGearUpRevs = 3500.0f;    ///< Automatic box in D: up-shift above this input speed (rpm)
    };

    KzCGearbox();

    // Inputs, written each physics step by the vehicle.
    int32_t manualGearInput = 0;        ///< Requested gear of a manual box
    int32_t automaticGearInput = 0;     ///< Requested selector position (AutomaticGear value)
    int32_t gearShiftInput = 0;         ///< Relative shift request, consumed each step
    float stateVehicleSpeed = 999.0f;   ///< Forward speed of the car body (m/s)
    float stateVehicleBrakes = 1.0f;    ///< Larger of brake and handbrake, 0..1
    float stateVehicleThrottle = 1.0f;  ///< Throttle, 0..1

    std::shared_ptr<Settings> settings;  ///< Gearbox settings (shared with the vehicle)

    const float damping = 0.95f;                 ///< Park lock damping of the output's reaction torque
    const float pedalSoftPressThreshold = 0.1f;  ///< A pedal above this counts as pressed
    const float pedalHardPressThreshold = 0.6f;  ///< A pedal above this counts as pressed hard
    const float inverseSpeedThreshold = 0.5f;    ///< Speed that counts as rolling the other way (m/s)

    float L = 0.0f;    ///< Input shaft angular momentum (N·m·s)
    float I = 0.001f;  ///< Input shaft inertia (kg·m²)
    float T = 0.0f;    ///< Input shaft torque, dL/dt (N·m)

    // Read-only values.
    AutomaticGear sensorGearMode() const { return m_gearMode; }
    int32_t sensorEngagedGear() const { return GetEngagedGear(); }
    bool sensorSwitchingGear() const { return IsSwitchingGears(); }

    /// Manual gear 0, not engaged, no blend, no shift so far (the next decision comes at once),
    /// selector M, automatic gear 0.
    void Reset();
    int32_t GetEngagedGear() const;
    bool IsSwitchingGears() const;
    /// True when park may be engaged; otherwise refuses by writing the current position back into
    /// automaticGearInput.
    bool CanEngageParkMode();
    /// True when park may be left; otherwise keeps it by writing P into automaticGearInput.
    bool CanDisengageParkMode();
    /// Ratio of a gear; 0 for neutral and for a gear the settings do not have.
    float GetGearRatio(int32_t gear) const;
    int32_t ClampGear(int32_t gear) const;
    int32_t ClampForwardGear(int32_t gear) const;
    int32_t ClampReverseGear(int32_t gear) const;

    bool CheckConnections() override;
    void PreStep(const KzSolverTime& t) override;
    void GetState(State& S, const KzSolverTime& t) override;
    void SetSubstepState(const State& S, const KzSolverTime& t) override;
    void ComputeStateUpstream(const KzSolverTime& t) override;
    void EvaluateTorqueDownstream(const KzSolverTime& t) override;
    void GetSubstepDerivative(Derivative& D, const KzSolverTime& t) override;
    void SetState(const State& S, const KzSolverTime& t) override;

    // Run-time state, for displays and tests.
    int32_t manualGear() const { return m_manualGear; }
    bool engaged() const { return m_engaged; }
    float ratio() const { return m_ratio; }
    int32_t automaticGear() const { return m_automaticGear; }
    float automaticRatio() const { return m_automaticRatio; }
    bool transition() const { return m_transition; }

protected:
    void Initialize() override;

private:
    /// Upstream values a gear presents at the input: coupled through its ratio, or the free input
    /// shaft in neutral (ratio 0).
    struct Upstream {
        float L, I, Tr;
    };
    Upstream GearUpstream(float ratio) const;
    float InputRpm() const;
    float OutputRpm() const;
    float ForwardRatio(int32_t gear) const;
    int32_t ForwardGearCount() const;
    int32_t ReverseGearCount() const;

    void StandardProcessInput(const KzSolverTime& t);
    void DoAutoShiftLogic(const KzSolverTime& t);
    void ShiftUp(float outRpm);
    void ShiftDown(float outRpm);
    void PlanetaryProcessInput(const KzSolverTime& t);
    int32_t DoAutomaticGearSelection(int32_t currentGear) const;
    /// −1 for R, +1 for D and L, 0 for the positions without a direction of their own.
    static int32_t SelectorDirection(AutomaticGear position);
    static int32_t GearDirection(int32_t gear);
    /// Runs the blend in progress back toward its from-gear.
    void ReverseBlend(float now);

    void ComputeParkLockState();
    void EvaluateParkLockTorque(const KzSolverTime& t);
    void StandardComputeState();
    void StandardEvaluateTorque(const KzSolverTime& t);
    void PlanetaryComputeState(const KzSolverTime& t);
    void PlanetaryEvaluateTorque(const KzSolverTime& t);
    float BlendFactor(const KzSolverTime& t) const;
    float TrackingTorque(const KzSolverTime& t) const;

    Connection* m_input = nullptr;
    Connection* m_output = nullptr;

    /// Solver time of a shift that never happened: far enough back for every interval, so a new
    /// box takes its first decision at once.
    static constexpr float kNever = -1.0e6f;

    int32_t m_manualGear = 0;
    bool m_engaged = false;
    float m_ratio = 1.0f;
    float m_lastEngagedTime = kNever;
    float m_lastAutoShiftTime = kNever;

    AutomaticGear m_gearMode = AutomaticGear::M;

    int32_t m_automaticGear = 0;
    float m_automaticRatio = 1.0f;
    bool m_transition = false;
    float m_lastTransitionTime = kNever;
    int32_t m_fromGear = 0;
    int32_t m_toGear = 0;
    float m_fromRatio = 0.0f;
    float m_toRatio = 0.0f;
};

}  // namespace vehicle
