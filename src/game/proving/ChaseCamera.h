#pragma once
// ChaseCamera: keeps its object (the camera) behind and above a target, looking at it, with a
// little lag so that the view does not jolt with every bump.

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace game {

class ChaseCamera : public engine::Component {
public:
    engine::Transform* target = nullptr;  ///< What to follow
    float distance = 8.0f;                ///< Behind the target (m), > 0
    float height = 2.8f;                  ///< Above the target (m)
    float lag = 0.25f;                    ///< Time to close most of a gap (s), > 0

    void LateUpdate() override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
