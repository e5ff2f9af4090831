#pragma once
// CarLineup: the five cars side by side on a grass field, for looking at them (screenshots,
// tuning by eye). Registered as the scene "CarLineup"; `--scenario rear` puts the camera behind
// them, where the chase camera sees a car, `--scenario side` beside them.

namespace game {

/// Registers the car templates (CarTemplates::Register) and the scene "CarLineup".
void RegisterCarContent();

}  // namespace game
