#pragma once
// Scenery sets ("Env/Forest", "Env/Rock", "Env/Desert", "Env/DesertParticle") and the table of
// which set and road materials each level wears.
//
// A set's root carries an Environment: when it is created it sets the sky gradient, fog and
// ambient light, and turns the scene's main light (the first one, or a "Sun" of its own when the
// scene has none) to its sun colour and direction; it leaves light intensities alone. A backdrop
// of far hills and, in the desert, blowing dust follow the camera.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/content/LevelData.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class Environment final : public engine::Component {
public:
    engine::Color skyTop, skyHorizon, skyGround;
    engine::Color fogColor;
    float fogStart = 80.0f, fogEnd = 600.0f;
    engine::Color ambientSky, ambientGround;
    engine::Color sunColor;
    engine::Vector3 sunEuler;  ///< Rotation of the sun light (degrees; it shines along its forward)

    void Awake() override;
};

/// Keeps its object around the main camera (horizontally; `heightOffset` below it).
class FollowCamera final : public engine::Component {
public:
    float heightOffset = 0.0f;
    bool followHeight = true;
    void LateUpdate() override;
};

/// How the level scene dresses level n: scenery templates, the normal road pair (slot 0 edge,
/// slot 1 surface), whether marked road pieces get the pair swapped, and whether any road
/// material changes at all (levels 51–60 keep their own).
struct LevelDressing {
    std::vector<std::string> environment;
    std::string slot0, slot1;
    bool markerCheck = false;
    bool changeMaterials = true;
    bool desertLights = false;  ///< The first two lights go to intensity 0.75
};
LevelDressing DressingOfLevel(int level);

/// Gives every renderer under `level` the dressing's road pair (swapped on marked pieces).
void ApplyRoadMaterials(engine::GameObject& level, const LevelDressing& dressing);

/// Registers the hooks of the scenery templates "Env/Forest", "Env/Rock", "Env/Desert"
/// ("scenery.environment" with args {"scenery": "forest" | "rock" | "desert"}) and
/// "Env/DesertParticle" ("scenery.dust"); the template files are in content/Env/.
void RegisterSceneryHooks();

}  // namespace game
