// MenuManager: the level pages and the level scroll (open and locked levels, stars, the panel
// brought to the last open level), the level press with its fuel and condition gate, and the
// loading of the level scene "Game".
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/menu/MenuBridge.h"
#include "game/menu/MenuManager.h"
#include "game/menu/MenuUi.h"
#include "game/progress/ProgressKeys.h"

#include <cmath>
#include <cstdio>

namespace game {

using engine::PlayerPrefs;
using namespace menu_ui;

namespace {

bool IsOpen(int n) { return PlayerPrefs::GetInt(ProgressKeys::Level(n)) == 1; }

// "%" followed by a progress of 0 … 1 times 100 in its shortest form ("%0", "%90", "%12.5").
std::string ProgressLabel(float progress) {
    const float pct = progress * 100.0f;
    char buf[32];
    if (pct == std::floor(pct))
        std::snprintf(buf, sizeof buf, "%%%d", static_cast<int>(pct));
    else
        std::snprintf(buf, sizeof buf, "%%%g", static_cast<double>(pct));
    return buf;
}

}  // namespace

void MenuManager::UpdateLevels() {
    const engine::Color numberBlue(0.0f, 149.0f / 255.0f, 1.0f, 1.0f);
    // Walk order: 51 … 60, then 1 … 50; the level at place k has the panel position p(k).
    for (int k = 0; k < 60; ++k) {
        const int n = k < 10 ? 51 + k : k - 9;
        const bool second = n > 50;
        const engine::Ref<engine::GameObject>& lock = second ? tLock[n - 51] : LevelLock[n - 1];
        const engine::Ref<engine::GameObject>& mark = second ? tT[n - 51] : t[n - 1];
        const engine::Ref<engine::GameObject>& back = second ? bGT[n - 51] : bG[n - 1];
        const bool open = IsOpen(n);
        if (open || n == 51) {
            // Level 51 always shows as open; only a saved unlock moves the panel to it.
            Show(lock, false);
            Show(mark, true);
            LastLevelObject = back;
            if (open) {
                if (LevelPanel) {
                    const engine::Vector3 p = LevelPanel->localPosition();
                    LevelPanelVector = engine::Vector3(PanelPosition(k), p.y, p.z);
                    LevelPanel->SetLocalPosition(LevelPanelVector);
                }
                lastLevel = n;
            }
        } else {
            Show(lock, true);
            Show(mark, false);
        }
        if (n >= 4 && n <= 50) {
            SetColor(level[n - 1], open ? engine::Color(1, 1, 1, 1) : grayColor);
            SetColor(levelText[n - 1], open ? numberBlue : grayColor);
            // The page's button of a level not yet open also shows a padlock (when the scene has one).
            if (level[n - 1])
                if (engine::Transform* padlock = level[n - 1]->transform().Find("Lock"))
                    padlock->gameObject().SetActive(!open);
        }
    }
    if (LastLevelObject)
        if (auto* img = LastLevelObject->GetComponent<engine::Image>()) img->color = engine::Color(1, 0, 0, 1);
}

void MenuManager::UpdateStars() {
    static const char* const pictures[4] = {"Hud/nostar", "Hud/1star", "Hud/2star", "Hud/3star"};
    for (int n = 1; n <= 60; ++n) {
        const int s = PlayerPrefs::GetInt(ProgressKeys::Star(n));
        if (s < 0 || s > 3 || !levelStar[n - 1]) continue;
        if (auto sprite = engine::Resources::Load<engine::Sprite>(pictures[s])) levelStar[n - 1]->sprite = sprite;
    }
}

void MenuManager::SelectLevel(int levelID) {
    MenuBridge::ClickSelectBtn("StartGame");
    if (MenuBridge::NetworkReachable() || PlayerPrefs::GetInt(ProgressKeys::Coin) >= 200) {
        if (!CheckIfCanOpen()) {
            PlayNegative();
            OpenModalWindow();
            return;
        }
        PlayClick();
        if (!IsOpen(levelID)) {
            PlayNegative();
            return;
        }
    } else {
        // Offline with few coins: no video could pay for fuel, so the gate is not applied.
        PlayClick();
        if (!IsOpen(levelID)) return;
    }
    PlayerPrefs::SetInt(ProgressKeys::LevelToOpen, levelID);
    Invoke("OpenGame", 1.0f);
}

bool MenuManager::CheckIfCanOpen() {
    if (PlayerPrefs::GetInt(ProgressKeys::Oil) <= 5) {
        upgradeType = "oil";
        return false;
    }
    const int c = PlayerPrefs::GetInt(ProgressKeys::ChosenCar);
    if (!ProgressKeys::IsCar(c)) return false;
    if (PlayerPrefs::GetInt(ProgressKeys::Car(c, ProgressKeys::CarField::Duration)) > 5) return true;
    upgradeType = "repair";
    return false;
}

void MenuManager::OpenGame() {
    const int a = engine::Random::Range(0, 3);
    if (language == "en") {
        MenuBridge::ClickSelectBtn("TipPanel");
        Show(LoadingScreen[a], true);
        Show(LoadingScreenTR[a], false);
    }
    m_leaving = true;
    engine::SceneManager::LoadScene("Game");
}

void MenuManager::AsyncLevelLoading() {
    m_leaving = true;
    auto op = engine::SceneManager::LoadSceneAsync("Game");
    SetText(progressText, ProgressLabel(op->progress()));
    // The engine carries the load out; the scene changes once it is done.
}

}  // namespace game
