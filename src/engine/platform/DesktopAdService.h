#pragma once
// The desktop's publisher service, behind the Java class name "com.android.boot.faker.
// AndroidHelper". Its one method "invoke" takes every message of the game: each is written to the
// log ("Bridge: <message>") and, when an event file is set, as one JSON line to it (the file is
// capped in size: a full file becomes <name>.1, replacing the older one, and a new one starts).
//
// A message "Reward…" asks for a rewarded video: a short overlay with a countdown and a skip
// button shows over the current scene; when the countdown ends the service calls
// GetAndroidMsg(<the same message>) on the scene object "Util", as the real service does after a
// completed video. What happens is the reward decision (the scripted play's `reward …`):
//   Complete  the countdown runs out, then the reward is reported (the default);
//   Skip      the player skips the video: it closes, no reward;
//   Fail      no video can be shown: a warning, no overlay, no reward.
// A request while a video shows is ignored (warning). The player's skip button acts as Skip.

#include "engine/platform/JavaBridge.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

enum class RewardDecision { Complete, Skip, Fail };

class DesktopAdService final : public JavaObject {
public:
    static constexpr const char* kClassName = "com.android.boot.faker.AndroidHelper";
    static constexpr const char* kMethod = "invoke";
    /// The receiver the service reports rewards to, and its methods.
    static constexpr const char* kReceiverObject = "Util";
    static constexpr const char* kRewardMethod = "GetAndroidMsg";
    static constexpr const char* kCustomRewardMethod = "CustomReward";
    static constexpr float kDefaultCountdown = 5.0f;                  ///< Length of the "video" (real s)
    static constexpr std::uintmax_t kDefaultEventFileCap = 1u << 20;  ///< Bytes of one event file

    bool Call(std::string_view method, const std::string& argument) override;

    static void SetRewardDecision(RewardDecision decision);
    static RewardDecision rewardDecision();
    /// Real seconds the video lasts, 0.1 … 120 (clamped).
    static void SetCountdownSeconds(float seconds);
    static float countdownSeconds();
    /// Where the JSON lines go (empty: nowhere), and the size at which the file rotates.
    static void SetEventFile(std::filesystem::path file, std::uintmax_t capBytes = kDefaultEventFileCap);
    static const std::filesystem::path& eventFile();
    /// True while a rewarded video shows.
    static bool isShowingVideo();
    /// The skip button of the showing video (scripts and tests press it here too).
    static void SkipVideo();
    /// Writes one event line {"time","kind","message"[, "outcome"]} (kind "message" or "reward").
    static void WriteEvent(const std::string& kind, const std::string& message, const std::string& outcome = {});
    /// Default decision and countdown, no event file (tests).
    static void Reset();
};

}  // namespace engine
