#pragma once
// The ads library's scene components by class name, for the scene loader and scripted play.

namespace engine {
class ComponentRegistry;
}

namespace game {

/// AdvertiseSystem, AdMatris, AdButton, Admob, Admobtest, SendMsgAndroidUtil,
/// ReciveAndroidMsgUtil, TipMessage.
void RegisterAdsComponents(engine::ComponentRegistry& registry);

}  // namespace game
