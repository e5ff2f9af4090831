#pragma once
// The receiver the publisher's service calls by name on the object "Util": GetAndroidMsg with the
// reward key after a completed rewarded video, CustomReward with a text ending in a quantity.

#include "engine/core/Component.h"

#include <string>

namespace game {

class ReciveAndroidMsgUtil final : public engine::Component {
public:
    /// The receiver found in the loaded scenes (null when none).
    static ReciveAndroidMsgUtil* Instance();
    /// Name of the scene that was active when the last receiver was set up.
    static std::string Mark;

    /// A duplicate set up in the same scene as the live receiver removes its object; otherwise
    /// the receiver survives scene loads.
    void Awake() override;

    void GetAndroidMsg(const std::string& rewardType);
    /// The quantity is the text after the last 'm' ("num5" → 5), or the whole text without 'm'.
    void CustomReward(const std::string& rewardType);

    const engine::OperationTable& Operations() const override;
};

}  // namespace game
