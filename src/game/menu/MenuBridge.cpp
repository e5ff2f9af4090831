#include "game/menu/MenuBridge.h"

#include "engine/core/Debug.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace game {
namespace {

struct BridgeState {
  std::vector<std::string> messages;
  std::map<std::string, std::function<void()>> actDict;
  std::vector<std::string> earned;
  std::optional<bool> reachable;
  bool autoReward = true;
  std::string lastTip;
  std::string lastURL;
};

BridgeState& State() {
  static BridgeState s;
  return s;
}

void Send(const std::string& msg) {
  State().messages.push_back(msg);
  engine::Debug::Log("bridge: " + msg);
}

// A desktop counts as online when it has a default route (an IPv4 route to 0.0.0.0/0).
bool HasDefaultRoute() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // header
  while (std::getline(routes, line)) {
    std::istringstream f(line);
    std::string iface, dest;
    if (f >> iface >> dest && dest == "00000000") return true;
  }
  return false;
}

}  // namespace

void MenuBridge::ClickSelectBtn(const std::string& btnName) { Send("Click" + btnName); }

void MenuBridge::ClickWatchAdBtn(const std::string& adType, std::function<void()> act) {
  if (adType.empty()) {
    engine::Debug::LogError("广告类型为空!");
    return;
  }
  const std::string key = "Reward" + adType;
  State().actDict[key] = std::move(act);
  Send(key);
  if (State().autoReward) State().earned.push_back(key);
}

void MenuBridge::LoadScene(const std::string& sceneName) { Send("Load" + sceneName); }

void MenuBridge::Tip(const std::string& text, float seconds) {
  State().lastTip = text;
  engine::Debug::Log("tip (" + std::to_string(seconds) + " s): " + text);
}

bool MenuBridge::NetworkReachable() {
  if (State().reachable) return *State().reachable;
  if (const char* env = std::getenv("RIDGEBACK_NETWORK")) {
    const std::string v = env;
    if (v == "none") return false;
    if (v == "reachable") return true;
  }
  return HasDefaultRoute();
}

void MenuBridge::OpenURL(const std::string& url) {
  State().lastURL = url;
  engine::Debug::Log("open link: " + url);
}

void MenuBridge::Pump() {
  std::vector<std::string> due;
  due.swap(State().earned);
  for (const std::string& key : due) DeliverReward(key);
}

const std::vector<std::string>& MenuBridge::messages() { return State().messages; }
void MenuBridge::ClearMessages() { State().messages.clear(); }
void MenuBridge::SetReachable(std::optional<bool> reachable) { State().reachable = reachable; }
void MenuBridge::SetAutoReward(bool on) { State().autoReward = on; }

bool MenuBridge::DeliverReward(const std::string& key) {
  auto it = State().actDict.find(key);
  if (it == State().actDict.end()) {
    engine::Debug::LogError("参数异常或未注册Action:" + key);
    return false;
  }
  if (!it->second) {
    engine::Debug::LogError("事件为空:" + key);
    return false;
  }
  auto act = it->second;  // the callback may register a new one
  act();
  engine::Debug::Log("<color=yellow>分发广告奖励!</color> " + key);
  return true;
}

const std::string& MenuBridge::lastTip() { return State().lastTip; }
const std::string& MenuBridge::lastURL() { return State().lastURL; }

void MenuBridge::ResetForTests() { State() = BridgeState{}; }

}  // namespace game
