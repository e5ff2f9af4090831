/*
 * Shows a promotion picture before a retry and keeps a count of such screens in PlayerPrefs. Start
 * uses the stored count to choose one address and fetches its picture in a coroutine, which leaves
 * the result in picture_. OpenAdvertise raises the count once per component, then either pauses
 * the game and shows the screen or goes straight to the retry. CloseAdvertise ends the pause and
 * sends the same retry message, so both routes finish in SendRetry.
 */
#include "game/ads/AdvertiseSystem.h"

#include "game/ads/PromotionServer.h"

#include "engine/core/Debug.h"
#include "engine/core/FieldTable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/OpenURL.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Image.h"

namespace game {

void AdvertiseSystem::Start() {
    AdCounter = engine::PlayerPrefs::GetInt(kCounterKey);
    if (!PromotionServer::Reachable()) return;
    const std::string* urls[] = {&url1, &url2, &url3, &url4, &url5};
    // The count before this screen is the index: 0 loads url1 and 4 loads url5. From 5 on nothing
    // is fetched, picture_ stays null and OpenAdvertise only retries.
    if (AdCounter >= 0 && AdCounter < 5) StartCoroutine(LoadAdvertise(*urls[AdCounter]));
}

// The address is taken by value because the coroutine still uses it after co_await, when a
// caller's string might be gone.
engine::Coroutine AdvertiseSystem::LoadAdvertise(std::string url) {
    if (engine::GameObject* gui = AdvertiseGUI.get()) gui->SetActive(false);
    auto link = PromotionServer::Url(url);
    if (!link) {
        engine::Debug::LogWarning("Promotion: '{}' is not a path on the promotion server", url);
        co_return;
    }
    fetched_ = url;
    loading_ = true;
    auto request = engine::WebRequest::Get(*link, PromotionServer::PictureLimits());
    co_await request;
    loading_ = false;
    auto texture = PromotionServer::DecodePicture(*request, "Promotion picture");
    if (!texture) co_return;  // nothing to show: the retry goes straight on
    // The picture goes to two independent places, the first material of this object's mesh and the
    // Image of the screen. Either may be absent; picture_ is set regardless.
    if (auto* renderer = GetComponent<engine::MeshRenderer>(); renderer && !renderer->materials().empty())
        if (const auto& m = renderer->materials().front()) m->mainTexture = texture;
    picture_ = PromotionServer::PromotionSprite(texture);
    engine::GameObject* shows = AdvertiseImage ? AdvertiseImage.get() : AdvertiseGUI.get();
    if (shows)
        if (auto* image = shows->GetComponent<engine::Image>()) image->sprite = picture_;
    engine::Debug::Log("Promotion picture {} ready", url);
}

void AdvertiseSystem::OpenAdvertise() {
    // sw limits counting to one per component, so opening again does not use up another screen. A
    // stored 4 becomes 5 and may still show; a stored 5 becomes 6 and fails the test below.
    // Without a reachable server nothing is counted.
    if (!sw && PromotionServer::Reachable()) {
        AdCounter = engine::PlayerPrefs::GetInt(kCounterKey) + 1;
        engine::PlayerPrefs::SetInt(kCounterKey, AdCounter);
        sw = true;
    }
    // A counted screen whose picture never arrived shows nothing: straight to the retry.
    if (AdCounter > 5 || !sw || !picture_ || !AdvertiseGUI) {
        SendRetry();
        return;
    }
    // Time stands still until CloseAdvertise sets the scale back to 1; the retry is not sent
    // before then.
    engine::Time::SetTimeScale(0.0f);
    engine::Debug::Log("{}", AdCounter);
    AdvertiseGUI->SetActive(true);
}

void AdvertiseSystem::CloseAdvertise() {
    if (engine::GameObject* gui = AdvertiseGUI.get()) gui->SetActive(false);
    engine::Time::SetTimeScale(1.0f);
    SendRetry();
}

void AdvertiseSystem::OpenGamePage() { engine::OpenURL(kGamePage); }

void AdvertiseSystem::SendRetry() {
    if (engine::GameObject* gm = GameManagerObject.get())
        gm->SendMessage("RetryButton");
    else
        engine::Debug::LogError("AdvertiseSystem: no GameManagerObject to send RetryButton to");
}

const engine::OperationTable& AdvertiseSystem::Operations() const {
    static const auto table = engine::OperationTable::Of<AdvertiseSystem>({
        {"OpenAdvertise", &AdvertiseSystem::OpenAdvertise},
        {"CloseAdvertise", &AdvertiseSystem::CloseAdvertise},
        {"OpenGamePage", &AdvertiseSystem::OpenGamePage},
        {"RenderSelect", &AdvertiseSystem::RenderSelect},
    });
    return table;
}

const engine::FieldTable& AdvertiseSystem::Fields() const {
    static const auto table = engine::FieldTable::Of<AdvertiseSystem>(
        {
            {"url1", &AdvertiseSystem::url1},
            {"url2", &AdvertiseSystem::url2},
            {"url3", &AdvertiseSystem::url3},
            {"url4", &AdvertiseSystem::url4},
            {"url5", &AdvertiseSystem::url5},
            {"AdvertiseGUI", &AdvertiseSystem::AdvertiseGUI},
            {"GameManagerObject", &AdvertiseSystem::GameManagerObject},
            {"AdvertiseImage", &AdvertiseSystem::AdvertiseImage},
            {"AdCounter", &AdvertiseSystem::AdCounter},
            {"sw", &AdvertiseSystem::sw},
        },
        &Component::Fields());
    return table;
}

}  // namespace game
