// The ads bridge: the message strings the service receives, the reward callbacks and their
// errors, custom rewards, a platform without the service, the desktop service's rewarded video.
#include "game/ads/ReciveAndroidMsgUtil.h"
#include "game/ads/SendMsgAndroidUtil.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/platform/HeadlessDriver.h"
#include "engine/platform/JavaBridge.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using engine::DesktopAdService;
using engine::JavaBridge;
using engine::LogLevel;
using game::ReciveAndroidMsgUtil;
using game::SendMsgAndroidUtil;

namespace {

// Fixture for the ads bridge. Each test starts in the loaded scene "BridgeA", with "BridgeB"
// registered as a second empty scene to move to and the video countdown cut to one second. What a
// test sends is read back from JavaBridge's static record, so that record must be emptied between
// tests.
class Bridge : public ::testing::Test {
protected:
    // Reset comes first because JavaBridge's state is static and outlives a fixture. The frame
    // after LoadScene lets the load finish before the test body creates a sender.
    Bridge() {
        JavaBridge::Reset();
        DesktopAdService::SetCountdownSeconds(1.0f);
        engine::InstallUi(engine);
        engine::SceneManager::RegisterScene("BridgeA", [] {});
        engine::SceneManager::RegisterScene("BridgeB", [] {});
        engine::SceneManager::LoadScene("BridgeA");
        driver.RunFrame();
    }
    // Runs before the members are destroyed, so the bridge is reset while the engine still exists.
    ~Bridge() override { JavaBridge::Reset(); }

    // Returns the sent arguments in order and checks on the way that each one went to the helper
    // class's "invoke". The checks are non-fatal: a wrong target fails the test, but the full list
    // still comes back for comparison.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& m : JavaBridge::Sent()) {
            EXPECT_EQ(m.className, "com.android.boot.faker.AndroidHelper");
            EXPECT_EQ(m.method, "invoke");
            out.push_back(m.argument);
        }
        return out;
    }

    // Member order matters: the log is built before the engine and destroyed after it, and the
    // driver keeps a reference to the engine, so it must follow it.
    engine::LogCapture log;
    engine::Engine engine;
    engine::HeadlessDriver driver{engine};
};

// A flag selects the prefix of the message, not a suffix: "Shop" with true gives "OpenShop", with
// false "CloseShop".
TEST_F(Bridge, EachSenderOperationSendsItsMessage) {
    SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { s->ClickStatePoint("Level3"); }, "StateLevel3"},
        {[&] { s->ClickOpenSettingBtn(true); }, "OpenSetting"},
        {[&] { s->ClickOpenSettingBtn(false); }, "CloseSetting"},
        {[&] { s->ClickPauseBtn(true); }, "PauseGame"},
        {[&] { s->ClickPauseBtn(false); }, "ContinueGame"},
        {[&] { s->ClickSelectBtn("GameWin"); }, "ClickGameWin"},
        {[&] { s->ClickSelectBtn("ModalWindowoil"); }, "ClickModalWindowoil"},
        {[&] { s->ClickSkillUpBtn("Nitro"); }, "SkillUpNitro"},
        {[&] { s->ClickUseSkillBtn(); }, "UseSkillBtn"},
        {[&] { s->ClickOpenUIBtn("Shop", true); }, "OpenShop"},
        {[&] { s->ClickOpenUIBtn("Shop", false); }, "CloseShop"},
        {[&] { s->LoadScene("Menu"); }, "LoadMenu"},
        {[&] { s->ClickWatchAdBtn("GetCoins", [] {}); }, "RewardGetCoins"},
    };
    for (const auto& [call, expected] : cases) {
        // Emptied before each call, so comparing with a one-element list proves that the operation
        // sent exactly one message.
        JavaBridge::ClearSent();
        call();
        EXPECT_EQ(Messages(), std::vector<std::string>{expected});
        EXPECT_TRUE(log.Contains(LogLevel::Info, "Bridge: " + expected)) << expected;
    }
}

TEST_F(Bridge, TheSenderLivesOnTheObjectUtilWithItsReceiverAcrossSceneLoads) {
    SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
    EXPECT_EQ(SendMsgAndroidUtil::Instance(), s);
    engine::GameObject* util = engine::GameObject::Find("Util");
    ASSERT_NE(util, nullptr);
    EXPECT_EQ(util->GetComponent<SendMsgAndroidUtil>(), s);
    EXPECT_NE(util->GetComponent<ReciveAndroidMsgUtil>(), nullptr);
    int coins = 0;
    s->ClickWatchAdBtn("GetCoins", [&] { coins += 500; });
    engine::SceneManager::LoadScene("BridgeB");
    driver.RunFrame();
    EXPECT_EQ(SendMsgAndroidUtil::Instance(), s);
    EXPECT_TRUE(s->CheckRegister("RewardGetCoins"));  // the callbacks survive the load
    // Mark keeps the scene in which the receiver was created; loading another scene does not
    // change it.
    EXPECT_EQ(ReciveAndroidMsgUtil::Mark, "BridgeA");
}

