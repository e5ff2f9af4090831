#pragma once
// The audio components by class name, for scene files: AudioSource (operations Play, Stop) and
// AudioListener (its "volume" is the class-wide master volume).

namespace engine {

class ComponentRegistry;

void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
