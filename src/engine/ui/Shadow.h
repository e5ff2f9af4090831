#pragma once
// A drop shadow of the graphic on the same object: one copy drawn behind it, shifted.

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

#include <span>

namespace engine {

class Shadow : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};  ///< Colour of the copies
    Vector2 effectDistance{1.0f, -1.0f};        ///< Shift of the copy (canvas units, y up)
    bool useGraphicAlpha = true;                ///< Multiply the graphic's alpha into the copies

    /// The shifts of the copies this effect draws.
    virtual std::span<const Vector2> Offsets();

protected:
    Vector2 m_offsets[4];
};

}  // namespace engine
