/*
 * Builds a scene in code with a camera, a canvas with a coin panel, and a driver component that
 * exercises the ads overlays. On start the driver shows a notice, may schedule a video request,
 * and writes the first coin text. The reward callback goes through SendMsgAndroidUtil, adds 500
 * coins and refreshes the same label. Build hands the label to the driver, which is the only link
 * between the two.
 */
#include "game/ads/AdsPreview.h"

#include "game/ads/SendMsgAndroidUtil.h"
#include "game/ads/TipMessage.h"

#include "engine/core/CommandLine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"

#include <fmt/format.h>

namespace game {
namespace {

class AdsPreviewDriver final : public engine::Component {
public:
    engine::Ref<engine::Text> coinsLabel;
    int coins = 0;

    void Start() override {
        TipMessage::Intance()->Tip("请先购买该车辆!", 30.0f);
        // The scenario "tip" skips the request, so the notice stays alone on screen. The string is
        // the same name that Operations() lists.
        if (engine::CommandLine::scenario() != "tip") Invoke("AskForVideo", 0.5f);
        Refresh();
    }
    void AskForVideo() {
        // The callback is kept in a static map that can outlive this scene, so it holds a Ref and
        // checks it; a captured raw pointer could dangle.
        engine::Ref<AdsPreviewDriver> self(this);
        SendMsgAndroidUtil::Instance()->ClickWatchAdBtn("GetCoins", [self] {
            if (AdsPreviewDriver* d = self.get()) {
                d->coins += 500;
                d->Refresh();
            }
        });
    }
    void Refresh() {
        // With no label, coins still count and only the text update is skipped.
        if (engine::Text* t = coinsLabel.get()) t->text = fmt::format("金币 {}", coins);
    }
    const engine::OperationTable& Operations() const override {
        static const auto t =
            engine::OperationTable::Of<AdsPreviewDriver>({{"AskForVideo", &AdsPreviewDriver::AskForVideo}});
        return t;
    }
};

void Build() {
    auto* cam = engine::GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<engine::Camera>()->backgroundColor = engine::Color(0.36f, 0.55f, 0.74f, 1.0f);

    auto* canvasGo = engine::GameObject::Create("Canvas");
    canvasGo->AddComponent<engine::Canvas>();
    auto* panel = engine::GameObject::Create("Panel", &canvasGo->transform());
    auto& r = panel->transform().rect();
    // Anchor and pivot both sit at the top left, so (40, -40) puts the panel's top left corner 40
    // units in and 40 down.
    r.anchorMin = r.anchorMax = engine::Vector2(0.0f, 1.0f);
    r.pivot = engine::Vector2(0.0f, 1.0f);
    r.anchoredPosition = engine::Vector2(40.0f, -40.0f);
    r.sizeDelta = engine::Vector2(420.0f, 130.0f);
    panel->AddComponent<engine::Image>()->color = engine::Color(0.1f, 0.11f, 0.14f, 0.85f);
    panel->AddComponent<engine::Outline>()->effectColor = engine::Color(1, 1, 1, 0.4f);
    auto* label = engine::GameObject::Create("Coins", &panel->transform());
    auto& lr = label->transform().rect();
    lr.anchorMin = engine::Vector2(0, 0);
    lr.anchorMax = engine::Vector2(1, 1);
    auto* text = label->AddComponent<engine::Text>();
    text->fontSize = 64;
    text->color = engine::Color(1.0f, 0.8f, 0.25f, 1.0f);
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->raycastTarget = false;

    auto* driver = engine::GameObject::Create("AdsPreview")->AddComponent<AdsPreviewDriver>();
    driver->coinsLabel = text;
}

}  // namespace

void RegisterAdsScenes() { engine::SceneManager::RegisterScene("AdsPreview", Build); }

}  // namespace game
