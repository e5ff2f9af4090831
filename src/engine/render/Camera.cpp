/*
 * Maths and lookup for cameras: enabled cameras are kept in RenderRegistry, main and AllCameras
 * pick from that list, and the rest converts between world, viewport and screen space.
 * WorldToScreenPoint goes through WorldToViewportPoint and ScreenToWorldPoint through
 * ViewportToWorldPoint, so the two directions must stay inverses of each other. The conversions
 * read the current screen size from Input and the object's current pose on each call; nothing is
 * cached.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderRegistry.h"

#include <algorithm>

namespace engine {

// Removes the camera here as well as in OnDisable, so the registry keeps no pointer to a destroyed
// camera.
Camera::~Camera() { RenderRegistry::Remove(this); }
void Camera::OnEnable() { RenderRegistry::Add(this); }
void Camera::OnDisable() { RenderRegistry::Remove(this); }

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    AllCameras(out);
    return out;
}

void Camera::AllCameras(std::vector<Camera*>& out) {
    const auto& all = RenderRegistry::List<Camera>();
    out.assign(all.begin(), all.end());
    // Stable insertion sort by depth (a scene has a few cameras; std::stable_sort would allocate).
    for (std::size_t i = 1; i < out.size(); ++i) {
        Camera* c = out[i];
        std::size_t j = i;
        // The strict < leaves equal depths in registry order: depths 0, -1, 0 become -1, then the
        // first 0, then the second.
        for (; j > 0 && c->depth < out[j - 1]->depth; --j) out[j] = out[j - 1];
        out[j] = c;
    }
}

Camera* Camera::main() {
    const auto& all = RenderRegistry::List<Camera>();
    for (Camera* c : all)
        if (c->CompareTag("MainCamera")) return c;
    // The fallback is the first camera in registry order, not the one with the lowest depth.
    return all.empty() ? nullptr : all.front();
}

float Camera::pixelWidth() const {
    // At least one pixel, so that aspect never divides by zero, even with an empty rect.
    return Mathf::Max(1.0f, static_cast<float>(Input::screenWidth()) * Mathf::Clamp01(rect.width));
}

float Camera::pixelHeight() const {
    return Mathf::Max(1.0f, static_cast<float>(Input::screenHeight()) * Mathf::Clamp01(rect.height));
}

float Camera::aspect() const { return pixelWidth() / pixelHeight(); }

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    return ViewMatrixFromPose(t.position(), t.rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
    const float nearClip = Mathf::Max(1e-4f, nearClipPlane);
    const float farClip = Mathf::Max(nearClip * 1.001f, farClipPlane);
    return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 0.05f, 179.0f), aspect(), nearClip, farClip);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector4 clip = projectionMatrix() * (worldToCameraMatrix() * Vector4(world, 1.0f));
    // clip.w is the distance along the view axis (-z of view space = our forward).
    const float w = clip.w;
    // A point in the camera's own plane has w near 0; inv then becomes 0 and the result is the
    // viewport centre (0.5, 0.5) instead of infinity.
    const float inv = Mathf::Abs(w) > 1e-12f ? 1.0f / w : 0.0f;
    return {clip.x * inv * 0.5f + 0.5f, clip.y * inv * 0.5f + 0.5f, w};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 v = WorldToViewportPoint(world);
    const float sx = static_cast<float>(Input::screenWidth()), sy = static_cast<float>(Input::screenHeight());
    // With a 1280 pixel screen, rect.x 0.5 and rect.width 0.5, a viewport x of 0.5 lands at (0.5 +
    // 0.25) * 1280 = 960.
    return {(rect.x + v.x * rect.width) * sx, (rect.y + v.y * rect.height) * sy, v.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // A point at distance z along the forward axis through the viewport position.
    const float tanHalf = Mathf::Tan(Mathf::Clamp(fieldOfView, 0.05f, 179.0f) * 0.5f * Mathf::Deg2Rad);
    const float ny = (viewport.y * 2.0f - 1.0f) * tanHalf;
    const float nx = (viewport.x * 2.0f - 1.0f) * tanHalf * aspect();
    const Transform& t = transform();  // the view ignores the camera object's scale
    return t.position() + t.rotation() * (Vector3{nx, ny, 1.0f} * viewport.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const float sx = static_cast<float>(Input::screenWidth()), sy = static_cast<float>(Input::screenHeight());
    const float vx = (screen.x / sx - rect.x) / Mathf::Max(1e-6f, rect.width);
    const float vy = (screen.y / sy - rect.y) / Mathf::Max(1e-6f, rect.height);
    return ViewportToWorldPoint({vx, vy, screen.z});
}

void Camera::ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const {
    // Two points on the same pixel, one metre apart in depth, give the direction.
    origin = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    const Vector3 far = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.0f});
    direction = (far - origin).normalized();
}

}  // namespace engine
