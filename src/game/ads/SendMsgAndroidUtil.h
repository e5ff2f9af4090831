#pragma once
// The bridge to the publisher's service: the game's button presses, panel changes and scene loads
// become message strings passed to the service's "invoke"; the reward callbacks wait here until
// the service reports a reward back through the receiver (ReciveAndroidMsgUtil, same object).
//
//   game::SendMsgAndroidUtil::Instance()->ClickSelectBtn("GameWin");          // "ClickGameWin"
//   game::SendMsgAndroidUtil::Instance()->ClickWatchAdBtn("GetCoins", [] { /* +500 coins */ });
//
// Everything lives for the whole process from the first Instance(): the object "Util" survives
// scene loads. Without the service (its class cannot be created) every message is dropped.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/platform/JavaBridge.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace game {

class SendMsgAndroidUtil final : public engine::Component {
public:
    static constexpr const char* JavaClassStr = "com.android.boot.faker.AndroidHelper";
    static constexpr const char* methodNameStr = "invoke";

    /// The sender; creates the object "Util" (sender and receiver) and the service on first use.
    static SendMsgAndroidUtil* Instance();

    void ClickStatePoint(const std::string& state);               ///< "State" + state
    void ClickOpenSettingBtn(bool isOpen);                        ///< "OpenSetting" / "CloseSetting"
    void ClickPauseBtn(bool isPause);                             ///< "PauseGame" / "ContinueGame"
    void ClickSelectBtn(const std::string& btnName);              ///< "Click" + btnName
    void ClickSkillUpBtn(const std::string& skillName);           ///< "SkillUp" + skillName
    void ClickUseSkillBtn();                                      ///< "UseSkillBtn"
    void ClickOpenUIBtn(const std::string& uiName, bool isOpen);  ///< "Open"/"Close" + uiName
    /// Registers act under "Reward" + adType (replacing an earlier one), then sends that key.
    void ClickWatchAdBtn(const std::string& adType, std::function<void()> act);
    void LoadScene(const std::string& scenceName);  ///< "Load" + scenceName

    bool CheckRegister(const std::string& key) const;
    /// Runs the callback under str (it stays registered, so a repeated report rewards again).
    void DispatchRewardEvent(const std::string& str);
    /// The handler of custom rewards with a quantity (replaces an earlier one).
    void AddCustomAdReward(std::function<void(int)> act);
    void DispatchCustomReward(int num);

    /// True when the service object exists (its creation did not fail).
    static bool HasService() { return static_cast<bool>(javaObj); }

private:
    void Send(const std::string& message) const;

    static engine::Ref<SendMsgAndroidUtil> instance;
    static std::unique_ptr<engine::JavaObject> javaObj;
    static std::map<std::string, std::function<void()>> actDict;
    static std::function<void(int)> custRewardAct;
};

}  // namespace game
