/*
 * Forwards the level's event reports to SendMsgAndroidUtil and its reachability question to the
 * engine's network class.
 */
#include "game/level/PublisherBridge.h"

#include "engine/net/Network.h"
#include "game/ads/SendMsgAndroidUtil.h"

#include <string>

namespace game {

void NotifyPublisher(std::string_view event) { SendMsgAndroidUtil::Instance()->ClickSelectBtn(std::string(event)); }

bool NetworkReachable() { return engine::Network::IsReachable(); }

}  // namespace game
