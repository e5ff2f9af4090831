/*
 * Turns each message of the game into a log line, an optional JSON line and, for a reward request,
 * an on-screen countdown. Call records the message first, then StartRewardedVideo builds a single
 * overlay whose Update counts down until Finish records the outcome. Only a completed countdown
 * sends the message back into the scene. Settings sit in one process-wide state that the overlay
 * reads while it runs, and Showing refers to the current overlay. The overlay needs its key and
 * remaining time before Build is called.
 */
#include "engine/platform/DesktopAdService.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

namespace engine {
namespace {

struct ServiceState {
    RewardDecision decision = RewardDecision::Complete;
    // Read twice: copied into an overlay at its start, and read by Refresh as the full length of
    // the bar.
    float countdown = DesktopAdService::kDefaultCountdown;
    std::filesystem::path eventFile;
    std::uintmax_t cap = DesktopAdService::kDefaultEventFileCap;
    // Limits a failing event file to one warning; SetEventFile arms it again.
    bool warnedWrite = false;
};

// Built at the first call, so static objects elsewhere can use the service during start-up.
ServiceState& S() {
    static ServiceState s;
    return s;
}

std::string UtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    // The part of the second that strftime cannot print. An epoch count of 1700000000045 ms leaves
    // 45, written as ".045Z".
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return fmt::format("{}.{:03}Z", buf, ms);
}

// Callers pass anchors 0..1 with zero size to fill the parent, and equal anchors with a real size
// for a fixed box.
GameObject* Element(const char* name, Transform& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos,
                    Vector2 size) {
    GameObject* go = GameObject::Create(name, &parent);
    RectData& r = go->transform().rect();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = Vector2(0.5f, 0.5f);
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return go;
}

// Labels take no pointer hits, so the text on the skip button does not cover the button below it.
// The component is returned because the countdown text is rewritten later.
Text* AddLabel(GameObject* go, const std::string& s, int size, Color c) {
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->alignment = TextAnchor::MiddleCenter;
    t->horizontalWrap = false;
    t->raycastTarget = false;
    return t;
}

// The "video": a dark screen over the scene with a moving picture, the seconds left and a skip
// button. It counts in real time, so a paused game does not hold it.
class RewardedVideoOverlay final : public Component {
public:
    // The whole request message; it goes back unchanged as the argument of the reward call.
    std::string key;
    // Real seconds left.
    float remaining = 0.0f;
    // Only a request: the overlay closes in its next Update, not inside the button's click.
    bool skipAsked = false;
    Text* countdown = nullptr;
    Image* band = nullptr;

    // Called once, after key and remaining are set, because the closing Refresh already shows the
    // time left.
    void Build() {
        auto* canvas = gameObject().AddComponent<Canvas>();
        canvas->sortingOrder = 32000;
        Transform& root = transform();
        GameObject* shade = Element("Shade", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        shade->AddComponent<Image>()->color = Color(0.02f, 0.02f, 0.04f, 0.94f);  // takes every pointer
        GameObject* screen = Element("Screen", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {1200, 640});
        auto* screenImage = screen->AddComponent<Image>();
        screenImage->color = Color(0.1f, 0.12f, 0.16f, 1.0f);
        screenImage->raycastTarget = false;
        screen->AddComponent<Outline>()->effectColor = Color(0.85f, 0.85f, 0.9f, 0.6f);
        // The "video": a progress bar along the bottom of the screen fills as it plays.
        GameObject* track = Element("Track", screen->transform(), {0, 0}, {1, 0}, {0, 24}, {-80, 14});
        auto* trackImage = track->AddComponent<Image>();
        trackImage->color = Color(1, 1, 1, 0.15f);
        trackImage->raycastTarget = false;
        GameObject* bandGo = Element("Progress", track->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        band = bandGo->AddComponent<Image>();
        band->color = Color(1.0f, 0.55f, 0.1f, 1.0f);
        band->type = Image::Type::Filled;
        band->fillMethod = Image::FillMethod::Horizontal;
        band->fillAmount = 0.0f;
        band->raycastTarget = false;
        AddLabel(Element("Title", screen->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {1100, 140}), "奖励视频",
                 96, Color::white());
        countdown =
            AddLabel(Element("Countdown", screen->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -90}, {1100, 100}), "",
                     64, Color(1.0f, 0.8f, 0.3f, 1.0f));
        GameObject* skip = Element("Skip", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -400}, {360, 120});
        // Keeps its default raycastTarget, unlike the screen and the bar, because the button needs
        // the pointer hits.
        auto* skipImage = skip->AddComponent<Image>();
        skipImage->color = Color(0.95f, 0.5f, 0.1f, 1.0f);
        skip->AddComponent<Outline>()->effectColor = Color(1, 1, 1, 0.7f);
        skip->AddComponent<Button>()->onClick.AddListener([] { DesktopAdService::SkipVideo(); });
        AddLabel(Element("Label", skip->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0}), "跳过", 64, Color::white());
        Refresh();
    }

    // A skip is tested before the clock, so one asked for in the last frame still gives no reward.
    // Under the Skip decision the overlay closes at its first Update.
    void Update() override {
        if (skipAsked || S().decision == RewardDecision::Skip) {
            Finish(false);
            return;
        }
        remaining -= Time::unscaledDeltaTime();
        if (remaining <= 0.0f) {
            Finish(true);
            return;
        }
        Refresh();
    }

