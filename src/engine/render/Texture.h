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

    /// When a loaded picture's pixels are decoded: at once, or the first time they are read or
    /// written (runs without a GPU never read most pictures: only their size matters there).
    /// Deferred, the file's header is still checked at load; should the pixel data turn out
    /// broken later, that is logged as at load and the picture reads opaque magenta.
    enum class Decode { Now, OnFirstUse };
    /// Decodes a PNG from a file; null and one error line on failure (missing file, bad data,
    /// more than kMaxPixels pixels).
    static std::shared_ptr<Texture> LoadFromFile(const std::string& path, Decode decode = Decode::Now);
    /// Same from bytes in memory; `what` names the source in the error line.
    static std::shared_ptr<Texture> LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& what,
                                                   Decode decode = Decode::Now);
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
    const std::vector<std::uint8_t>& pixels() const {
        Unpack();
        return m_pixels;
    }
    std::vector<std::uint8_t>& pixels() {
        Unpack();
        return m_pixels;
    }
    /// False while a picture loaded with Decode::OnFirstUse has not been needed yet.
    bool decoded() const { return m_encoded == nullptr; }
    /// Marks the pixels changed so the GPU copy is refreshed.
    void Apply() { m_gpu.Changed(); }

    std::uint64_t id() const { return m_gpu.id(); }
    std::uint64_t version() const { return m_gpu.version(); }

private:
    struct Deferred {};
    Texture(int width, int height, Deferred) : m_width(width), m_height(height) {}
    void Unpack() const {
        if (m_encoded) DecodeDeferred();
    }
    void DecodeDeferred() const;

    int m_width;
    int m_height;
    // Pixels are worked out from m_encoded (the PNG file's bytes) on first use when deferred.
    mutable std::vector<std::uint8_t> m_pixels;
    mutable std::shared_ptr<const std::vector<std::uint8_t>> m_encoded;
    GpuIdentity m_gpu;
};

}  // namespace engine
