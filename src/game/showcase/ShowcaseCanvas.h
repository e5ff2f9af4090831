#pragma once
// The Showcase scene's canvas: an image, Chinese texts, a button that changes a label, a slider and
// a wheel image that turns when dragged.

namespace engine {
class GameObject;
}

namespace game {

/// Builds the canvas object tree in the current scene and returns its root.
engine::GameObject* BuildShowcaseCanvas();

}  // namespace game
