#pragma once
// Plays an AudioClip: volume, pitch, loop, play on awake, Play from the start, Stop, isPlaying.
// Sounds are not positioned (they play at the listener). Without an audio device the source
// still keeps time, so isPlaying turns false when a clip that does not loop has run out.
// Each start of a clip is announced on the EventTap channel "sound" with the clip's name (its
// resource path for loaded clips, "Audio/click").

#include "engine/core/Component.h"

#include <cstdint>
#include <memory>

namespace engine {

class AudioClip;

class AudioSource final : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    const OperationTable& Operations() const override;
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;  ///< What Play plays; null plays nothing
    float volume = 1.0f;              ///< Gain, 0 … 1 (clamped), times AudioListener::volume
    float pitch = 1.0f;               ///< Playback speed, 1 = recorded; held within 0.01 … 8
    bool loop = false;                ///< Start again at the end
    bool playOnAwake = true;          ///< Play when the component becomes enabled
    bool mute = false;                ///< Silence without stopping

    /// Plays the clip from its start (again, if it was playing).
    void Play();
    void Stop();
    bool isPlaying() const;
    /// Play position in seconds of the clip.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void ApplyParameters();
    unsigned SourceName();

    unsigned m_source = 0;      // OpenAL source, 0 = none yet
    uint64_t m_generation = 0;  // device generation of m_source
    std::shared_ptr<AudioClip> m_playingClip;
    bool m_playing = false;   // play state without a device
    double m_position = 0.0;  // seconds, without a device
};

}  // namespace engine
