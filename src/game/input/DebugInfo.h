#pragma once
// DebugInfo: shows a steering wheel's steering value and angle in a label, each frame.

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace game {

class SteeringWheel;

class DebugInfo : public engine::Component {
public:
    engine::Text* debugText = nullptr;                 ///< (scene) The read-out
    SteeringWheel* steeringWheelController = nullptr;  ///< (scene) The wheel read

    void Update() override;
    const engine::FieldTable& Fields() const override;
};

}  // namespace game
