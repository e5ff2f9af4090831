#pragma once
// The in-level button components: each finds its own Button and the level's GameManager (tag
// "GameManager") at set-up and, at start, registers a click handler that calls one operation of
// the manager. Place one on each button of the level's panels.

#include "engine/core/Component.h"

namespace engine {
class Button;
}

namespace game {

class GameManager;

class LevelPanelButton : public engine::Component {
public:
    engine::Button* _button = nullptr;  ///< The button on the same object
    GameManager* manager = nullptr;     ///< The level's controller

    void Awake() override;
    void Start() override;

protected:
    virtual void Click(GameManager& m) = 0;
};

class PauseButton final : public LevelPanelButton {
    void Click(GameManager& m) override;
};
class ResumeButton final : public LevelPanelButton {
    void Click(GameManager& m) override;
};
class RetryButton final : public LevelPanelButton {
    void Click(GameManager& m) override;
};
class NextLevelButton final : public LevelPanelButton {
    void Click(GameManager& m) override;
};
class MainMenuButton final : public LevelPanelButton {
    void Click(GameManager& m) override;
};
class CameraButton final : public LevelPanelButton {
    void Click(GameManager& m) override;
};
class SendToProfile final : public LevelPanelButton {
    void Click(GameManager& m) override;
};

}  // namespace game
