#pragma once
// Texture: an RGBA8 picture in memory (row 0 at the bottom, so texture coordinate (0, 0) is the
// lower-left corner), with the sampling settings a GPU copy uses. Plain data: pixels can be read
// and written without a GPU; Apply() marks them for upload.

#include "engine/math/Color.h"
#include "engine/render/GpuReleaseQueue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Writes `size` bytes to a new file at `path`, checking every write and the close; a file that
/// cannot be written whole is removed. False with `why` set on failure.
bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& why);

class Texture {
public:
    enum class FilterMode { Point, Bilinear, Trilinear };
    enum class WrapMode { Repeat, Clamp };

    /// A width × height texture (each clamped to at least 1) filled with `fill`.
    Texture(int width, int height, const Color& fill = Color::white());
    /// A copy is a new texture with its own id.
    Texture(const Texture& other) = default;
    Texture& operator=(const Texture&) = delete;

    /// Decodes a PNG (or any picture stb_image reads) from a file; null and one error line on
    /// failure (missing file, bad data, more than kMaxPixels pixels).
    static std::shared_ptr<Texture> LoadFromFile(const std::string& path);
    /// Same from bytes in memory; `what` names the source in the error line.
    static std::shared_ptr<Texture> LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& what);
    /// Writes the texture as PNG (top row first, as pictures are stored); false on failure.
    bool SavePng(const std::string& path) const;

    /// Largest picture accepted by the loaders (pixels): 8192 × 8192.
    static constexpr std::int64_t kMaxPixels = 8192LL * 8192LL;

    std::string name;
    FilterMode filterMode = FilterMode::Trilinear;  ///< Sampling between texels; Trilinear adds mipmaps
    WrapMode wrapMode = WrapMode::Repeat;           ///< What texture coordinates outside 0..1 read

    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Texel (x right, y up from the bottom row); coordinates are clamped to the picture.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    /// Bilinear sample at texture coordinates u, v in 0..1 (clamped).
    Color GetPixelBilinear(float u, float v) const;
    /// RGBA8 rows, bottom row first, width × height × 4 bytes.
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    std::vector<std::uint8_t>& pixels() { return m_pixels; }
    /// Marks the pixels changed so the GPU copy is refreshed.
    void Apply() { m_gpu.Changed(); }

    std::uint64_t id() const { return m_gpu.id(); }
    std::uint64_t version() const { return m_gpu.version(); }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
    GpuIdentity m_gpu;
};

}  // namespace engine
