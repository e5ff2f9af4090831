/*
 * Forwards the menu's calls to the singletons and engine functions that do the work. The two
 * file-level variables are the only state kept here, and only the link functions touch them.
 */
#include "game/menu/MenuBridge.h"

#include "engine/net/Network.h"
#include "engine/net/OpenURL.h"
#include "engine/ui/Text.h"
#include "game/ads/SendMsgAndroidUtil.h"
#include "game/ads/TipMessage.h"

namespace game {
namespace {
std::string g_lastURL;
bool g_linksEnabled = true;
}  // namespace

void MenuBridge::ClickSelectBtn(const std::string& btnName) { SendMsgAndroidUtil::Instance()->ClickSelectBtn(btnName); }

void MenuBridge::ClickWatchAdBtn(const std::string& adType, std::function<void()> act) {
    SendMsgAndroidUtil::Instance()->ClickWatchAdBtn(adType, std::move(act));
}

void MenuBridge::LoadScene(const std::string& sceneName) { SendMsgAndroidUtil::Instance()->LoadScene(sceneName); }

void MenuBridge::Tip(const std::string& text, float seconds) { TipMessage::Intance()->Tip(text, seconds); }

bool MenuBridge::NetworkReachable() { return engine::Network::IsReachable(); }

void MenuBridge::OpenURL(const std::string& url) {
    // The link is recorded before the check, so lastURL shows it even when links are switched off
    // and nothing is opened.
    g_lastURL = url;
    if (g_linksEnabled) engine::OpenURL(url);
}

const std::string& MenuBridge::lastURL() { return g_lastURL; }
void MenuBridge::SetLinksEnabled(bool enabled) { g_linksEnabled = enabled; }

}  // namespace game
