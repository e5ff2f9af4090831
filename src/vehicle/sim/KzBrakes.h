#pragma once
// KzBrakes: distributes service-brake and handbrake torque over the wheel blocks by brake
// circuit. Per wheel the larger of the two requests wins; they do not add.

#include "vehicle/sim/KzBlockArena.h"
#include <cstdint>
#include <memory>
#include <vector>

namespace vehicle {

class KzWheel;

class KzBrakes : public KzArenaObject {
public:
    enum class BrakeCircuit : int32_t { Neutral = 0, Front = 1, Rear = 2, NoBrakes = 3 };

    struct Settings {
        float maxBrakeTorque = 2000.0f;   ///< Torque per wheel at full brake, before bias (N·m), ≥ 0
        float brakeBias = 0.7f;           ///< Share towards the front circuit, 0..1
        float handbrakeTorque = 1500.0f;  ///< Torque per wheel at full handbrake, before distribution (N·m), ≥ 0
        float handbrakeAxle = 0.0f;  ///< Where the handbrake acts: 0 rear only, 0.5 front and rear fully, 1 front only
    };

    struct Wheel {
        KzWheel* wheel = nullptr;    ///< The wheel block whose Tbrake is written
        float positionRatio = 0.5f;  ///< 0 = rear circuit, 1 = front circuit, 0.5 = neutral
    };

    float brakeInput = 0.0f;                                            ///< Service brake, 0..1
    float handbrakeInput = 0.0f;                                        ///< Handbrake, 0..1
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();  ///< Replaced by the vehicle's

    /// relPosition +1 front, −1 rear, 0 neutral.
    void AddWheel(KzWheel* wheel, float relPosition);
    /// NoBrakes adds nothing.
    void AddWheel(KzWheel* wheel, BrakeCircuit circuit);
    /// Writes every braked wheel's Tbrake (each physics step).
    void DoUpdate();

    const std::vector<Wheel>& wheels() const { return m_wheels; }

private:
    std::vector<Wheel> m_wheels;
};

}  // namespace vehicle
