// Field tables of the menu's components (scene files, scripted play) and their registration by
// class name.
#include "game/menu/MenuComponents.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/menu/Language.h"
#include "game/menu/LoadingComponents.h"
#include "game/menu/MenuButtons.h"
#include "game/menu/MenuControl.h"
#include "game/menu/MenuManager.h"
#include "game/menu/ShowroomOrbit.h"
#include "game/props/Props.h"

#include <utility>

namespace game {

using engine::FieldTable;

// Maps each name that a scene file or scripted play writes to the member behind it. The strings
// are the stored format: a C++ member can be renamed freely if its string stays, but changing a
// string leaves existing scenes naming a field that is no longer there. adTime is reached through
// SceneHandoff, though it is listed with this class.
const FieldTable& MenuManager::Fields() const {
    using M = MenuManager;
    // Built on the first call and then shared by every MenuManager, which is why the lambdas take
    // the object as an argument: nothing here may depend on this. A write to menuState runs
    // SetMenuState instead of assigning a member. The empty setter of lastCue drops whatever is
    // written.
    static const auto table = FieldTable::Of<M>(
        {
            // class-wide values
            {"language", &M::language},
            {"upgradeType", &M::upgradeType},
            {"openModalFromGame", &M::openModalFromGame},
            {"oilDone", &M::oilDone},
            {"repairDone", &M::repairDone},
            {"adTime", &SceneHandoff::adTime},
            // pages
            {"menuState",
             [](const M& m) { return m.menuState(); },
             [](M& m, MenuStates s) { m.SetMenuState(static_cast<int>(s)); },
             {"MainMenu", "Profile", "Settings", "Level_1_10", "Level_11_20", "Level_21_30", "Level_31_40",
              "Level_41_50"}},
            // the last sound cue ("click", "negative", "positive"), read-only: what a player hears
            {"lastCue", [](const M& m) { return m.lastCue(); }, [](M&, std::string) {}},
            {"mainMenuPanel", &M::mainMenuPanel},
            {"profilePanel", &M::profilePanel},
            {"settingsPanel", &M::settingsPanel},
            {"level_1_10", &M::level_1_10},
            {"level_11_20", &M::level_11_20},
            {"level_21_30", &M::level_21_30},
            {"level_31_40", &M::level_31_40},
            {"level_41_50", &M::level_41_50},
            // level list
            {"levelScroll", &M::levelScroll},
            {"LevelPanel", &M::LevelPanel},
            {"LevelPanelVector", &M::LevelPanelVector},
            {"LastLevelObject", &M::LastLevelObject},
            {"lastLevel", &M::lastLevel},
            {"level", &M::level},
            {"levelText", &M::levelText},
            {"levelStar", &M::levelStar},
            {"LevelLock", &M::LevelLock},
            {"t", &M::t},
            {"bG", &M::bG},
            {"tLock", &M::tLock},
            {"tT", &M::tT},
            {"bGT", &M::bGT},
            // modal window
            {"modalWindow", &M::modalWindow},
            {"modalTitle", &M::modalTitle},
            {"modal_description", &M::modal_description},
            {"modal_upgradeCost", &M::modal_upgradeCost},
            {"progressText", &M::progressText},
            {"modal_Button", &M::modal_Button},
            {"modal_close", &M::modal_close},
            {"neededCoin", &M::neededCoin},
            {"oilFromGame", &M::oilFromGame},
            {"repairFromGame", &M::repairFromGame},
            // garage
            {"bglowright", &M::bglowright},
            {"modification", &M::modification},
            {"carLockSign", &M::carLockSign},
            {"buy", &M::buy},
            {"carPosTransform", &M::carPosTransform},
            {"sceneTransform", &M::sceneTransform},
            {"car", &M::car},
            {"wheels", &M::wheels},
            {"carTexture", &M::carTexture},
            {"carTire", &M::carTire},
            {"engineUpg", &M::engineUpg},
            {"suspensionUpg", &M::suspensionUpg},
            {"manouvreUpg", &M::manouvreUpg},
            {"carNameText", &M::carNameText},
            {"coinText", &M::coinText},
            {"fuelText", &M::fuelText},
            {"fuelInfo", &M::fuelInfo},
            {"fuelCost", &M::fuelCost},
            {"serviceText", &M::serviceText},
            {"serviceCost", &M::serviceCost},
            {"buyCoinText", &M::buyCoinText},
            {"upgradedColor", &M::upgradedColor},
            {"notUpgradedColor", &M::notUpgradedColor},
            {"grayColor", &M::grayColor},
            // settings
            {"control", &M::control},
            {"audioBar", &M::audioBar},
            {"langList", &M::langList},
            {"bindKeyText", &M::bindKeyText},
            {"bindPadText", &M::bindPadText},
            // loading, sounds, other
            {"LoadingScreen", &M::LoadingScreen},
            {"LoadingScreenTR", &M::LoadingScreenTR},
            {"click", &M::click},
            {"negative", &M::negative},
            {"positive", &M::positive},
            {"menuControlObject", &M::menuControlObject},
            {"pageIndex", &M::pageIndex},
            {"watchVideoButton", &M::watchVideoButton},
            {"applicationQuit", &M::applicationQuit},
        },
        &engine::Component::Fields());
    // The table is static, so the returned reference stays valid after the call.
    return table;
}

// Several of these entries are live state that the component overwrites itself. Start sets
// pageIndex to 2 whatever the scene gave, OpenPage copies systemLanguage from
// MenuManager::language, and Update refreshes LastLevel while a manager is found. Writing
// pageIndex does not switch the visible page either; that waits for the next OpenPage. For
// example, after a write of 1, NavNext makes it 2 and shows page 2 if the lock sign is hidden.
const FieldTable& MenuControl::Fields() const {
    using C = MenuControl;
    // The qualified call to Component::Fields at the end picks the base version without virtual
    // dispatch. A plain Fields() would come back into this function while its static is still
    // being initialised, which C++ leaves undefined. The other tables use the same form.
    static const auto table = FieldTable::Of<C>(
        {
            {"scrollShop", &C::scrollShop},
            {"scrollVehicle", &C::scrollVehicle},
            {"scrollLevel", &C::scrollLevel},
            {"BackGroundScroll", &C::BackGroundScroll},
            {"nextButtonObj", &C::nextButtonObj},
            {"playButtonObj", &C::playButtonObj},
            {"carLockSign", &C::carLockSign},
            {"textObject", &C::textObject},
            {"textTitle", &C::textTitle},
            {"title", &C::title},
            {"navBack", &C::navBack},
            {"navNext", &C::navNext},
            {"earnCoinText", &C::earnCoinText},
            {"playButtonText", &C::playButtonText},
            {"buyOilButtonText", &C::buyOilButtonText},
            {"buyFixButtonText", &C::buyFixButtonText},
            {"brakingText", &C::brakingText},
            {"steeringText", &C::steeringText},
            {"suspansionText", &C::suspansionText},
            {"descBrakingText", &C::descBrakingText},
            {"descSteeringText", &C::descSteeringText},
            {"descSuspansionText", &C::descSuspansionText},
            {"coin", &C::coin},
            {"coinModal", &C::coinModal},
            {"fuel", &C::fuel},
            {"service", &C::service},
            {"serviceCostText", &C::serviceCostText},
            {"fuelCostText", &C::fuelCostText},
            {"carName", &C::carName},
            {"carSkin", &C::carSkin},
            {"carTire", &C::carTire},
            {"LastLevel", &C::LastLevel},
            {"pageIndex", &C::pageIndex},
            {"systemLanguage", &C::systemLanguage},
            {"menuManagerObject", &C::menuManagerObject},
            {"OurGames", &C::OurGames},
        },
        &engine::Component::Fields());
    return table;
}

// Each entry takes its value type from the member pointer, so a change to the declared type of
// _text, tr or en reaches the table with no edit here.
const FieldTable& Language::Fields() const {
    static const auto table = FieldTable::Of<Language>(
        {{"_text", &Language::_text}, {"tr", &Language::tr}, {"en", &Language::en}}, &engine::Component::Fields());
    return table;
}

const FieldTable& LoadingScreen::Fields() const {
    // The inner braces make one entry and the outer ones the list, so a second field goes beside
    // the first pair, not inside it.
    static const auto table =
        FieldTable::Of<LoadingScreen>({{"texture", &LoadingScreen::texture}}, &engine::Component::Fields());
    return table;
}

// Chains to the Component table, not to LoadingScreen's, so despite the similar names this class
// has loadingScreenImage and no texture entry.
const FieldTable& LoadingScreen2::Fields() const {
    static const auto table = FieldTable::Of<LoadingScreen2>(
        {{"loadingScreenImage", &LoadingScreen2::loadingScreenImage}}, &engine::Component::Fields());
    return table;
}

const FieldTable& LoadingIcon::Fields() const {
    static const auto table =
        FieldTable::Of<LoadingIcon>({{"loadingIcon", &LoadingIcon::loadingIcon}}, &engine::Component::Fields());
    return table;
}

// Belongs to the component class LoadScene, not to MenuBridge::LoadScene, which passes a name to
// SendMsgAndroidUtil.
const FieldTable& LoadScene::Fields() const {
    static const auto table =
        FieldTable::Of<LoadScene>({{"sceneName", &LoadScene::sceneName}}, &engine::Component::Fields());
    return table;
}

// LevelN does not override this, so Level1 to Level60 all answer with this one table. Their
// constructor has already set levelID, hence a scene needs the entry only to change that number or
// to fill a plain LevelSelectButton, whose default is 0.
const FieldTable& LevelSelectButton::Fields() const {
    static const auto table =
        FieldTable::Of<LevelSelectButton>({{"levelID", &LevelSelectButton::levelID}}, &engine::Component::Fields());
    return table;
}

// The operation is stored as plain text and looked up only on a click, so a misspelt name is not
// caught here but shows up later as an error logged by Click.
const FieldTable& MenuOperationButton::Fields() const {
    static const auto table = FieldTable::Of<MenuOperationButton>({{"operation", &MenuOperationButton::operation}},
                                                                  &engine::Component::Fields());
    return table;
}

// action is a bare int, so nothing here limits it to a BindAction; Click does the range check and
// ignores a value outside 0 to kActionCount - 1.
const FieldTable& BindButton::Fields() const {
    static const auto table = FieldTable::Of<BindButton>({{"action", &BindButton::action}, {"pad", &BindButton::pad}},
                                                         &engine::Component::Fields());
    return table;
}

namespace {
// The fold over the comma operator makes one Register call per number, left to right. The sequence
// starts at 0, hence the + 1: 0 gives "Level1" with levelID 1, and 59 gives "Level60" with levelID
// 60. The unnamed parameter is there only so that the numbers can be deduced.
template <int... N>
void RegisterLevels(engine::ComponentRegistry& r, std::integer_sequence<int, N...>) {
    (r.Register<LevelN<N + 1>>("Level" + std::to_string(N + 1)), ...);
}
}  // namespace

// Ties the class names of the scene file to C++ types. The names from Play to Level31F are aliases
// of MenuButton with different operation pointers, so they are distinct types and can be
// registered separately. A new alias in MenuButtons.h needs its own line here before a scene can
// name it.
void RegisterMenuComponents(engine::ComponentRegistry& r) {
    r.Register<MenuManager>("MenuManager")
        .Register<MenuControl>("MenuControl")
        .Register<Language>("Language")
        .Register<LoadingScreen>("LoadingScreen")
        .Register<LoadingScreen2>("LoadingScreen2")
        .Register<LoadingIcon>("LoadingIcon")
        .Register<LoadScene>("LoadScene")
        .Register<Play>("Play")
        .Register<Profile>("Profile")
        .Register<Settings>("Settings")
        .Register<BackToMenu>("BackToMenu")
        .Register<ExitButton>("ExitButton")
        .Register<Achievements>("Achievements")
        .Register<Leaderboards>("Leaderboards")
        .Register<CarLeft>("CarLeft")
        .Register<CarRight>("CarRight")
        .Register<ColorLeft>("ColorLeft")
        .Register<ColorRight>("ColorRight")
        .Register<TireLeft>("TireLeft")
        .Register<TireRight>("TireRight")
        .Register<BuyCar>("BuyCar")
        .Register<EngineUpgrade>("EngineUpgrade")
        .Register<ManouvreUpgrade>("ManouvreUpgrade")
        .Register<SuspensionUpgrade>("SuspensionUpgrade")
        .Register<Refill>("Refill")
        .Register<Repair>("Repair")
        .Register<WatchVideo>("WatchVideo")
        .Register<AudioUp>("AudioUp")
        .Register<AudioDown>("AudioDown")
        .Register<ControlLeft>("ControlLeft")
        .Register<ControlRight>("ControlRight")
        .Register<ChangeLanguage>("ChangeLanguage")
        .Register<Level1F>("Level1F")
        .Register<Level11F>("Level11F")
        .Register<Level21F>("Level21F")
        .Register<Level31F>("Level31F")
        .Register<LevelSelectButton>("LevelSelectButton")
        .Register<MenuOperationButton>("MenuOperationButton")
        .Register<BindButton>("BindButton")
        .Register<ShowroomOrbit>("ShowroomOrbit");
    // The count must cover the highest level button a scene names; with 60 the sequence runs from
    // 0 to 59.
    RegisterLevels(r, std::make_integer_sequence<int, 60>{});
}

}  // namespace game
