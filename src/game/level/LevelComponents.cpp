/*
 * Ties the level scene's component classes to text names and publishes their members by name.
 * RegisterLevelComponents enters each class in the registry it is given, and the Fields overrides
 * of GameManager, GameLogic and RandomImage return tables that map a member's name to where it is
 * stored. Each table is built on the first call, chained to the base Component table, and then
 * shared by all objects of the class. Both kinds of name are plain strings that the compiler does
 * not compare with the C++ names, so a rename has to be made in both places.
 */
#include "game/level/LevelComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldTable.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/render/LensFlare.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/cameras/CamSmoothFollow.h"
#include "game/cameras/Camera2.h"
#include "game/cameras/CameraHelpers.h"
#include "game/input/CarInput.h"
#include "game/input/DebugInfo.h"
#include "game/input/SteeringWheel.h"
#include "game/level/GameLogic.h"
#include "game/level/GameManager.h"
#include "game/level/LevelButtons.h"
#include "game/level/RandomImage.h"
#include "vehicle/components/KzAudio.h"
#include "vehicle/components/KzVehicleController.h"
#include "vehicle/components/KzWheelCollider.h"

namespace game {

// Each string repeats its class name letter for letter, including the small first letter of
// camRotate. A new component of the level needs its own line here to be registered by this
// function.
void RegisterLevelComponents(engine::ComponentRegistry& r) {
    r.Register<GameManager>("GameManager");
    r.Register<GameLogic>("GameLogic");
    r.Register<RandomImage>("RandomImage");
    // The seven button classes are registered, but their base LevelPanelButton is not: its Click
    // is pure virtual, so no object of it can be created. None of them overrides Fields, so
    // _button and manager get no entries in this file.
    r.Register<PauseButton>("PauseButton");
    r.Register<ResumeButton>("ResumeButton");
    r.Register<RetryButton>("RetryButton");
    r.Register<NextLevelButton>("NextLevelButton");
    r.Register<MainMenuButton>("MainMenuButton");
    r.Register<CameraButton>("CameraButton");
    r.Register<SendToProfile>("SendToProfile");
    r.Register<CarInput>("CarInput");
    r.Register<SteeringWheel>("SteeringWheel");
    r.Register<DebugInfo>("DebugInfo");
    r.Register<CamSmoothFollow>("CamSmoothFollow");
    r.Register<Camera2>("Camera2");
    r.Register<Camera3>("Camera3");
    r.Register<CameraFixTo>("CameraFixTo");
    r.Register<CameraPositionFix>("CameraPositionFix");
    r.Register<camRotate>("camRotate");
    // The only class here from the vehicle namespace; its registered name leaves the namespace
    // out.
    r.Register<vehicle::KzAudio>("KzAudio");
}

// --- field tables -------------------------------------------------------------------------------

const engine::FieldTable& GameManager::Fields() const {
    // One table serves all managers, because most entries are member pointers that are applied to
    // a given object. The entries inLevelCoin, hitCount and adTime are plain addresses of
    // class-wide values, so a change through them is seen by every manager; adTime points straight
    // at the SceneHandoff value that the class member refers to. The names given with gameState
    // follow the enum's order, so 0 is playing and 3 is lost; a new state must be added in the
    // same position in both. Members such as brakes, reverses, autopilot, deviceSteering and the
    // road materials have no entry.
    static const auto table = engine::FieldTable::Of<GameManager>(
        {
            {"inLevelCoin", &GameManager::inLevelCoin},
            {"hitCount", &GameManager::hitCount},
            {"adTime", &SceneHandoff::adTime},
            {"LoadingScreen", &GameManager::LoadingScreen},
            {"levelPosition", &GameManager::levelPosition},
            {"carPos", &GameManager::carPos},
            {"lTPosition", &GameManager::lTPosition},
            {"level", &GameManager::level},
            {"car", &GameManager::car},
            {"chosenCar", &GameManager::chosenCar},
            {"chosenCamera", &GameManager::chosenCamera},
            {"chosenControl", &GameManager::chosenControl},
            {"camera1", &GameManager::camera1},
            {"camera2", &GameManager::camera2},
            {"camera3", &GameManager::camera3},
            {"camera4", &GameManager::camera4},
            {"camera5", &GameManager::camera5},
            {"control", &GameManager::control},
            {"inputScript", &GameManager::inputScript},
            {"dripOil", &GameManager::dripOil},
            {"dripRate", &GameManager::dripRate},
            {"dripTime", &GameManager::dripTime},
            {"inGameOilBar", &GameManager::inGameOilBar},
            {"inGameDamageBar", &GameManager::inGameDamageBar},
            {"coinText", &GameManager::coinText},
            {"levelInfo1Big", &GameManager::levelInfo1Big},
            {"levelInfo2Small", &GameManager::levelInfo2Small},
            {"gameState", &GameManager::gameState, {"playing", "paused", "won", "lost"}},
            {"canvas", &GameManager::canvas},
            {"hudMenu", &GameManager::hudMenu},
            {"loseMenu", &GameManager::loseMenu},
            {"winMenu", &GameManager::winMenu},
            {"pauseMenu", &GameManager::pauseMenu},
            {"currentControl", &GameManager::currentControl},
            {"gearImage", &GameManager::gearImage},
            {"handbrakeImage", &GameManager::handbrakeImage},
            {"gasImage", &GameManager::gasImage},
            {"brakeImage", &GameManager::brakeImage},
            {"brakeLit", &GameManager::brakeLit},
            {"reverseLit", &GameManager::reverseLit},
            {"success_w", &GameManager::success_w},
            {"star_w", &GameManager::star_w},
            {"coin_w", &GameManager::coin_w},
            {"coinText_w", &GameManager::coinText_w},
            {"score_w", &GameManager::score_w},
            {"scoreText_w", &GameManager::scoreText_w},
            {"sendToProfile_w", &GameManager::sendToProfile_w},
            {"rightMenus_w", &GameManager::rightMenus_w},
            {"posID", &GameManager::posID},
            {"totalCoinText", &GameManager::totalCoinText},
            {"InGameAd", &GameManager::InGameAd},
            {"controlSettingsMenu", &GameManager::controlSettingsMenu},
            {"RateUsMenu", &GameManager::RateUsMenu},
            {"DontAsk", &GameManager::DontAsk},
            {"customControls", &GameManager::customControls},
            {"lostGameCheck", &GameManager::lostGameCheck},
            {"RandomImageObject", &GameManager::RandomImageObject},
            {"lvl_Obj", &GameManager::lvl_Obj},
            {"starCoin", &GameManager::starCoin},
            {"adImage", &GameManager::adImage},
            {"floatCheck", &GameManager::floatCheck},
            {"check1", &GameManager::check1},
            {"check2", &GameManager::check2},
            {"check3", &GameManager::check3},
            {"check4", &GameManager::check4},
            {"stuckTime", &GameManager::stuckTime},
            {"carController", &GameManager::carController},
            {"wheel_fr", &GameManager::wheel_fr},
            {"wheel_fl", &GameManager::wheel_fl},
            {"wheel_rr", &GameManager::wheel_rr},
            {"wheel_rl", &GameManager::wheel_rl},
            {"wheelSpeedText", &GameManager::wheelSpeedText},
            {"sensitivityText", &GameManager::sensitivityText},
            {"sensitivitySlider", &GameManager::sensitivitySlider},
            {"wheelSpeedSlider", &GameManager::wheelSpeedSlider},
            {"steeringWheel", &GameManager::steeringWheel},
            {"maxAngle", &GameManager::maxAngle},
            {"wheelFreeSpeed", &GameManager::wheelFreeSpeed},
            {"centerDeadZoneRadius", &GameManager::centerDeadZoneRadius},
            {"defaultAlpha", &GameManager::defaultAlpha},
            {"activeAlpha", &GameManager::activeAlpha},
            {"Interactable", &GameManager::Interactable},
            {"wheelRect", &GameManager::wheelRect},
            {"canvasGroup", &GameManager::canvasGroup},
            {"wheelAngle", &GameManager::wheelAngle},
            {"wheelTempAngle", &GameManager::wheelTempAngle},
            {"wheelNewAngle", &GameManager::wheelNewAngle},
            {"isHold", &GameManager::isHold},
            {"wheelCenter", &GameManager::wheelCenter},
            {"touchPos", &GameManager::touchPos},
            {"wheel1", &GameManager::wheel1},
            {"wheel2", &GameManager::wheel2},
            {"keyboardSteerSpeed", &GameManager::keyboardSteerSpeed},
        },
        &Component::Fields());
    // The static table lives until the program ends, so callers may keep the reference after the
    // manager is gone.
    return table;
}

// The qualified call Component::Fields() in the last argument bypasses virtual dispatch and yields
// the base table. A plain Fields() there would call this override again while its static table is
// still being built. The other two tables depend on the same form.
const engine::FieldTable& GameLogic::Fields() const {
    static const auto table = engine::FieldTable::Of<GameLogic>(
        {
            {"WinCalled", &GameLogic::WinCalled},
            {"contactWindow", &GameLogic::contactWindow},
        },
        &Component::Fields());
    return table;
}

// As in the other tables, initialisation of the local static runs once, even if several threads
// make the first call together. Later calls only return the finished table, so entries cannot vary
// from one object to another.
const engine::FieldTable& RandomImage::Fields() const {
    static const auto table = engine::FieldTable::Of<RandomImage>(
        {
            {"imageID", &RandomImage::imageID},
            {"Image1", &RandomImage::Image1},
            {"Image2", &RandomImage::Image2},
            {"Image3", &RandomImage::Image3},
            {"AdUI", &RandomImage::AdUI},
        },
        &Component::Fields());
    return table;
}

}  // namespace game
