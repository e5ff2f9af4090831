#pragma once
// GlRenderer: the OpenGL 3.3 core / OpenGL ES 3.0 back end of the render system. It mirrors
// meshes and textures on the GPU (uploaded on first use and again when their version changes,
// freed when they are destroyed), draws a shadow map from the main light, the opaque surfaces,
// the sky gradient behind them, transparent surfaces, dust and glows, and reads pixels back for
// screenshots. Needs a current GL context for its whole life (the window driver owns both).
//
// Implements: BeginFrame, Draw (per camera), Clear, ReadPixels, TextureHandle.

#include "engine/render/GlShader.h"
#include "engine/render/RenderBackend.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class GlRenderer final : public RenderBackend {
public:
    explicit GlRenderer(GlShader::Dialect dialect = GlShader::Dialect::Glsl330);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds the shaders and fixed GPU objects; false (with the compiler's message logged) when
    /// a shader does not build. Call once after the context is current.
    bool Initialize();

    void BeginFrame(int width, int height) override;
    void Draw(const RenderFrame& frame, RenderStats& stats) override;
    void Clear(const Color& color) override;
    bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) override;
    std::uintptr_t TextureHandle(const Texture& texture) override;

    /// Meshes and textures currently held on the GPU (for tests of the upload cache).
    std::size_t gpuMeshCount() const { return m_meshes.size(); }
    std::size_t gpuTextureCount() const { return m_textures.size(); }

private:
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        std::uint64_t version = 0;
        std::vector<std::uint32_t> offsets, counts;  ///< Per sub-mesh, in indices
    };
    struct GpuTexture {
        unsigned name = 0;
        std::uint64_t version = 0;
    };

    GpuMesh* Upload(const Mesh& mesh);
    unsigned Upload(const Texture& texture);
    void ReleaseFreed();
    void EnsureShadowMap(int size);
    Matrix4x4 ShadowViewProjection(const RenderFrame& frame);
    void DrawShadowMap(const RenderFrame& frame, const Matrix4x4& lightViewProjection, RenderStats& stats);
    void DrawSurfaces(const RenderFrame& frame, const std::vector<DrawItem>& items, bool shadowed,
                      const Matrix4x4& lightViewProjection, RenderStats& stats);
    void DrawSky(const RenderFrame& frame, RenderStats& stats);
    void DrawBillboards(const RenderFrame& frame, const std::vector<BillboardItem>& items, bool additive,
                        RenderStats& stats);

    GlShader::Dialect m_dialect;
    GlShader m_meshShader, m_shadowShader, m_skyShader, m_billboardShader;
    std::unordered_map<std::uint64_t, GpuMesh> m_meshes;
    std::unordered_map<std::uint64_t, GpuTexture> m_textures;
    unsigned m_white = 0;
    unsigned m_emptyVao = 0;
    unsigned m_billboardVao = 0, m_billboardVbo = 0;
    std::size_t m_billboardCapacity = 0;  ///< Vertices the billboard buffer holds
    std::vector<float> m_billboardScratch;
    unsigned m_shadowFbo = 0, m_shadowTexture = 0;
    int m_shadowSize = 0;
    float m_shadowDepthRange = 1.0f;  ///< Metres from the near to the far side of the shadow box
    int m_width = 0, m_height = 0;
    bool m_ready = false;
};

}  // namespace engine
