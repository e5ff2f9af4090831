/*
 * Binds each panel button's click to one GameManager operation: the base class looks up both ends
 * in Awake and adds the listener in Start, and each subclass's Click picks the operation.
 */
#include "game/level/LevelButtons.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/level/GameManager.h"

namespace game {

void LevelPanelButton::Awake() {
    _button = GetComponent<engine::Button>();
    manager = GameManager::Find();
}

void LevelPanelButton::Start() {
    if (!_button) return;
    // The manager is tested at click time, so without one a click does nothing.
    _button->onClick.AddListener([this] {
        if (manager) Click(*manager);
    });
}

void PauseButton::Click(GameManager& m) { m.PauseButton(); }
void ResumeButton::Click(GameManager& m) { m.ResumeButton(); }
void RetryButton::Click(GameManager& m) { m.RetryButton(); }
void NextLevelButton::Click(GameManager& m) { m.NextLevelButton(); }
void MainMenuButton::Click(GameManager& m) { m.MainMenuButton(); }
void CameraButton::Click(GameManager& m) { m.CameraButton(); }
void SendToProfile::Click(GameManager& m) { m.SendToProfileButton(); }

}  // namespace game
