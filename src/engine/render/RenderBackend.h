#pragma once
// The seam between the render system (which walks the scene and decides what to draw) and a GPU
// back end (which draws it). The render system fills one RenderFrame per camera; the null back
// end only counts, the OpenGL back end (GlRenderer) draws.

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderStats.h"

#include <cstdint>
#include <vector>

namespace engine {

class Material;
class Mesh;
class Texture;

/// World-to-view matrix of an eye at `position` looking along rotation * forward. Our frame has
/// z forward; OpenGL's view looks down -z, so the inverse pose is followed by a flip of z.
inline Matrix4x4 ViewMatrixFromPose(const Vector3& position, const Quaternion& rotation) {
    Matrix4x4 flip = Matrix4x4::Scale({1.0f, 1.0f, -1.0f});
    return flip * Matrix4x4::TRS(position, rotation, Vector3::one()).inverse();
}

/// One sub-mesh of one renderer with its material and pose.
struct DrawItem {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    Matrix4x4 model;  ///< Local to world
    bool castShadows = true;
    bool receiveShadows = true;
    float viewDistance = 0;  ///< Distance of the renderer's bounds centre from the camera (m), for sorting
};

/// A directional light as the shaders see it.
struct LightItem {
    Vector3 direction;  ///< Unit direction the light travels (world)
    Color color;        ///< Colour × intensity
    bool shadows = false;
};

/// A camera-facing quad (glows, particles), already placed in the world.
struct BillboardItem {
    Vector3 position;    ///< Centre (world, m)
    float size = 1;      ///< Edge length (m)
    float rotation = 0;  ///< Spin about the view axis (degrees)
    Color color;
};

struct RenderFrame {
    // Camera
    Matrix4x4 view;        ///< World to view (z flipped: the view looks down -z as OpenGL wants)
    Matrix4x4 projection;  ///< View to clip
    Vector3 cameraPosition;
    Vector3 cameraForward;
    float nearClip = 0.3f, farClip = 1000.0f;
    float fieldOfView = 60.0f;
    Rect viewport{0, 0, 1, 1};  ///< Normalised part of the target the camera draws into
    bool clearColor = true;     ///< Clear the colour buffer (to the sky or to clearWith)
    bool clearToSky = true;     ///< Draw the sky gradient where nothing else is
    bool clearDepth = true;
    Color clearWith;

    RenderSettings settings;
    std::vector<LightItem> lights;         ///< Brightest first; the first may cast shadows
    std::vector<DrawItem> opaque;          ///< Sorted by material then mesh
    std::vector<DrawItem> transparent;     ///< Sorted far to near
    std::vector<DrawItem> shadowCasters;   ///< Within the shadow distance
    std::vector<BillboardItem> glows;      ///< Additive
    std::vector<BillboardItem> particles;  ///< Alpha blended, far to near
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    /// Called once per frame before the cameras: target size in pixels.
    virtual void BeginFrame(int width, int height) = 0;
    /// Draws one camera's frame and adds its draw calls to stats.
    virtual void Draw(const RenderFrame& frame, RenderStats& stats) = 0;
    /// Fills the whole target with one colour (a frame without any camera, e.g. a menu of UI only).
    virtual void Clear(const Color& color) = 0;
    /// Reads back the whole target (RGBA8, bottom row first); false without pixels to read.
    virtual bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) = 0;
    /// The native texture name for a texture (uploaded on first use); 0 when there is no GPU.
    virtual std::uintptr_t TextureHandle(const Texture& texture) = 0;
};

/// Counts what would be drawn; used headless and in tests.
class NullRenderBackend final : public RenderBackend {
public:
    void BeginFrame(int, int) override {}
    void Draw(const RenderFrame& frame, RenderStats& stats) override;
    void Clear(const Color&) override {}
    bool ReadPixels(int&, int&, std::vector<std::uint8_t>&) override { return false; }
    std::uintptr_t TextureHandle(const Texture&) override { return 0; }
};

}  // namespace engine