// Mark decides which receiver stays. While it equals the current scene's name, a further receiver
// destroys its own object; after the move to "BridgeB" it still says "BridgeA", so the new
// receiver is kept and Mark becomes "BridgeB".
TEST_F(Bridge, ADuplicateReceiverInTheSameSceneRemovesItsObject) {
    SendMsgAndroidUtil::Instance();
    engine::GameObject* dup = engine::GameObject::Create("Util2");
    dup->AddComponent<ReciveAndroidMsgUtil>();
    // Checked without running a frame: the object must already count as dead when AddComponent
    // returns.
    EXPECT_FALSE(dup->isAlive());
    EXPECT_NE(engine::GameObject::Find("Util"), nullptr);
    // In another scene a new receiver is kept.
    engine::SceneManager::LoadScene("BridgeB");
    driver.RunFrame();
    engine::GameObject* other = engine::GameObject::Create("Other");
    other->AddComponent<ReciveAndroidMsgUtil>();
    EXPECT_TRUE(other->isAlive());
    EXPECT_EQ(ReciveAndroidMsgUtil::Mark, "BridgeB");
}

TEST_F(Bridge, RewardCallbacksRunOncePerReportAndStayRegistered) {
    SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
    int first = 0, second = 0;
    // Pressed twice before the service answers: the second callback replaces the first.
    s->ClickWatchAdBtn("GetCoins", [&] { ++first; });
    s->ClickWatchAdBtn("GetCoins", [&] { ++second; });
    auto* receiver = ReciveAndroidMsgUtil::Instance();
    ASSERT_NE(receiver, nullptr);
    receiver->GetAndroidMsg("RewardGetCoins");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // Counted before the second report, which would log the same line again.
    EXPECT_EQ(log.Count(LogLevel::Info, "<color=yellow>分发广告奖励!</color> RewardGetCoins"), 1u);
    // The service reports the same key again: the player is rewarded again.
    receiver->GetAndroidMsg("RewardGetCoins");
    EXPECT_EQ(second, 2);
}

TEST_F(Bridge, RewardErrorsAreLoggedAndNothingRuns) {
    SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
    // Leaves the record empty, so the check below sees only what the empty name might send.
    JavaBridge::ClearSent();
    s->ClickWatchAdBtn("", [] { FAIL(); });
    EXPECT_EQ(log.Count(LogLevel::Error, "广告类型为空!"), 1u);
    EXPECT_TRUE(Messages().empty());
    // An empty name would give the bare key "Reward"; the refusal must come before registration as
    // well as before sending.
    EXPECT_FALSE(s->CheckRegister("Reward"));

    ReciveAndroidMsgUtil::Instance()->GetAndroidMsg("RewardNothing");
    EXPECT_EQ(log.Count(LogLevel::Error, "参数异常或未注册Action:RewardNothing"), 1u);

    // A null callback still takes up its key, so the report ends in a different error from that of
    // an unknown key.
    s->ClickWatchAdBtn("Empty", nullptr);  // registered, but without a callback
    ReciveAndroidMsgUtil::Instance()->GetAndroidMsg("RewardEmpty");
    EXPECT_EQ(log.Count(LogLevel::Error, "事件为空:RewardEmpty"), 1u);
}

TEST_F(Bridge, CustomRewardReadsTheQuantityAfterTheLastM) {
    SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
    auto* receiver = ReciveAndroidMsgUtil::Instance();
    // Without a handler: the dispatch reports it.
    receiver->CustomReward("num5");
    EXPECT_EQ(log.Count(LogLevel::Error, "Action异常!"), 1u);
    // Adding null is refused with its own error, so the handler added below is the only one.
    s->AddCustomAdReward(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "添加的事件为空!"), 1u);

    std::vector<int> got;
    s->AddCustomAdReward([&](int n) { got.push_back(n); });
    struct Row {
        const char* text;
        // Zero can stand for "nothing" because quantities below 1 are refused and so never reach
        // the handler.
        int dispatched;     // 0: nothing dispatched
        const char* error;  // nullptr: none
    };
    const Row rows[] = {
        {"num5", 5, nullptr},                                    // the usual form
        {"5", 5, nullptr},                                       // no 'm': the whole text
        {"mum12", 12, nullptr},                                  // after the last 'm'
        {"num", 0, "未添加数量!"},                               // nothing after the 'm'
        {"num0", 0, "数量异常:0"},                               // below 1
        {"num-3", 0, "数量异常:-3"}, {"numx", 0, "数量异常:x"},  // not a number
    };
    for (const Row& r : rows) {
        got.clear();
        // The log is cleared for each row so that its counts belong to that row alone; otherwise
        // the second good row would find two dispatch lines.
        log.Clear();
        receiver->CustomReward(r.text);
        if (r.dispatched) {
            EXPECT_EQ(got, std::vector<int>{r.dispatched}) << r.text;
            EXPECT_EQ(log.Count(LogLevel::Info, "分发自定义奖励!"), 1u) << r.text;
        } else {
            EXPECT_TRUE(got.empty()) << r.text;
        }
        if (r.error)
            EXPECT_EQ(log.Count(LogLevel::Error, r.error), 1u) << r.text;
        else
            EXPECT_EQ(log.CountAt(LogLevel::Error), 0u) << r.text;
    }
}

