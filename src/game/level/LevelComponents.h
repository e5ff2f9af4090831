#pragma once
// Registers the component classes of the level scene (level, driver input, cameras, engine
// sound) by name, for scene files and scripted play.

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterLevelComponents(engine::ComponentRegistry& registry);

}  // namespace game
