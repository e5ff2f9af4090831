#pragma once
// The menu's one way out to the publisher's bridge (event reports, rewarded videos, the tip
// overlay), to network reachability and to store links. Everything the menu sends goes through
// these calls, so moving to the process-wide bridge is a change in MenuBridge.cpp alone.
//
// Until then this is a stand-in with the bridge's calls: messages are logged (debug) and kept
// for tests, a rewarded-video request is answered with the reward on the next Pump() (the
// desktop has no video to watch), and the tip is logged.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace game {

class MenuBridge {
 public:
  /// "Click" + btnName.
  static void ClickSelectBtn(const std::string& btnName);
  /// Registers `act` under "Reward" + adType (replacing an earlier one) and sends that key. An
  /// empty ad type logs "广告类型为空!" and does nothing.
  static void ClickWatchAdBtn(const std::string& adType, std::function<void()> act);
  /// "Load" + sceneName.
  static void LoadScene(const std::string& sceneName);
  /// A short notice over the screen for `seconds` of game time.
  static void Tip(const std::string& text, float seconds);
  /// Any reachability other than none.
  static bool NetworkReachable();
  /// Opens a store or web link with the platform (never through a shell).
  static void OpenURL(const std::string& url);

  /// Runs the rewards the stand-in service has earned since the last call (main thread,
  /// between frames: the menu calls it at the start of its update).
  static void Pump();

  // --- for tests and scripted runs ---
  /// Every message sent, oldest first.
  static const std::vector<std::string>& messages();
  static void ClearMessages();
  /// Forces the reachability (nullopt: ask the platform again).
  static void SetReachable(std::optional<bool> reachable);
  /// Whether the stand-in answers a video request with its reward (default true).
  static void SetAutoReward(bool on);
  /// The service's reward report for `key` ("RewardGetCoins"): runs its callback if registered.
  static bool DeliverReward(const std::string& key);
  /// The last tip shown ("" if none).
  static const std::string& lastTip();
  static const std::string& lastURL();
  /// Forgets callbacks, messages and overrides.
  static void ResetForTests();
};

}  // namespace game
