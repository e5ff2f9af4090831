#pragma once
// Light: a directional light (the sun) shining along its object's forward (+z). Colour times
// intensity lights the Lit and SelfLit materials; the brightest light with shadows on casts the
// scene's shadows (see RenderSettings::shadows).

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine {

class Light final : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    enum class LightType { Directional };

    LightType type = LightType::Directional;
    Color color = Color::white();  ///< Light colour (RGB 0..1)
    float intensity = 1.0f;        ///< Brightness multiplier, 0..8
    bool shadows = true;           ///< May cast the scene's shadows

    /// Unit direction the light travels (world).
    Vector3 direction() const;

    /// Enabled lights on active objects, in the order they were enabled.
    static const std::vector<Light*>& allLights();

    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
};

}  // namespace engine
