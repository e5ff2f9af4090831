#pragma once
// The menu's one way out to the publisher's bridge (event reports, rewarded videos, the notice
// overlay), to network reachability and to store links: every call of the menu goes through
// these, so the menu's code names none of them directly.

#include <functional>
#include <string>

namespace game {

class MenuBridge {
public:
    /// "Click" + btnName to the publisher's service.
    static void ClickSelectBtn(const std::string& btnName);
    /// Asks for a rewarded video of `adType`; `act` runs when the reward comes back (main thread,
    /// between frames; the menu may be gone by then).
    static void ClickWatchAdBtn(const std::string& adType, std::function<void()> act);
    /// "Load" + sceneName.
    static void LoadScene(const std::string& sceneName);
    /// A short notice over the screen for `seconds` of game time.
    static void Tip(const std::string& text, float seconds);
    /// Any reachability other than none.
    static bool NetworkReachable();
    /// Opens a store or web link with the platform (never through a shell).
    static void OpenURL(const std::string& url);

    /// The last link asked for (tests), and whether links are really opened (tests turn it off).
    static const std::string& lastURL();
    static void SetLinksEnabled(bool enabled);
};

}  // namespace game
