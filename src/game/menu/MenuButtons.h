#pragma once
// The menu's button components: each takes the button of its own object and the controller on
// the object tagged "MenuManager" at set-up, and before its first frame registers one click
// handler that calls one operation of the controller. The level buttons Level1 … Level60 are one
// class, LevelSelectButton, whose levelID (scene) says which level a click selects.

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"
#include "engine/core/Object.h"
#include "game/menu/MenuManager.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Button;
}

namespace game {

class MenuButtonBase : public engine::Component {
public:
    engine::Ref<engine::Button> _button;
    engine::Ref<MenuManager> manager;
    void Awake() override;
    void Start() override;

protected:
    virtual void Click(MenuManager& m) = 0;
};

/// A button calling one operation of MenuManager.
template <void (MenuManager::*Op)()>
class MenuButton final : public MenuButtonBase {
protected:
    void Click(MenuManager& m) override { (m.*Op)(); }
};

using Play = MenuButton<&MenuManager::PlayButton>;
using Profile = MenuButton<&MenuManager::ProfileButton>;
using Settings = MenuButton<&MenuManager::SettingsButton>;
using BackToMenu = MenuButton<&MenuManager::BackToMainMenu>;
using ExitButton = MenuButton<&MenuManager::ExitGameButton>;
using Achievements = MenuButton<&MenuManager::Achievements>;
using Leaderboards = MenuButton<&MenuManager::Leaderboards>;
using CarLeft = MenuButton<&MenuManager::LeftCar>;
using CarRight = MenuButton<&MenuManager::RightCar>;
using ColorLeft = MenuButton<&MenuManager::ChangeColorLeft>;
using ColorRight = MenuButton<&MenuManager::ChangeColorRight>;
using TireLeft = MenuButton<&MenuManager::ChangeTireLeft>;
using TireRight = MenuButton<&MenuManager::ChangeTireRight>;
using BuyCar = MenuButton<&MenuManager::BuyCar>;
using EngineUpgrade = MenuButton<&MenuManager::EngineUpgrade>;
using ManouvreUpgrade = MenuButton<&MenuManager::ManouvreUpgrade>;
using SuspensionUpgrade = MenuButton<&MenuManager::SuspensionUpgrade>;
using Refill = MenuButton<&MenuManager::OilRefill>;
using Repair = MenuButton<&MenuManager::DamageRepair>;
using WatchVideo = MenuButton<&MenuManager::WatchVideoButton>;
using AudioUp = MenuButton<&MenuManager::AudioUp>;
using AudioDown = MenuButton<&MenuManager::AudioDown>;
using ControlLeft = MenuButton<&MenuManager::ControlLeft>;
using ControlRight = MenuButton<&MenuManager::ControlRight>;
using ChangeLanguage = MenuButton<&MenuManager::ChangeLanguage>;
using Level1F = MenuButton<&MenuManager::Level_1_10_Forward>;
using Level11F = MenuButton<&MenuManager::Level_11_20_Forward>;
using Level21F = MenuButton<&MenuManager::Level_21_30_Forward>;
using Level31F = MenuButton<&MenuManager::Level_31_40_Forward>;

/// Level1 … Level60: a click selects level `levelID`.
class LevelSelectButton : public MenuButtonBase {
public:
    int levelID = 0;  ///< 1 … 60 (scene)
    const engine::FieldTable& Fields() const override;

protected:
    void Click(MenuManager& m) override { m.SelectLevel(levelID); }
};

/// The button of level N (the classes "Level1" … "Level60" of the scene files).
template <int N>
class LevelN final : public LevelSelectButton {
public:
    LevelN() { levelID = N; }
};

/// Any named operation of MenuManager (the page buttons' back operations, the upgrade
/// confirmations, the modal window's close …), chosen in the scene.
class MenuOperationButton final : public MenuButtonBase {
public:
    std::string operation;  ///< Operation name (scene)
    const engine::FieldTable& Fields() const override;

protected:
    void Click(MenuManager& m) override;
};

/// A binding button of the settings page: a click waits for the next key (or pad button).
class BindButton final : public MenuButtonBase {
public:
    int action = 0;    ///< BindAction value (scene)
    bool pad = false;  ///< The pad binding instead of the key (scene)
    const engine::FieldTable& Fields() const override;

protected:
    void Click(MenuManager& m) override;
};

}  // namespace game
