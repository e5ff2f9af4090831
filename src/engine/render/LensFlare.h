#pragma once
// LensFlare: a glow that always faces the camera, at its object's position (a lamp, a brake
// light, the sun's reflection on chrome). Added on top of the scene and hidden by whatever stands
// in front of it. Switch it with `enabled`.

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

class LensFlare final : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    Color color = Color::white();  ///< Glow colour; alpha scales its strength (0..1)
    float brightness = 1.0f;       ///< Scales size and strength, 0..10
    float size = 0.5f;             ///< Glow diameter at brightness 1 (m)
    float minPixelSize = 6.0f;     ///< Drawn at least this many pixels across, so far lights still show

    void OnEnable() override;
    void OnDisable() override;
    ~LensFlare() override;
};

}  // namespace engine
