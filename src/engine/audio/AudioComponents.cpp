/*
 * Ties the audio components to the names by which they are created, their fields reached and their
 * operations called. Each table is built on the first call and shared by all instances of its
 * class.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"

namespace engine {

const FieldTable& AudioSource::Fields() const {
    // The qualified call at the end of this statement takes Component's own table; a plain
    // Fields() would call this override again.
    static const auto table = FieldTable::Of<AudioSource>(
        {
            {"clip", &AudioSource::clip},
            {"volume", &AudioSource::volume},
            {"pitch", &AudioSource::pitch},
            {"loop", &AudioSource::loop},
            {"playOnAwake", &AudioSource::playOnAwake},
            {"mute", &AudioSource::mute},
        },
        &Component::Fields());
    return table;
}

const OperationTable& AudioSource::Operations() const {
    static const auto table = OperationTable::Of<AudioSource>({
        {"Play", &AudioSource::Play},
        {"Stop", &AudioSource::Stop},
    });
    return table;
}

const FieldTable& AudioListener::Fields() const {
    // volume is a static member, so this entry is an ordinary pointer and every listener shares
    // one value.
    static const auto table = FieldTable::Of<AudioListener>({{"volume", &AudioListener::volume}}, &Component::Fields());
    return table;
}

void RegisterAudioComponents(ComponentRegistry& r) {
    r.Register<AudioSource>("AudioSource").Register<AudioListener>("AudioListener");
}

}  // namespace engine
