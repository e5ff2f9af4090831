#include "engine/render/Texture.h"

#include "engine/math/Mathf.h"

#include "engine/core/Debug.h"
#include <png.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

Texture::Texture(int width, int height, const Color& fill)
    : m_width(std::max(1, width)), m_height(std::max(1, height)) {
    m_pixels.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    const std::uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) std::memcpy(&m_pixels[i], px, 4);
}

std::shared_ptr<Texture> Texture::LoadFromMemory(const std::uint8_t* data, std::size_t size,
                                                 const std::string& what) {
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        Debug::LogError("Texture: cannot read '{}': no data", what);
        return nullptr;
    }
    // Pictures are PNG files, whatever their name: anything else is refused before it is decoded.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        Debug::LogError("Texture: cannot read '{}': not a PNG file", what);
        return nullptr;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        Debug::LogError("Texture: cannot read '{}': {}", what, image.message);
        png_image_free(&image);
        return nullptr;
    }
    const std::int64_t w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || w > INT32_MAX / 4 || h > INT32_MAX || w * h > kMaxPixels) {
        Debug::LogError("Texture: cannot read '{}': {} x {} pixels is too large", what, w, h);
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    auto tex = std::make_shared<Texture>(static_cast<int>(w), static_cast<int>(h));
    // Pictures are stored top row first; our row 0 is the bottom row: a negative stride makes
    // libpng write the rows from our top down.
    const png_int_32 stride = -static_cast<png_int_32>(w * 4);
    if (!png_image_finish_read(&image, nullptr, tex->m_pixels.data(), stride, nullptr)) {
        Debug::LogError("Texture: cannot read '{}': {}", what, image.message);
        png_image_free(&image);
        return nullptr;
    }
    png_image_free(&image);
    tex->name = what;
    return tex;
}

std::shared_ptr<Texture> Texture::LoadFromFile(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        Debug::LogError("Texture: cannot open '{}'", path);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buf[65536];
    std::size_t n;
    // Compressed pictures are far smaller than the pixel cap; refuse anything absurd early.
    constexpr std::size_t kMaxFileBytes = 256u * 1024u * 1024u;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        bytes.insert(bytes.end(), buf, buf + n);
        if (bytes.size() > kMaxFileBytes) break;
    }
    std::fclose(f);
    if (bytes.size() > kMaxFileBytes) {
        Debug::LogError("Texture: cannot read '{}': file is too large", path);
        return nullptr;
    }
    return LoadFromMemory(bytes.data(), bytes.size(), path);
}

bool Texture::SavePng(const std::string& path) const {
    // A negative stride walks from the last row (our top) down: the PNG is written top row first.
    const int stride = m_width * 4;
    const std::uint8_t* top = m_pixels.data() + static_cast<std::size_t>(m_height - 1) * stride;
    const int ok = stbi_write_png(path.c_str(), m_width, m_height, 4, top, -stride);
    if (!ok) Debug::LogError("Texture: cannot write '{}'", path);
    return ok != 0;
}

Color Texture::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture::GetPixelBilinear(float u, float v) const {
    const float fx = Mathf::Clamp01(u) * static_cast<float>(m_width) - 0.5f;
    const float fy = Mathf::Clamp01(v) * static_cast<float>(m_height) - 0.5f;
    const int x0 = Mathf::FloorToInt(fx), y0 = Mathf::FloorToInt(fy);
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    const Color bottom = Color::Lerp(GetPixel(x0, y0), GetPixel(x0 + 1, y0), tx);
    const Color top = Color::Lerp(GetPixel(x0, y0 + 1), GetPixel(x0 + 1, y0 + 1), tx);
    return Color::Lerp(bottom, top, ty);
}

}  // namespace engine
