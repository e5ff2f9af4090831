#pragma once
// Stand-in pictures of the level's HUD, drawn in code: for every HUD picture the level uses whose
// file (content/Hud/<name>.png) is missing, a simple drawn one is registered under its resource
// path, so the scene reads as meant (a round wheel, round buttons, coins, stars, pedals) until
// the painted pictures exist. A picture file, once there, always wins.

namespace game {

/// Registers the drawn stand-ins of the missing HUD pictures (once per process).
void RegisterHudPictures();

}  // namespace game
