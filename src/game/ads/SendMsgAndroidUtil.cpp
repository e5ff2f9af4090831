/*
 * Sends game events as strings to a Java object and keeps the callbacks that answer them. Instance
 * must come first, since it finds or creates the sender and creates the Java object that Send
 * uses. ClickWatchAdBtn stores a callback under a key and sends that key; when the key comes back
 * through ReciveAndroidMsgUtil, DispatchRewardEvent runs the callback. The state is static, so it
 * belongs to the process and not to one component.
 */
#include "game/ads/SendMsgAndroidUtil.h"

#include "game/ads/ReciveAndroidMsgUtil.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"

#include <utility>

namespace game {

engine::Ref<SendMsgAndroidUtil> SendMsgAndroidUtil::instance;
std::unique_ptr<engine::JavaObject> SendMsgAndroidUtil::javaObj;
std::map<std::string, std::function<void()>> SendMsgAndroidUtil::actDict;
std::function<void(int)> SendMsgAndroidUtil::custRewardAct;

SendMsgAndroidUtil* SendMsgAndroidUtil::Instance() {
    if (SendMsgAndroidUtil* existing = instance.get()) return existing;
    // From here on runs only when no live sender is cached. Reward callbacks left from an earlier
    // sender are then cleared and the Java object is made anew, while custRewardAct is kept.
    SendMsgAndroidUtil* sender = engine::FindObjectOfType<SendMsgAndroidUtil>(/*includeInactive=*/true);
    if (!sender) {
        engine::GameObject* util = engine::GameObject::Find("Util");
        if (!util) util = engine::GameObject::Create("Util");
        // "Util" may already exist with one of the two components, so each is added only if
        // absent.
        sender = util->GetComponent<SendMsgAndroidUtil>();
        if (!sender) sender = util->AddComponent<SendMsgAndroidUtil>();
        if (!util->GetComponent<ReciveAndroidMsgUtil>()) util->AddComponent<ReciveAndroidMsgUtil>();
        engine::DontDestroyOnLoad(util);
    }
    instance = sender;
    actDict.clear();
    javaObj = engine::JavaBridge::CreateObject(JavaClassStr);
    if (!javaObj) engine::Debug::LogError("JavaObject异常");
    return sender;
}

void SendMsgAndroidUtil::Send(const std::string& message) const {
    if (javaObj) javaObj->Call(methodNameStr, message);
}

void SendMsgAndroidUtil::ClickStatePoint(const std::string& state) { Send("State" + state); }
void SendMsgAndroidUtil::ClickOpenSettingBtn(bool isOpen) { Send(isOpen ? "OpenSetting" : "CloseSetting"); }
void SendMsgAndroidUtil::ClickPauseBtn(bool isPause) { Send(isPause ? "PauseGame" : "ContinueGame"); }
void SendMsgAndroidUtil::ClickSelectBtn(const std::string& btnName) { Send("Click" + btnName); }
void SendMsgAndroidUtil::ClickSkillUpBtn(const std::string& skillName) { Send("SkillUp" + skillName); }
void SendMsgAndroidUtil::ClickUseSkillBtn() { Send("UseSkillBtn"); }
void SendMsgAndroidUtil::ClickOpenUIBtn(const std::string& uiName, bool isOpen) {
    Send((isOpen ? "Open" : "Close") + uiName);
}
void SendMsgAndroidUtil::LoadScene(const std::string& scenceName) { Send("Load" + scenceName); }

void SendMsgAndroidUtil::ClickWatchAdBtn(const std::string& adType, std::function<void()> act) {
    if (adType.empty()) {
        engine::Debug::LogError("广告类型为空!");
        return;
    }
    const std::string key = "Reward" + adType;
    // Registration comes before Send, so a report that arrives during the call already finds its
    // callback. "GetCoins" is stored and sent as "RewardGetCoins", and the report must carry that
    // exact text.
    actDict[key] = std::move(act);
    Send(key);
}

// Tests only that the key exists; an empty callback also counts here and is caught in
// DispatchRewardEvent.
bool SendMsgAndroidUtil::CheckRegister(const std::string& key) const { return actDict.count(key) != 0; }

void SendMsgAndroidUtil::DispatchRewardEvent(const std::string& str) {
    auto it = actDict.find(str);
    if (it == actDict.end() || !it->second) {
        engine::Debug::LogError("事件为空:" + str);
        return;
    }
    auto act = it->second;  // the callback may register again and replace the entry
    act();
    engine::Debug::Log("<color=yellow>分发广告奖励!</color> " + str);
}

void SendMsgAndroidUtil::AddCustomAdReward(std::function<void(int)> act) {
    // An empty handler is refused, which leaves the earlier one in place.
    if (!act) {
        engine::Debug::LogError("添加的事件为空!");
        return;
    }
    custRewardAct = std::move(act);
}

void SendMsgAndroidUtil::DispatchCustomReward(int num) {
    if (!custRewardAct) {
        engine::Debug::LogError("Action异常!");
        return;
    }
    // Runs a copy, because the handler may call AddCustomAdReward and replace the stored function
    // while it is still running.
    auto act = custRewardAct;
    act(num);
    engine::Debug::Log("分发自定义奖励!");
}

}  // namespace game
