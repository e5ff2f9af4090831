#pragma once
// KzAudio: the engine sound of a car. Each physics step it reads the engine speed, load and
// rev-limiter flag from the vehicle's data bus and sets the pitch and volume of one looping
// source: pitch = rpm / engineAudioBaseRpm, volume eased toward rest … full-load volume by load.
// A limiter cut makes the volume jump to its target for 0.15 s. It never touches the simulation.

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
}

namespace vehicle {

class KzVehicleBase;

class KzAudio : public engine::Component {
public:
    engine::AudioSource* engineAudio = nullptr;  ///< (scene) The looping engine sound
    float engineAudioBaseRpm = 5000.0f;          ///< Engine speed (rpm) at which the clip plays at pitch 1
    float engineVolumeAtRest = 0.4f;             ///< Volume at zero load, 0 … 1
    float engineVolumeAtFullLoad = 0.8f;         ///< Volume at full load, 0 … 1
    float engineVolumeChangeRateUp = 24.0f;      ///< Rate of a rising volume (1/s)
    float engineVolumeChangeRateDown = 8.0f;     ///< Rate of a falling volume (1/s)

    void OnEnable() override;
    void FixedUpdate() override;
    const engine::FieldTable& Fields() const override;

    /// Eases the source's volume toward min + (max − min) × ratio (ratio clamped to 0 … 1) by
    /// the factor rate × dt (clamped to 0 … 1), with the up rate when rising. No source: nothing.
    static void ProcessVolume(engine::AudioSource* source, float minVolume, float maxVolume, float ratio,
                              float changeRateUp, float changeRateDown);
    /// Pitch = value / baseValue; starts the source looping if it is not playing. No source: nothing.
    static void ProcessContinuousAudio(engine::AudioSource* source, float baseValue, float value);

    bool limiterActive() const { return m_engineLimiterActive; }

private:
    KzVehicleBase* m_vehicle = nullptr;  ///< The vehicle whose bus is read
    bool m_prevEngineLimiter = false;    ///< Limiter flag of the previous step
    bool m_engineLimiterActive = false;  ///< A limiter cut is being voiced
    float m_engineLimiterTime = 0.0f;    ///< Game time at which the cut began (s)
};

}  // namespace vehicle
