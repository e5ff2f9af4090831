#pragma once
// The level scene "Game" as the program registers it: the level's component classes by name, and
// the level's own components on every drivable car (driver input, damage and pickups, engine
// sound), added while the car template is built so that the input runs before the vehicle in each
// physics step. The scene itself is the scene file content/Scenes/Game.scene.json.

namespace engine {
class GameObject;
}

namespace game {

/// Registers the component classes and the car build hook (once per process).
void RegisterLevelScene();
/// What the hook adds to a drivable car: CarInput, GameLogic, and KzAudio playing the car's
/// "EngineSound" source (its clip recorded at engineAudioBaseRpm; 0 keeps KzAudio's default).
void EquipCarForLevel(engine::GameObject& car, float engineAudioBaseRpm = 0.0f);

}  // namespace game
