#pragma once
// KzSteering: turns the steering input into per-wheel steering angles, with optional Ackermann
// geometry and static toe.
//
// The scene layer owns the wheel states and the reference transforms: each steering entry writes
// the steerAngle of one wheel state through a pointer, and the two reference points are positions
// in the vehicle frame that the scene layer copies from its transforms (none when unset).

#include "vehicle/sim/KzBlockArena.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vehicle {

class KzSteering : public KzArenaObject {
public:
    enum class SteeringMode : int32_t { Disabled = 0, Steerable = 1, Ratio = 2, Reference = 3 };

    struct Settings {
        float maxSteerAngle = 35.0f;  ///< Steering angle at full input (degrees), ≥ 0
        float toeAngle = 0.0f;        ///< Static toe (degrees); positive turns both wheels' fronts inward
        bool ackerman = false;        ///< Use Ackermann geometry
        std::optional<engine::Vector3>
            ackermanReference;  ///< Point (vehicle frame, m) on whose sideways line the steered axes meet
        std::optional<engine::Vector3> ratioReference;  ///< Reference point (vehicle frame, m) of the Reference mode
    };

    struct Wheel {
        float* wheel = nullptr;    ///< The wheel state's steerAngle (degrees) this entry steers
        engine::Vector3 position;  ///< The wheel's position in the vehicle frame (m)
        SteeringMode mode = SteeringMode::Steerable;
        float ratio = 1.0f;  ///< Share of the steering angle; negative steers the other way
    };

    float steerInput = 0.0f;  ///< Steering input, −1 (full left) .. 1 (full right)
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();  ///< Replaced by the vehicle's

    /// Adds a steered wheel (mode Disabled adds nothing). Steerable forces ratio 1; Reference
    /// recomputes the ratios of every Reference wheel.
    void AddWheel(float* wheel, const engine::Vector3& localPosition, SteeringMode steeringMode, float steerRatio);
    void AddWheel(float* wheel, const engine::Vector3& localPosition) {
        AddWheel(wheel, localPosition, SteeringMode::Steerable, 1.0f);
    }
    /// Reference wheels ahead of the reference point steer one way, those behind it the other, the
    /// farthest with ratio ±1 (all 1 without a reference point).
    void RecalculateRelativeSteerRatios();
    /// Writes every steered wheel's angle from steerInput (once per frame).
    void DoUpdate();
    void SetSteeringAngle(const Wheel& w, float steerAngle) const;

    const std::vector<Wheel>& wheels() const { return m_wheels; }

private:
    std::vector<Wheel> m_wheels;
};

}  // namespace vehicle
