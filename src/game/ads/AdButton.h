#pragma once
// A button showing the localised promotion picture ("ad" + language code, "adEN") that opens the
// store's web page of the maker's car-parking title.

#include "engine/core/Component.h"

#include <string>

namespace game {

class AdButton final : public engine::Component {
public:
    /// The title's page on the store's web host.
    static constexpr const char* kStorePage = "https://apps.apple.com/us/app/Dovrane/id1459483207?l=tr&ls=1&mt=8";

    /// The language code the picture's name is made from ("en" → "adEN").
    static std::string language;

    void OnEnable() override;
    void ButtonFunc();

    const engine::OperationTable& Operations() const override;
};

/// A placeholder of a banner and interstitial network: one instance for the process, every call a
/// no-op.
class Admob final : public engine::Component {
public:
    /// The instance, found in the loaded scenes when none is set yet (and then kept across loads).
    static Admob* instance();
    void Awake() override;
    void ShowBanner() {}
    void HideBanner() {}
    void ShowInterstitial() {}
    const engine::OperationTable& Operations() const override;
};

/// A second placeholder whose operations do nothing.
class Admobtest final : public engine::Component {
public:
    void showInter() {}
    void ShowBanner() {}
    const engine::OperationTable& Operations() const override;
};

}  // namespace game
