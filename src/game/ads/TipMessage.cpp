#include "game/ads/TipMessage.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace game {

engine::Ref<TipMessage> TipMessage::intance;

TipMessage* TipMessage::Intance() {
    if (TipMessage* t = intance.get()) return t;
    engine::GameObject* go = engine::GameObject::Create("TipMessage");
    engine::DontDestroyOnLoad(go);
    intance = go->AddComponent<TipMessage>();
    return intance.get();
}

void TipMessage::Init() {
    if (canvas) return;
    int width = engine::Input::screenWidth(), height = engine::Input::screenHeight();
    if (width <= 0 || height <= 0) {  // no screen yet (headless): the reference size
        width = 1920;
        height = 1080;
    }
    engine::GameObject* canvasGo = engine::GameObject::Create("TipCanvas");
    engine::DontDestroyOnLoad(canvasGo);
    auto* c = canvasGo->AddComponent<engine::Canvas>();
    c->referenceResolution = engine::Vector2(static_cast<float>(width), static_cast<float>(height));
    c->sortingOrder = 31000;  // over every scene's canvases
    canvas = canvasGo;

    engine::GameObject* tipGo = engine::GameObject::Create("tip", &canvasGo->transform());
    engine::RectData& r = tipGo->transform().rect();
    r.anchorMin = r.anchorMax = r.pivot = engine::Vector2(0.5f, 0.5f);
    r.anchoredPosition = engine::Vector2(0.0f, std::floor(static_cast<float>(height) / 5.0f));
    r.sizeDelta = engine::Vector2(static_cast<float>(width), 120.0f);
    auto* t = tipGo->AddComponent<engine::Text>();
    t->fontSize = 80;
    t->resizeTextForBestFit = true;
    t->resizeTextMaxSize = 80;
    t->color = engine::Color(0.0f, 1.0f, 0.0f, 1.0f);
    t->alignment = engine::TextAnchor::MiddleCenter;
    t->horizontalWrap = false;
    t->raycastTarget = false;
    auto* shadow = tipGo->GetComponent<engine::Shadow>();
    if (!shadow) shadow = tipGo->AddComponent<engine::Shadow>();
    shadow->effectColor = engine::Color(0.0f, 1.0f, 1.0f, 1.0f);
    shadow->effectDistance = engine::Vector2(3.0f, -3.0f);
    tip = t;
    tipGo->SetActive(false);
}

bool TipMessage::isShowing() const {
    engine::Text* t = tip.get();
    return t && t->gameObject().activeSelf();
}

void TipMessage::Tip(const std::string& tipMessage, float hideCD) {
    engine::Text* t = tip.get();
    if (!t || isShowing()) return;
    t->text = tipMessage;
    t->gameObject().SetActive(true);
    if (co.running()) StopCoroutine(co);
    co = StartCoroutine(Hide(hideCD));
}

engine::Coroutine TipMessage::Hide(float hideCD) {
    co_await engine::WaitForSeconds{hideCD};
    if (engine::Text* t = tip.get()) t->gameObject().SetActive(false);
}

void TipMessage::OnDestroy() {
    if (engine::GameObject* c = canvas.get()) engine::Destroy(c);
}

}  // namespace game
