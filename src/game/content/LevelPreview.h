#pragma once
// The "LevelPreview" scene: level N (--level N, default 1) dressed as the level scene dresses it,
// with a camera flying along its road from the start to the finish and round again. For level
// designers and screenshots (`ridgeback --scene LevelPreview --level 12 --frames 200 --screenshot x.png`).

#include "engine/core/Component.h"
#include "engine/core/FieldTable.h"

namespace game {

class LevelRoad;

class PreviewFlight final : public engine::Component {
public:
    LevelRoad* road = nullptr;
    float speed = 14.0f;   ///< m/s along the road
    float behind = 11.0f;  ///< Camera distance behind the point it follows (m)
    float height = 5.0f;   ///< Camera height above the road (m)
    float lookAhead = 16.0f;
    float startDistance = 0.0f;

    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;

    float m_distance = -1.0f;  ///< Where along the road the camera is now (scripts may set it)
};

/// Builds the preview of level n into the current scene (also used by tests).
void BuildLevelPreview(int level);
void RegisterLevelPreviewScene();

}  // namespace game
