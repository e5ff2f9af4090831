#pragma once
// The Showcase scene: everything the presentation layer can do, in one small sunny place. A lit,
// shadowed terrain patch under a sky gradient with fog; a few crates, rocks and a buggy; a big
// wheel spinning on its stand (tyre and rim are two material slots of one mesh); a lamp with a
// glow; desert dust drifting in the wind; and the UI canvas (an image, Chinese texts, a button, a
// slider and a drag-to-turn wheel) on top. The scenario "showcase-no-shadows" (--scenario) turns
// the shadows off, for measuring what they cost.

namespace engine {
class GameObject;
}

namespace game {

class Showcase {
public:
    /// Builds the scene into the current one (the scene builder of "Showcase").
    static void Build();
    /// Registers the generated textures, materials and meshes the scene files name ("Showcase/…").
    static void RegisterResources();
    /// The 3-D part alone (camera, lights, terrain, props, glow, dust); returns its root.
    static engine::GameObject* BuildWorld();
    /// Height of the showcase terrain at (x, z) in metres, for placing things on it.
    static float TerrainHeight(float x, float z);
};

/// Registers the scene "Showcase".
void RegisterShowcaseScenes();

}  // namespace game
