#pragma once
// Camera: draws the scene from its object's pose (looking along the object's forward, +z). Every
// enabled camera on an active object renders, in ascending `depth`; a later one draws over the
// earlier ones (clear it to Depth to overlay, or give it a smaller viewport rect).

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine {

class Camera final : public Component {
public:
    /// Fields by name for scene files and scripted play (see engine/core/FieldTable.h).
    const FieldTable& Fields() const override;
    enum class ClearFlags {
        Skybox,      ///< the sky gradient of RenderSettings
        SolidColor,  ///< backgroundColor
        Depth,       ///< keep the colours drawn so far, clear depth only
        Nothing,
    };

    float fieldOfView = 60.0f;                         ///< Vertical field of view (degrees), 0.05..179
    float nearClipPlane = 0.3f;                        ///< Nearest drawn distance (m), > 0
    float farClipPlane = 1000.0f;                      ///< Farthest drawn distance (m), > nearClipPlane
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};  ///< Clear colour for SolidColor
    ClearFlags clearFlags = ClearFlags::Skybox;
    float depth = 0.0f;                  ///< Draw order among cameras, lowest first
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};   ///< Part of the screen drawn into (0..1, origin bottom-left)
    unsigned cullingMask = 0xFFFFFFFFu;  ///< Layers drawn: bit n for layer n

    /// The enabled camera of an object tagged "MainCamera", else the first enabled camera; null
    /// when there is none.
    static Camera* main();
    /// Enabled cameras on active objects, in draw order (depth, then age).
    static std::vector<Camera*> allCameras();
    /// The same into `out` (its storage reused: no allocation once it has grown).
    static void AllCameras(std::vector<Camera*>& out);

    /// Width / height of the camera's part of the screen.
    float aspect() const;
    /// Size of the camera's part of the screen in screen pixels (the pointer coordinates).
    float pixelWidth() const;
    float pixelHeight() const;

    /// World to camera space as OpenGL wants it (z flipped: the camera looks down -z).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    /// World point to screen pixels (origin bottom-left, like pointers); z = distance in front of
    /// the camera along its forward (m), negative behind it.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// World point to viewport coordinates (0..1 across the camera's rect); z as above.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    /// Screen pixels plus a distance z in front of the camera (m) to a world point.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    /// The ray from the camera through a screen pixel: origin on the near plane, unit direction.
    void ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

private:
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
};

}  // namespace engine
