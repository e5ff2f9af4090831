/*
 * Plays a clip through an OpenAL source when a device is open, and otherwise runs a clock in its
 * place. Play resets the clock state first, then creates the source if needed and starts it.
 * isPlaying and time ask OpenAL while the source belongs to the open device, and read the clock
 * fields if not. Update passes on volume, pitch, loop and mute each time, so changes are heard
 * during play.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/EventTap.h"
#include "engine/core/Time.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

namespace engine {

AudioSource::AudioSource() = default;

AudioSource::~AudioSource() { AudioDevice::DeleteSource(m_source, m_generation); }

unsigned AudioSource::SourceName() {
    if (!AudioDevice::available()) return 0;
    // A name from a closed device is simply replaced, since it went away with that device.
    if (m_source == 0 || m_generation != AudioDevice::generation()) {
        m_source = AudioDevice::CreateSource();
        m_generation = AudioDevice::generation();
    }
    return m_source;
}

void AudioSource::ApplyParameters() {
    const unsigned s = m_source;
    if (s == 0 || m_generation != AudioDevice::generation() || !AudioDevice::available()) return;
    alSourcef(s, AL_GAIN, mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
    // std::clamp would let a NaN through, so a pitch that is not finite becomes 1, while 0 becomes
    // 0.01.
    alSourcef(s, AL_PITCH, std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 8.0f) : 1.0f);
    alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
    // Held apart from the public field so the clock keeps measuring the clip that was started,
    // even if `clip` changes meanwhile.
    m_playingClip = clip;
    m_position = 0.0;
    m_playing = clip != nullptr && clip->samples() > 0;
    if (!m_playing) {
        // With a null or empty clip, a sound started earlier is still cut off.
        Stop();
        return;
    }
    EventTap::Emit("sound", clip->name());
    const unsigned s = SourceName();
    if (s == 0) return;  // silent: the clock below keeps the play state
    const unsigned buffer = clip->alBuffer();
    // The buffer can be changed only while the source is not playing.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    ApplyParameters();
    if (buffer != 0) alSourcePlay(s);
}

void AudioSource::Stop() {
    m_playing = false;
    m_position = 0.0;
    if (m_source != 0 && m_generation == AudioDevice::generation() && AudioDevice::available()) alSourceStop(m_source);
}

bool AudioSource::isPlaying() const {
    if (m_source != 0 && m_generation == AudioDevice::generation() && AudioDevice::available()) {
        ALint state = AL_STOPPED;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    }
    return m_playing;
}

float AudioSource::time() const {
    if (m_source != 0 && m_generation == AudioDevice::generation() && AudioDevice::available()) {
        ALfloat seconds = 0.0f;
        alGetSourcef(m_source, AL_SEC_OFFSET, &seconds);
        return seconds;
    }
    return static_cast<float>(m_position);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    AudioDevice::DeleteSource(m_source, m_generation);
    // Makes the destructor's DeleteSource do nothing instead of deleting the same name twice.
    m_source = 0;
}

void AudioSource::Update() {
    ApplyParameters();
    if (!m_playing || (m_source != 0 && AudioDevice::available())) return;
    // No device: keep time as the sound would.
    const float length = m_playingClip ? m_playingClip->length() : 0.0f;
    // Uses the same limits as ApplyParameters, so the clock runs at the speed OpenAL would be
    // given.
    const float speed = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 8.0f) : 1.0f;
    m_position += static_cast<double>(Time::unscaledDeltaTime()) * speed;
    if (length <= 0.0f) {
        m_playing = false;
    } else if (m_position >= length) {
        // A loop keeps the overshoot: a 2 s clip at 2.03 s goes on from 0.03 s.
        if (loop)
            m_position = std::fmod(m_position, static_cast<double>(length));
        else
            Stop();
    }
}

}  // namespace engine
