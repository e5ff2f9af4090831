/*
 * Sets up what a drivable car and scripted play need in the level. RegisterLevelScene registers
 * component classes, HUD pictures and the autopilot switch, then adds a build hook to
 * CarTemplates; that hook later calls EquipCarForLevel for the car being built.
 */
#include "game/level/LevelScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/script/ScriptSwitches.h"
#include "game/cars/CarTemplates.h"
#include "game/level/GameManager.h"
#include "game/input/CarInput.h"
#include "game/level/GameLogic.h"
#include "game/level/HudPictures.h"
#include "game/level/LevelComponents.h"
#include "vehicle/components/KzAudio.h"

#include <string>

namespace game {

// Each component is added only if the car has none, so a second call changes nothing; an existing
// KzAudio also keeps its own base rpm and source.
void EquipCarForLevel(engine::GameObject& car, float engineAudioBaseRpm) {
    if (!car.GetComponent<CarInput>()) car.AddComponent<CarInput>();
    if (!car.GetComponent<GameLogic>()) car.AddComponent<GameLogic>();
    if (!car.GetComponent<vehicle::KzAudio>()) {
        auto* audio = car.AddComponent<vehicle::KzAudio>();
        // The engine clip plays at its recorded pitch at the speed it was recorded at.
        if (engineAudioBaseRpm > 0.0f) audio->engineAudioBaseRpm = engineAudioBaseRpm;
        if (engine::Transform* sound = car.transform().Find("EngineSound"))
            audio->engineAudio = sound->gameObject().GetComponent<engine::AudioSource>();
    }
}

void RegisterLevelScene() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterLevelComponents(engine::ComponentRegistry::Global());
    RegisterHudPictures();
    engine::ScriptSwitches::Register("autopilot", {"on", "off"}, [](const std::string& value) {
        // The wish is stored even when there is no GameManager yet; one that exists is switched at
        // once. Any value other than "on" counts as off.
        GameManager::autopilotWanted = value == "on";
        if (GameManager* gm = GameManager::Find()) gm->EnableAutopilot(GameManager::autopilotWanted);
        return std::string();
    });
    CarTemplates::AddBuildHook(
        [](engine::GameObject& car, const CarDesign& design) { EquipCarForLevel(car, design.engineAudioBaseRpm); });
}

}  // namespace game
