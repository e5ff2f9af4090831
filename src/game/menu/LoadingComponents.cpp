/*
 * Shows and hides the loading pictures and keeps their objects alive across scene loads. The
 * static show and hide act on the registered instance, so they do nothing until an Awake has set
 * one.
 */
#include "game/menu/LoadingComponents.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/menu/MenuBridge.h"

namespace game {

void LoadingScreen::Awake() {
    if (instance && instance.get() != this) {
        // Still refers to the first instance, because this duplicate never registers itself. A
        // picture left showing during a scene change therefore disappears when the new scene
        // brings its own copy.
        hide();
        engine::Destroy(&gameObject());
        return;
    }
    instance = this;
    // A screen overlay picture over everything, hidden until shown.
    engine::GameObject* overlay = engine::GameObject::Create("LoadingScreenOverlay", &transform());
    auto* canvas = overlay->AddComponent<engine::Canvas>();
    canvas->sortingOrder = 1000;
    engine::GameObject* picture = engine::GameObject::Create("Picture", &overlay->transform());
    engine::RectData& r = picture->transform().rect();
    // Anchors at opposite corners with no extra size stretch the picture over the whole overlay.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    picture->AddComponent<engine::Image>()->sprite = texture;
    overlay->SetActive(false);
    m_overlay = overlay;
    engine::DontDestroyOnLoad(&gameObject());
}

void LoadingScreen::show() {
    if (instance && instance->m_overlay) instance->m_overlay->SetActive(true);
}

void LoadingScreen::hide() {
    if (instance && instance->m_overlay) instance->m_overlay->SetActive(false);
}

void LoadingScreen2::Awake() {
    loadingScreenImage = engine::GameObject::Find("ImageLS");
    if (instance && instance.get() != this) {
        hide();
        engine::Destroy(&gameObject());
        return;
    }
    instance = this;
    if (loadingScreenImage) loadingScreenImage->SetActive(false);
    engine::DontDestroyOnLoad(&gameObject());
}

void LoadingScreen2::show() {
    if (instance && instance->loadingScreenImage) instance->loadingScreenImage->SetActive(true);
}

void LoadingScreen2::hide() {
    if (instance && instance->loadingScreenImage) instance->loadingScreenImage->SetActive(false);
}

void LoadingIcon::Awake() {
    instance = this;
    engine::DontDestroyOnLoad(&gameObject());
}

void LoadingIcon::Update() {
    if (!loadingIcon) return;
    engine::Transform& t = loadingIcon->transform();
    engine::Vector3 e = t.localEulerAngles();
    // A full turn takes 36 frames, so the speed follows the frame rate.
    e.z -= 10.0f;  // per frame
    t.SetLocalEulerAngles(e);
}

void LoadScene::Awake() { MenuBridge::LoadScene(sceneName); }

}  // namespace game
