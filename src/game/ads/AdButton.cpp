/*
 * Sets a button's picture by language each time the button is enabled, and opens the store page on
 * request. It also keeps one placeholder ad component alive across scene loads: the lookup and
 * Awake share one reference, and whichever runs first fills it.
 */
#include "game/ads/AdButton.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/net/OpenURL.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cctype>

namespace game {

std::string AdButton::language = "en";

void AdButton::OnEnable() {
    std::string code = language;
    // Works on a copy, so the shared language keeps its case. The unsigned char parameter matters
    // because toupper is undefined for negative values.
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    auto sprite = engine::Resources::Load<engine::Sprite>("ad" + code);
    // The image keeps the sprite it had.
    if (!sprite) return;  // Resources logged what is missing
    if (auto* image = GetComponent<engine::Image>()) image->sprite = sprite;
}

void AdButton::ButtonFunc() { engine::OpenURL(kStorePage); }

const engine::OperationTable& AdButton::Operations() const {
    static const auto table = engine::OperationTable::Of<AdButton>({{"ButtonFunc", &AdButton::ButtonFunc}});
    return table;
}

namespace {
engine::Ref<Admob>& AdmobInstance() {
    static engine::Ref<Admob> instance;
    return instance;
}
}  // namespace

Admob* Admob::instance() {
    if (Admob* a = AdmobInstance().get()) return a;
    // May run before the found component's Awake, which then meets itself as the instance and
    // stays.
    if (Admob* found = engine::FindObjectOfType<Admob>()) {
        AdmobInstance() = found;
        engine::DontDestroyOnLoad(&found->gameObject());
        return found;
    }
    return nullptr;
}

void Admob::Awake() {
    if (Admob* existing = AdmobInstance().get(); existing && existing != this) {
        // A later duplicate takes its whole game object with it, not just this component.
        engine::Destroy(&gameObject());
        return;
    }
    AdmobInstance() = this;
    engine::DontDestroyOnLoad(&gameObject());
}

const engine::OperationTable& Admob::Operations() const {
    static const auto table = engine::OperationTable::Of<Admob>({
        {"ShowBanner", &Admob::ShowBanner},
        {"HideBanner", &Admob::HideBanner},
        {"ShowInterstitial", &Admob::ShowInterstitial},
    });
    return table;
}

const engine::OperationTable& Admobtest::Operations() const {
    static const auto table = engine::OperationTable::Of<Admobtest>({
        {"showInter", &Admobtest::showInter},
        {"ShowBanner", &Admobtest::ShowBanner},
    });
    return table;
}

}  // namespace game