    void Refresh() {
        // Rounded up, so 4.2 s left reads as 5 and the text stays at 1 until the time is over.
        if (countdown) countdown->text = fmt::format("{} 秒", static_cast<int>(std::ceil(std::max(remaining, 0.0f))));
        if (band) {
            // The bar shows the share already played: with 5 s in all and 1.25 s left it is 1 −
            // 0.25 = 0.75. The floor keeps the division away from zero.
            const float total = std::max(S().countdown, 0.1f);
            const float t = 1.0f - std::clamp(remaining / total, 0.0f, 1.0f);
            band->fillAmount = t;
        }
    }

    void Finish(bool completed) {
        // Keeps the outcome to one event and at most one reward, however often this is called.
        if (done_) return;
        done_ = true;
        // Destroyed objects are removed at the end of the frame, so key can still be read below.
        Destroy(&gameObject());
        if (!completed) {
            Debug::Log("Bridge: rewarded video skipped ({})", key);
            DesktopAdService::WriteEvent("reward", key, "skip");
            return;
        }
        Debug::Log("Bridge: rewarded video completed ({})", key);
        DesktopAdService::WriteEvent("reward", key, "complete");
        JavaBridge::SendToObject(DesktopAdService::kReceiverObject, DesktopAdService::kRewardMethod, key);
    }

private:
    bool done_ = false;
};

// Finish does not clear this reference; the tests on it count on Ref reading as empty once the
// overlay is destroyed.
Ref<RewardedVideoOverlay>& Showing() {
    static Ref<RewardedVideoOverlay> overlay;
    return overlay;
}

void StartRewardedVideo(const std::string& key) {
    // Tested before the other refusals, so under Fail an event is written even if no scene exists.
    // The two refusals below only warn.
    if (S().decision == RewardDecision::Fail) {
        Debug::LogWarning("Bridge: no rewarded video could be shown ({})", key);
        DesktopAdService::WriteEvent("reward", key, "fail");
        return;
    }
    if (Showing()) {
        Debug::LogWarning("Bridge: a rewarded video is already showing; {} ignored", key);
        return;
    }
    if (!Engine::CurrentOrNull()) {
        Debug::LogWarning("Bridge: no scene to show the rewarded video in ({})", key);
        return;
    }
    GameObject* go = GameObject::Create("RewardedVideo");
    // A scene load during the video must not remove the overlay, or the game would get no answer.
    DontDestroyOnLoad(go);
    auto* overlay = go->AddComponent<RewardedVideoOverlay>();
    overlay->key = key;
    overlay->remaining = S().countdown;
    overlay->Build();
    Showing() = overlay;
}

}  // namespace

// Another method name returns false and leaves no trace. The "message" event is written before the
// video starts, so it precedes the "reward" event in the file.
bool DesktopAdService::Call(std::string_view method, const std::string& argument) {
    if (method != kMethod) return false;
    Debug::Log("Bridge: {}", argument);
    WriteEvent("message", argument);
    // Matches at position 0 only: "Reward1" starts a video, "GetReward" does not.
    if (argument.rfind("Reward", 0) == 0) StartRewardedVideo(argument);
    return true;
}

// Opens and closes the file for each event, so no handle is held when the file is renamed.
void DesktopAdService::WriteEvent(const std::string& kind, const std::string& message, const std::string& outcome) {
    ServiceState& s = S();
    if (s.eventFile.empty()) return;
    nlohmann::json j{{"time", UtcNow()}, {"kind", kind}, {"message", message}};
    if (!outcome.empty()) j["outcome"] = outcome;
    // Compact output escapes line breaks inside a message, which keeps one event on one line. The
    // replace handler substitutes invalid UTF-8 where the default would throw.
    const std::string line = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::error_code ec;
    const auto size = std::filesystem::file_size(s.eventFile, ec);
    // A file that does not exist yet sets ec and skips this. With a cap of 256, 200 bytes plus a
    // line of 80 rotates first, while a line of 56 still fits.
    if (!ec && size + line.size() > s.cap) {
        auto older = s.eventFile;
        older += ".1";
        std::filesystem::rename(s.eventFile, older, ec);
        // If the rename fails the full file is deleted: the size limit counts for more than the
        // old events.
        if (ec) std::filesystem::remove(s.eventFile, ec);
    }
    std::ofstream out(s.eventFile, std::ios::app | std::ios::binary);
    out << line;
    out.flush();
    // The stream state covers a failed open, write and flush alike.
    if (!out && !s.warnedWrite) {
        s.warnedWrite = true;
        Debug::LogWarning("Bridge: cannot write the event file {}", s.eventFile.string());
    }
}

void DesktopAdService::SetRewardDecision(RewardDecision decision) { S().decision = decision; }
RewardDecision DesktopAdService::rewardDecision() { return S().decision; }
// A running video keeps the time it started with; the new length counts down from the next one.
void DesktopAdService::SetCountdownSeconds(float seconds) { S().countdown = std::clamp(seconds, 0.1f, 120.0f); }
float DesktopAdService::countdownSeconds() { return S().countdown; }
void DesktopAdService::SetEventFile(std::filesystem::path file, std::uintmax_t capBytes) {
    S().eventFile = std::move(file);
    // The floor of 256 bytes stops a tiny cap from rotating the file at nearly every event.
    S().cap = std::max<std::uintmax_t>(capBytes, 256);
    S().warnedWrite = false;
}
const std::filesystem::path& DesktopAdService::eventFile() { return S().eventFile; }
bool DesktopAdService::isShowingVideo() { return static_cast<bool>(Showing()); }
// Does nothing when no video shows.
void DesktopAdService::SkipVideo() {
    if (auto* o = Showing().get()) o->skipAsked = true;
}
void DesktopAdService::Reset() {
    S() = ServiceState{};
    Showing().reset();
}

}  // namespace engine
