/*
 * Takes calls that arrive by method name with a text argument and passes them to
 * SendMsgAndroidUtil, which holds the callbacks. GetAndroidMsg forwards a reward key that must
 * already be registered; CustomReward extracts a positive number first. Awake decides which
 * receiver stays live, using the active scene's name remembered in Mark.
 */
#include "game/ads/ReciveAndroidMsgUtil.h"

#include "game/ads/SendMsgAndroidUtil.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"

#include <charconv>

namespace game {
namespace {
engine::Ref<ReciveAndroidMsgUtil>& Live() {
    static engine::Ref<ReciveAndroidMsgUtil> live;
    return live;
}
}  // namespace

std::string ReciveAndroidMsgUtil::Mark;

ReciveAndroidMsgUtil* ReciveAndroidMsgUtil::Instance() {
    if (ReciveAndroidMsgUtil* r = Live().get()) return r;
    // The fallback search includes inactive objects, and its result is not cached; only Awake sets
    // the live receiver.
    return engine::FindObjectOfType<ReciveAndroidMsgUtil>(true);
}

void ReciveAndroidMsgUtil::Awake() {
    const std::string active = engine::SceneManager::GetActiveScene().name;
    ReciveAndroidMsgUtil* live = Live().get();
    // A newcomer is removed only if another receiver is live and the scene name equals the one
    // from the previous Awake. Otherwise it takes over as the live one.
    if (active == Mark && live && live != this) {
        engine::Destroy(&gameObject());
    } else {
        engine::DontDestroyOnLoad(&gameObject());
        Live() = this;
    }
    Mark = active;
}

void ReciveAndroidMsgUtil::GetAndroidMsg(const std::string& rewardType) {
    SendMsgAndroidUtil* sender = SendMsgAndroidUtil::Instance();
    if (sender->CheckRegister(rewardType))
        sender->DispatchRewardEvent(rewardType);
    else
        engine::Debug::LogError("参数异常或未注册Action:" + rewardType);
}

void ReciveAndroidMsgUtil::CustomReward(const std::string& rewardType) {
    const auto m = rewardType.rfind('m');
    const std::string quantity = m == std::string::npos ? rewardType : rewardType.substr(m + 1);
    // A text ending in 'm', such as "num", leaves nothing to parse.
    if (quantity.empty()) {
        engine::Debug::LogError("未添加数量!");
        return;
    }
    // A decimal integer, optionally signed; anything else (or out of range) is not a quantity.
    int n = 0;
    const char* first = quantity.data();
    const char* last = first + quantity.size();
    // std::from_chars does not accept a leading '+', so it is skipped by hand; a lone "+" then
    // leaves an empty range and fails.
    if (*first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || end != last) {
        engine::Debug::LogError("数量异常:" + quantity);
        return;
    }
    if (n >= 1)
        SendMsgAndroidUtil::Instance()->DispatchCustomReward(n);
    else
        engine::Debug::LogError("数量异常:" + std::to_string(n));
}

const engine::OperationTable& ReciveAndroidMsgUtil::Operations() const {
    static const auto table = engine::OperationTable::Of<ReciveAndroidMsgUtil>({
        {"GetAndroidMsg", &ReciveAndroidMsgUtil::GetAndroidMsg},
        {"CustomReward", &ReciveAndroidMsgUtil::CustomReward},
    });
    return table;
}

}  // namespace game
