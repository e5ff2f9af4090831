#include "game/showcase/ShowcaseCanvas.h"

namespace game {

engine::GameObject* BuildShowcaseCanvas() { return nullptr; }

}  // namespace game
