#pragma once
// ShowcaseSpinner: turns its object about a local axis at a steady rate (the Showcase's wheel).

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace game {

class ShowcaseSpinner final : public engine::Component {
public:
    engine::Vector3 axis{1.0f, 0.0f, 0.0f};  ///< Local axis of the turn
    float degreesPerSecond = 90.0f;          ///< Turn rate (°/s), positive by the right-hand rule of the math

    const engine::FieldTable& Fields() const override;

    void Update() override;
};

}  // namespace game
