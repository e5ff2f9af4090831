/*
 * Binds eight ads component types to text keys equal to their class names, so code that holds only
 * such a name can ask the registry for the type; renaming a key breaks whatever still uses the old
 * text.
 */
#include "game/ads/AdsComponents.h"

#include "game/ads/AdButton.h"
#include "game/ads/AdMatris.h"
#include "game/ads/AdvertiseSystem.h"
#include "game/ads/ReciveAndroidMsgUtil.h"
#include "game/ads/SendMsgAndroidUtil.h"
#include "game/ads/TipMessage.h"

#include "engine/core/ComponentRegistry.h"

namespace game {

void RegisterAdsComponents(engine::ComponentRegistry& r) {
    r.Register<AdvertiseSystem>("AdvertiseSystem");
    r.Register<AdMatris>("AdMatris");
    r.Register<AdButton>("AdButton");
    r.Register<Admob>("Admob");
    r.Register<Admobtest>("Admobtest");
    r.Register<SendMsgAndroidUtil>("SendMsgAndroidUtil");
    r.Register<ReciveAndroidMsgUtil>("ReciveAndroidMsgUtil");
    r.Register<TipMessage>("TipMessage");
}

}  // namespace game