TEST_F(Bridge, WithoutTheServiceEveryMessageIsDroppedAndNoRewardComes) {
    // Must come before the first Instance(): creating the sender is what looks for the class and
    // logs the one error expected here.
    JavaBridge::UnregisterClass(DesktopAdService::kClassName);
    SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
    EXPECT_EQ(log.Count(LogLevel::Error, "JavaObject异常"), 1u);
    EXPECT_FALSE(SendMsgAndroidUtil::HasService());
    int coins = 0;
    s->ClickSelectBtn("GameWin");
    s->ClickWatchAdBtn("GetCoins", [&] { coins += 500; });
    // Far more than the 90 frames in which the desktop video test sees its video end, so a reward
    // would have had time to arrive.
    driver.RunFrames(200);
    EXPECT_EQ(JavaBridge::SentTotal(), 0u);
    EXPECT_EQ(coins, 0);
    // The two clicks add no errors of their own: messages without a service are dropped silently.
    EXPECT_EQ(log.CountAt(LogLevel::Error), 1u);  // only the creation failure
}

// The desktop service shows its video and then calls the receiver by name, as the real one does.
TEST_F(Bridge, DesktopVideoRewardsWhenCompletedAndNotWhenSkippedOrFailed) {
    struct Row {
        engine::RewardDecision decision;
        bool pressSkip;
        int coins;
        const char* outcome;
    };
    const Row rows[] = {
        {engine::RewardDecision::Complete, false, 500, "complete"},
        {engine::RewardDecision::Complete, true, 0, "skip"},  // the player presses skip
        {engine::RewardDecision::Skip, false, 0, "skip"},
        {engine::RewardDecision::Fail, false, 0, "fail"},
    };
    const auto dir = std::filesystem::path(::testing::TempDir()) / "bridge-events";
    // Files left by an earlier run would otherwise add to the events counted below.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const Row& r : rows) {
        const auto file = dir / "events.jsonl";
        std::filesystem::remove(file);
        DesktopAdService::SetEventFile(file);
        DesktopAdService::SetRewardDecision(r.decision);
        int coins = 0;
        // Every row registers under the same key, which replaces the previous row's callback. That
        // matters because the old one refers to a `coins` variable that no longer exists.
        SendMsgAndroidUtil::Instance()->ClickWatchAdBtn("GetCoins", [&] { coins += 500; });
        // A failing video is never shown; the other decisions start it within the click itself.
        EXPECT_EQ(DesktopAdService::isShowingVideo(), r.decision != engine::RewardDecision::Fail);
        driver.RunFrames(10);
        EXPECT_EQ(coins, 0) << "no reward before the video ends";
        if (r.pressSkip) DesktopAdService::SkipVideo();
        driver.RunFrames(80);  // the one-second video is over
        EXPECT_FALSE(DesktopAdService::isShowingVideo());
        EXPECT_EQ(coins, r.coins) << r.outcome;
        std::ifstream in(file);
        std::string line;
        std::vector<nlohmann::json> events;
        while (std::getline(in, line)) events.push_back(nlohmann::json::parse(line));
        // One event for the request and one for the outcome, written even when no coins are given.
        // Fatal, because the lines below index both.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0]["kind"], "message");
        EXPECT_EQ(events[0]["message"], "RewardGetCoins");
        EXPECT_EQ(events[1]["kind"], "reward");
        EXPECT_EQ(events[1]["outcome"], r.outcome);
    }
}

// The 200 messages alone take 2690 bytes (10 of 12, 90 of 13, 100 of 14), and the JSON around each
// adds at least 32 more with its newline, so over 9000 bytes are written. That is more than two
// files of 4096 can hold, so the cap is reached more than once.
TEST_F(Bridge, TheEventFileRotatesAtItsCap) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "bridge-rotate";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "events.jsonl";
    DesktopAdService::SetEventFile(file, 4096);
    SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance();
    for (int i = 0; i < 200; ++i) s->ClickSelectBtn("Button" + std::to_string(i));
    EXPECT_LE(std::filesystem::file_size(file), 4096u);
    auto older = file;
    // Appends to the file name itself, giving "events.jsonl.1"; `/=` would name an entry inside a
    // directory.
    older += ".1";
    ASSERT_TRUE(std::filesystem::exists(older));
    EXPECT_LE(std::filesystem::file_size(older), 4096u);
    // The newest message is the last line of the current file.
    std::ifstream in(file);
    // The final, failing getline empties `line`, so the last good one is kept in `last`.
    std::string line, last;
    while (std::getline(in, line)) last = line;
    EXPECT_EQ(nlohmann::json::parse(last)["message"], "ClickButton199");
}

}  // namespace
