#pragma once
// Scene-wide look: ambient light, sky gradient, fog and shadows, one set for the whole process
// (RenderSettings::current()). Scenes set these when they are built; Reset() (run when a scene is
// unloaded) brings back the defaults below, a clear summer day.

#include "engine/math/Color.h"

namespace engine {

struct RenderSettings {
    enum class FogMode { Linear, Exponential };

    // Ambient light: a hemisphere from the ground colour (normals down) to the sky colour (up).
    Color ambientSkyColor{0.50f, 0.58f, 0.70f};     ///< Ambient from above (RGB 0..1)
    Color ambientGroundColor{0.28f, 0.25f, 0.20f};  ///< Ambient from below (RGB 0..1)
    float ambientIntensity = 1.0f;                  ///< Scales both ambient colours, 0..2

    // Sky: a vertical gradient drawn where nothing else is, when the camera clears to the sky.
    Color skyTopColor{0.22f, 0.44f, 0.78f};      ///< Straight up (0..1)
    Color skyHorizonColor{0.72f, 0.80f, 0.88f};  ///< At the horizon (0..1)
    Color skyGroundColor{0.45f, 0.42f, 0.38f};   ///< Below the horizon (0..1)
    float sunGlow = 0.6f;                        ///< Halo around the main light's direction, 0..1

    bool fog = true;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.72f, 0.80f, 0.88f};  ///< Colour surfaces fade to (0..1)
    float fogStartDistance = 60.0f;       ///< Linear fog: distance where it starts (m)
    float fogEndDistance = 400.0f;        ///< Linear fog: distance where it is total (m)
    float fogDensity = 0.01f;             ///< Exponential fog: density (1/m), 0..1

    bool shadows = true;           ///< Shadows from the main (brightest) directional light
    float shadowDistance = 60.0f;  ///< Shadows are drawn up to this far from the camera (m)
    int shadowResolution = 2048;   ///< Shadow map size (texels per side), 256..4096
    float shadowStrength = 0.75f;  ///< How dark shadowed ground gets, 0 (none) .. 1 (black)

    /// The settings in force.
    static RenderSettings& current();
    /// Restores every default above.
    static void Reset() { current() = RenderSettings{}; }
};

}  // namespace engine
