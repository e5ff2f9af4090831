#pragma once
// The 3-D garage set of the menu scene, as the template "Menu/Showroom": its root is the object
// "Scene" with the lights, the hall and the stand "CarPos" on its podium. The menu scene adds the
// camera, which orbits the stand (ShowroomOrbit).

namespace game {

/// Registers the template "Menu/Showroom" with Resources.
void RegisterMenuShowroom();

}  // namespace game
