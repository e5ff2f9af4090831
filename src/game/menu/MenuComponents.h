#pragma once
// The component classes of the menu scene, by the class names its scene file writes.

namespace engine {
class ComponentRegistry;
}

namespace game {

/// Registers MenuManager, MenuControl, Language, the loading components and every button
/// component ("Play", "CarLeft", "Level1" … "Level60", "Level1F" …).
void RegisterMenuComponents(engine::ComponentRegistry& registry);

}  // namespace game
