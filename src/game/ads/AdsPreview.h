#pragma once
// "AdsPreview": a small scene to look at the ads overlays in a window — the notice overlay and
// the desktop's rewarded video over a plain backdrop, the coins counting up after a reward.
//
//   build/ridgeback --scene AdsPreview                  # the video starts after half a second
//   build/ridgeback --scene AdsPreview --scenario tip   # the notice only

namespace game {

void RegisterAdsScenes();

}  // namespace game
