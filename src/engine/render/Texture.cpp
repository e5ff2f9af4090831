#include "engine/render/Texture.h"

#include "engine/math/Mathf.h"

#include "engine/core/Debug.h"
#include <png.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <cstring>

namespace engine {

bool WriteWholeFile(const std::string& path, const void* data, std::size_t size, std::string& why) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    // Every write and the close are checked (a full disk shows only at the flush or the close);
    // a file cut short is removed rather than left looking like a picture.
    bool ok = std::fwrite(data, 1, size, f) == size;
    int error = ok ? 0 : errno;
    if (std::fflush(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        why = std::strerror(error != 0 ? error : EIO);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    }
    return ok;
}

namespace {
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

Texture::Texture(int width, int height, const Color& fill)
    : m_width(std::max(1, width)), m_height(std::max(1, height)) {
    m_pixels.resize(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4);
    const std::uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < m_pixels.size(); i += 4) std::memcpy(&m_pixels[i], px, 4);
}

namespace {

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// Deflate packs at most 1032 bytes into one (a 258-byte match of distance 1 in two bits), so rows
// of `raw` bytes need at least raw / 1032 bytes of image data, whatever the encoder.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// The bytes of filtered rows a PNG's header promises (IHDR: size, bit depth, colour type), and the
// bytes of image data (IDAT chunks, as far as they are in `data`) it brings to hold them; false
// when the chunks before the image data are not there to read.
bool ImageDataSizes(const std::uint8_t* data, std::size_t size, std::uint64_t& rows, std::uint64_t& stored) {
    // Signature (8), then IHDR: length, type, width, height, bit depth, colour type, ...
    if (size < 8 + 8 + 13 || std::memcmp(data + 12, "IHDR", 4) != 0) return false;
    const std::uint64_t w = BigEndian32(data + 16), h = BigEndian32(data + 20);
    const unsigned depth = data[24], colour = data[25];
    const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    rows = h * (1 + (w * channels * depth + 7) / 8);  // one filter byte a row
    stored = 0;
    std::size_t at = 8;
    while (at + 8 <= size) {
        const std::uint64_t length = BigEndian32(data + at);
        const std::uint8_t* type = data + at + 4;
        const std::uint64_t present = std::min<std::uint64_t>(length, size - at - 8);
        if (std::memcmp(type, "IDAT", 4) == 0) stored += present;
        if (std::memcmp(type, "IEND", 4) == 0 || present < length) break;
        at += 8 + static_cast<std::size_t>(length) + 4;  // + CRC
    }
    return true;
}

// Reads the PNG header (signature, size); false with the error logged when it is no picture we take.
bool OpenPng(const std::uint8_t* data, std::size_t size, const std::string& what, png_image& image) {
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        Debug::LogError("Texture: cannot read '{}': no data", what);
        return false;
    }
    // Pictures are PNG files, whatever their name: anything else is refused before it is decoded.
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        Debug::LogError("Texture: cannot read '{}': not a PNG file", what);
        return false;
    }
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        Debug::LogError("Texture: cannot read '{}': {}", what, image.message);
        png_image_free(&image);
        return false;
    }
    const std::int64_t w = image.width, h = image.height;
    if (w <= 0 || h <= 0 || w > INT32_MAX / 4 || h > INT32_MAX || w * h > Texture::kMaxPixels) {
        Debug::LogError("Texture: cannot read '{}': {} x {} pixels is too large", what, w, h);
        png_image_free(&image);
        return false;
    }
    // A header can promise far more pixels than the file holds: refused here, before a buffer for
    // them is allocated (8192 x 8192 pixels are 256 MB), rather than when the rows run out.
    std::uint64_t rows = 0, stored = 0;
    if (ImageDataSizes(data, size, rows, stored) && stored * kMaxDeflateRatio < rows) {
        Debug::LogError("Texture: cannot read '{}': {} bytes of image data cannot hold {} x {} pixels", what, stored, w,
                        h);
        png_image_free(&image);
        return false;
    }
    return true;
}

// Decodes an opened PNG into RGBA8 rows, bottom row first; frees the image either way.
bool FinishPng(png_image& image, const std::string& what, std::vector<std::uint8_t>& pixels) {
    image.format = PNG_FORMAT_RGBA;
    const std::size_t w = image.width, h = image.height;
    pixels.resize(w * h * 4);
    // Pictures are stored top row first; our row 0 is the bottom row: a negative stride makes
    // libpng write the rows from our top down.
    const png_int_32 stride = -static_cast<png_int_32>(w * 4);
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr) != 0;
    if (!ok) Debug::LogError("Texture: cannot read '{}': {}", what, image.message);
    png_image_free(&image);
    return ok;
}

}  // namespace

std::shared_ptr<Texture> Texture::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& what,
                                                 Decode decode) {
    png_image image;
    if (!OpenPng(data, size, what, image)) return nullptr;
    const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
    if (decode == Decode::OnFirstUse) {
        png_image_free(&image);
        std::shared_ptr<Texture> tex(new Texture(w, h, Deferred{}));
        tex->m_encoded = std::make_shared<const std::vector<std::uint8_t>>(data, data + size);
        tex->name = what;
        return tex;
    }
    std::shared_ptr<Texture> tex(new Texture(w, h, Deferred{}));
    if (!FinishPng(image, what, tex->m_pixels)) return nullptr;
    tex->name = what;
    return tex;
}

void Texture::DecodeDeferred() const {
    const std::shared_ptr<const std::vector<std::uint8_t>> encoded = std::move(m_encoded);
    m_encoded.reset();
    png_image image;
    if (OpenPng(encoded->data(), encoded->size(), name, image) && FinishPng(image, name, m_pixels) &&
        static_cast<int>(image.width) == m_width && static_cast<int>(image.height) == m_height)
        return;
    // Checked at load, broken further in: a loud colour rather than whatever the buffer held.
    m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4, 255);
    for (std::size_t i = 1; i < m_pixels.size(); i += 4) m_pixels[i] = 0;
}

std::shared_ptr<Texture> Texture::LoadFromFile(const std::string& path, Decode decode) {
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
    return LoadFromMemory(bytes.data(), bytes.size(), path, decode);
}

bool Texture::SavePng(const std::string& path) const {
    Unpack();
    // A negative stride walks from the last row (our top) down: the PNG is written top row first.
    const int stride = m_width * 4;
    const std::uint8_t* top = m_pixels.data() + static_cast<std::size_t>(m_height - 1) * stride;
    std::vector<unsigned char> png;
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &png, m_width, m_height, 4, top, -stride) || png.empty()) {
        Debug::LogError("Texture: cannot write '{}': the picture cannot be encoded", path);
        return false;
    }
    std::string why;
    const bool ok = WriteWholeFile(path, png.data(), png.size(), why);
    if (!ok) Debug::LogError("Texture: cannot write '{}': {}", path, why);
    return ok;
}

Color Texture::GetPixel(int x, int y) const {
    Unpack();
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * m_width + x) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    Unpack();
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
