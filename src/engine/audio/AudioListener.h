#pragma once
// The ear of the scene. Its volume is the master volume of every sound of the game.

#include "engine/core/Component.h"

namespace engine {

class AudioListener final : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    /// Master volume, 0 … 1 (values outside are clamped when applied); 1 at start.
    static inline float volume = 1.0f;
};

}  // namespace engine
