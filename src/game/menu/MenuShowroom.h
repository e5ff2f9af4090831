#pragma once
// The 3-D garage set of the menu scene, as the template "Menu/Showroom": its root is the object
// "Scene" with the camera, the lights, the showroom and the stand "CarPos" on its podium.

namespace game {

/// Registers the template "Menu/Showroom" with Resources.
void RegisterMenuShowroom();

}  // namespace game
