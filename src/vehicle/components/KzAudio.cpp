/*
 * Turns engine state from the vehicle's data bus into the volume and pitch of one audio source.
 * Enabling finds the vehicle on the same object; each physics step then decodes the bus, updates
 * the limiter window, and passes the results to two static helpers that change the source.
 */
#include "vehicle/components/KzAudio.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "vehicle/components/KzVehicleBase.h"

namespace vehicle {

using engine::Mathf;

void KzAudio::OnEnable() {
    m_vehicle = gameObject().GetComponent<KzVehicleBase>();
    if (!m_vehicle) {
        engine::Debug::LogError("KzAudio requires a KzVehicleBase-derived component such as KzVehicleController");
        // Without a vehicle there is no bus to read, so the component switches itself off.
        enabled = false;
    }
}

void KzAudio::FixedUpdate() {
    if (!m_vehicle) return;
    const KzDataBus& bus = m_vehicle->data;
    const float rpm = Mathf::Abs(KzDataBus::DecodeState(bus.Get(KzDChannel::Vehicle, KzDVehicle::EngineRpm)));
    const float load = Mathf::Abs(KzDataBus::DecodeState(bus.Get(KzDChannel::Vehicle, KzDVehicle::EngineLoad)));
    const bool limiter = bus.Get(KzDChannel::Vehicle, KzDVehicle::EngineLimiter) != 0;

    // Only the change from off to on starts the window, so a flag that stays set does not extend
    // it; a new cut within the window restarts it.
    if (limiter && !m_prevEngineLimiter) {
        m_engineLimiterActive = true;
        m_engineLimiterTime = engine::Time::time();
    }
    m_prevEngineLimiter = limiter;

    float rateUp = engineVolumeChangeRateUp;
    float rateDown = engineVolumeChangeRateDown;
    if (m_engineLimiterActive) {
        if (engine::Time::time() - m_engineLimiterTime >= 0.15f) {
            m_engineLimiterActive = false;
        } else {
            // Large enough for the easing factor to clamp to 1 at ordinary step lengths: 1000 *
            // 0.02 = 20, so the volume reaches its target in one step.
            rateUp = 1000.0f;
            rateDown = 1000.0f;
        }
    }
    ProcessVolume(engineAudio, engineVolumeAtRest, engineVolumeAtFullLoad, load, rateUp, rateDown);
    ProcessContinuousAudio(engineAudio, engineAudioBaseRpm, rpm);
}

void KzAudio::ProcessVolume(engine::AudioSource* source, float minVolume, float maxVolume, float ratio,
                            float changeRateUp, float changeRateDown) {
    if (!source) return;
    const float target = minVolume + (maxVolume - minVolume) * Mathf::Clamp01(ratio);
    const float rate = target > source->volume ? changeRateUp : changeRateDown;
    // With the default settings, load 0.5 gives target 0.6. From 0.4, a 0.02 s step at rate 24
    // covers 0.48 of the gap, giving 0.496. The clamp prevents overshoot on long steps.
    source->volume += (target - source->volume) * Mathf::Clamp01(rate * engine::Time::deltaTime());
}

void KzAudio::ProcessContinuousAudio(engine::AudioSource* source, float baseValue, float value) {
    if (!source) return;
    // baseValue must not be zero. With base 5000, 7500 rpm plays at pitch 1.5.
    source->pitch = value / baseValue;
    if (!source->isPlaying()) source->Play();
    source->loop = true;
}

const engine::FieldTable& KzAudio::Fields() const {
    static const auto table = engine::FieldTable::Of<KzAudio>(
        {
            {"engineAudio", &KzAudio::engineAudio},
            {"engineAudioBaseRpm", &KzAudio::engineAudioBaseRpm},
            {"engineVolumeAtRest", &KzAudio::engineVolumeAtRest},
            {"engineVolumeAtFullLoad", &KzAudio::engineVolumeAtFullLoad},
            {"engineVolumeChangeRateUp", &KzAudio::engineVolumeChangeRateUp},
            {"engineVolumeChangeRateDown", &KzAudio::engineVolumeChangeRateDown},
        },
        &Component::Fields());
    return table;
}

}  // namespace vehicle
