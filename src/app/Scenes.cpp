// Every scene the program can load, registered once at start. One line per module.
#include "Scenes.h"

#include "engine/audio/AudioComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/UiComponents.h"
#include "game/ads/AdsComponents.h"
#include "game/ads/AdsPreview.h"
#include "game/cameras/ViewCameras.h"
#include "game/cars/CarLineup.h"
#include "game/level/LevelScene.h"
#include "game/content/LevelContent.h"
#include "game/content/LevelPreview.h"
#include "game/menu/MenuScene.h"
#include "game/props/Props.h"
#include "game/proving/ProvingGround.h"
#include "game/showcase/Showcase.h"
#include "vehicle/components/VehicleComponents.h"
#include "vehicle/diagnostics/DiagnosticsComponents.h"

namespace app {

void RegisterComponents() {
    // Component classes by name, for scene and template files. One line per module.
    engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
    engine::RegisterRenderComponents(r);
    engine::RegisterUiComponents(r);
    engine::RegisterAudioComponents(r);
    engine::RegisterPhysicsComponents(r);
    vehicle::RegisterVehicleComponents(r);
    vehicle::RegisterDiagnosticsComponents(r);
    game::RegisterAdsComponents(r);
    game::RegisterViewCameras(r);
    game::RegisterPropComponents(r);
}

void RegisterScenes() {
    RegisterComponents();
    // A scene with nothing in it, for smoke runs.
    engine::SceneManager::RegisterScene("Empty", [] {});
    game::RegisterShowcaseScenes();
    game::RegisterProvingScenes();
    game::RegisterCarContent();
    game::RegisterLevelScene();  // "Game": the scene file, its components, the cars' level components
    game::RegisterAdsScenes();
    game::RegisterLevelContent();  // level, scenery and gravity templates by resource path
    game::RegisterLevelPreviewScene();
    game::RegisterMenuScene();
}

}  // namespace app
