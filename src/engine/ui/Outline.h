#pragma once
// An outline around the graphic on the same object: four shadow copies shifted diagonally.

#include "engine/ui/Shadow.h"

namespace engine {

class Outline final : public Shadow {
public:
    std::span<const Vector2> Offsets() override;
};

}  // namespace engine
