#pragma once
// The Showcase's component classes and generated pictures, meshes and sounds, by name for its
// scene files (content/Scenes/Showcase.scene.json, content/Showcase/World.template.json and
// content/Showcase/Canvas.template.json). Each is registered once per process.
//
// Resources under "Showcase/": textures grain, planks, tread; materials ground, crate, stone,
// paint, dark, tyre, rim, steel, bulb; meshes terrain, crateBox, rock, buggyBody, buggyCab,
// buggyWheel, post, standBase, bigWheel, spoke, pole, bulbMesh; sprites coin, wheelPicture; the
// clip click.

namespace engine {
class ComponentRegistry;
}

namespace game {

/// The engine's render, UI and audio classes and the Showcase's own: ShowcaseSpinner,
/// ShowcaseWheel, ShowcaseCounter (operation AddCoin), ShowcaseVolume (operation SetVolume(float)).
void RegisterShowcaseComponents();
void RegisterShowcaseCanvasComponents(engine::ComponentRegistry& registry);
/// The canvas's sprites and click sound.
void RegisterShowcaseCanvasResources();

}  // namespace game
