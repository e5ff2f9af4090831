#pragma once
// The Showcase scene's canvas, a tour of the UI: a panel with a title and a coin counter in
// Chinese ("任务 1", "金币"), a coin picture, a button that adds a coin (the counter label
// changes, a click sound plays), a volume slider, and a steering wheel picture that turns while
// it is dragged (a press alone holds it without turning; only the end of a drag lets go).
//
// Objects (paths from the canvas root "ShowcaseCanvas"):
//   "Panel/Title", "Panel/Coins" (texts), "Panel/CoinIcon" (image), "AddCoin" (button, label
//   "AddCoin/Label"), "Volume" (slider, read-out "Volume/Label"), "Wheel" (image with an
//   EventTrigger and a CanvasGroup).
// With --dev every state change is logged ("Showcase: coins 1", "Showcase: volume 0.75",
// "Showcase: wheel held", "Showcase: wheel released", "Showcase: wheel angle 90"); the
// real-window tests read these lines.

namespace engine {
class GameObject;
}

namespace game {

/// Builds the canvas object tree in the current scene and returns its root.
engine::GameObject* BuildShowcaseCanvas();

}  // namespace game
