// Textures (PNG in and out, row order, bad data), materials (shader names, own copies per
// renderer) and the resource loaders of the renderer.

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderResources.h"
#include "engine/render/Texture.h"

#include "CountingNew.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <zlib.h>
#include <utility>
#include <iterator>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

std::filesystem::path TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("rb-render-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace

TEST(Texture, PngRoundTripKeepsPixelsAndStoresTheTopRowFirst) {
    Texture t(3, 2, Color::black());
    t.SetPixel(0, 0, Color::red());    // bottom-left
    t.SetPixel(0, 1, Color::green());  // top-left
    t.SetPixel(2, 1, {0.2f, 0.4f, 0.6f, 0.5f});
    const auto path = (TempDir("png") / "t.png").string();
    ASSERT_TRUE(t.SavePng(path));

    // As a picture file, the first row is the top one.
    int w = 0, h = 0, n = 0;
    unsigned char* raw = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[1], 255);  // green first
    stbi_image_free(raw);

    auto back = Texture::LoadFromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetPixel(0, 0), Color::red());
    EXPECT_EQ(back->GetPixel(0, 1), Color::green());
    EXPECT_EQ(back->pixels(), t.pixels());
}

// A PNG from its header fields and filtered rows (zlib at its best compression).
static std::string MakePng(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t colour,
                           const std::string& rows, bool withData = true) {
    auto chunk = [](const char* type, const std::string& body) {
        std::string c;
        for (int s = 24; s >= 0; s -= 8) c += static_cast<char>((body.size() >> s) & 0xff);
        const std::string typed = type + body;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
        c += typed;
        for (int s = 24; s >= 0; s -= 8) c += static_cast<char>((crc >> s) & 0xff);
        return c;
    };
    std::string ihdr;
    for (std::uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xff);
    ihdr += {static_cast<char>(depth), static_cast<char>(colour), 0, 0, 0};
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr);
    if (withData) {
        uLongf size = compressBound(static_cast<uLong>(rows.size()));
        std::string packed(size, '\0');
        compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), 9);
        packed.resize(size);
        png += chunk("IDAT", packed);
    }
    return png + chunk("IEND", "");
}

TEST(Texture, BadPicturesLoadAsNullWithAnError) {
    LogCapture log;
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Texture::LoadFromMemory(junk, sizeof junk, "junk"), nullptr);
    EXPECT_EQ(Texture::LoadFromMemory(nullptr, 0, "empty"), nullptr);
    EXPECT_EQ(Texture::LoadFromFile("/nonexistent/picture.png"), nullptr);
    // A PNG header that claims 60000 x 60000 pixels is refused before decoding.
    const std::string huge = MakePng(60000, 60000, 8, 6, std::string(1000, '\0'));
    EXPECT_EQ(Texture::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(huge.data()), huge.size(), "huge"),
              nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "60000 x 60000 pixels is too large"));
    EXPECT_GE(log.CountAt(LogLevel::Error), 4);
}

// A header that promises more pixels than the file's image data can hold is refused before the
// pixel buffer exists (8192 x 8192 would be 256 MB); a large picture that compresses as far as
// deflate can still loads.
TEST(Texture, APngTooSmallForItsPixelsIsRefusedBeforeItsBufferIsAllocated) {
    const std::string noData = MakePng(8192, 8192, 8, 6, "", /*withData=*/false);
    const std::string emptyData = MakePng(8192, 8192, 8, 6, "");
    const std::string little = MakePng(8192, 8192, 8, 6, std::string(100000, '\0'));
    const std::string cut = little.substr(0, little.size() - 40);  // inside the image data
    for (const std::string* png : {&noData, &emptyData, &little, &cut}) {
        for (Texture::Decode decode : {Texture::Decode::Now, Texture::Decode::OnFirstUse}) {
            SCOPED_TRACE(png->size());
            LogCapture log;
            rbtest::ResetThreadLargestAllocation();
            EXPECT_EQ(Texture::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(png->data()), png->size(),
                                              "promises", decode),
                      nullptr);
            EXPECT_LT(rbtest::ThreadLargestAllocation(), 1u << 20);
            EXPECT_EQ(log.CountAt(LogLevel::Error), 1);
            if (png != &noData) {
                EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot hold 8192 x 8192 pixels"));
            }
        }
    }
    // 2048 x 2048 black pixels in about 16 kB: as dense as deflate packs, and a real picture.
    const std::string rows(2048u * (1 + 2048 * 4), '\0');
    const std::string dense = MakePng(2048, 2048, 8, 6, rows);
    EXPECT_LT(dense.size(), 20000u);
    for (Texture::Decode decode : {Texture::Decode::Now, Texture::Decode::OnFirstUse}) {
        auto t =
            Texture::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(dense.data()), dense.size(), "dense", decode);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width(), 2048);
        EXPECT_EQ(t->GetPixel(100, 100), Color(0, 0, 0, 0));
    }
    // 1-bit grey needs far fewer bytes a row: its bound follows the header's bit depth.
    const std::string bits = MakePng(4096, 4096, 1, 0, std::string(4096u * (1 + 512), '\x00'));
    EXPECT_NE(Texture::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bits.data()), bits.size(), "bits"),
              nullptr);
}

// Only PNG is decoded, checked by its signature, whatever the file is called; other formats and
// cut-off or damaged PNG data are refused with an error.
TEST(Texture, OnlyWholePngDataIsDecoded) {
    Texture picture(64, 32, Color(0.2f, 0.4f, 0.6f, 1.0f));
    const std::string path = (std::filesystem::temp_directory_path() / "rb-texture-only-png.png").string();
    ASSERT_TRUE(picture.SavePng(path));
    std::ifstream in(path, std::ios::binary);
    const std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);
    std::string badCrc = png;
    badCrc[png.size() / 2] = static_cast<char>(badCrc[png.size() / 2] ^ 0x55);
    const std::pair<const char*, std::string> cases[] = {
        {"PNM", "P6\n4 4\n255\n" + std::string(5, '\xff')},
        {"JPEG", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) + std::string(45, '\x01')},
        {"GIF", "GIF89a" + std::string(20, '\x02')},
        {"BMP", "BM" + std::string(60, '\x03')},
        {"PNG cut in half", png.substr(0, png.size() / 2)},
        {"PNG with a damaged byte", badCrc},
    };
    for (const auto& [what, bytes] : cases) {
        LogCapture log;
        EXPECT_EQ(Texture::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), what),
                  nullptr)
            << what;
        EXPECT_EQ(log.CountAt(LogLevel::Error), 1) << what;
    }
    auto whole = Texture::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), "whole");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->width(), 64);
}

// Deferred decoding (runs without a GPU): the header is checked at load, the pixels come on first
// use and match an eager load; data broken past the header reads magenta with the load's error.
TEST(Texture, DeferredPixelsAreDecodedOnFirstUse) {
    Texture picture(64, 32, Color(0.2f, 0.4f, 0.6f, 1.0f));
    picture.SetPixel(3, 30, Color::red());
    const std::string path = (TempDir("deferred") / "p.png").string();
    ASSERT_TRUE(picture.SavePng(path));
    auto eager = Texture::LoadFromFile(path);
    auto lazy = Texture::LoadFromFile(path, Texture::Decode::OnFirstUse);
    ASSERT_TRUE(eager && lazy);
    EXPECT_FALSE(lazy->decoded());
    EXPECT_EQ(lazy->width(), 64);
    EXPECT_EQ(lazy->height(), 32);
    const Texture copy = *lazy;  // a copy decodes on its own
    EXPECT_EQ(lazy->GetPixel(3, 30), Color::red());
    EXPECT_TRUE(lazy->decoded());
    EXPECT_EQ(lazy->pixels(), eager->pixels());
    EXPECT_EQ(copy.pixels(), eager->pixels());

    std::ifstream in(path, std::ios::binary);
    std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    png.resize(png.size() / 2);  // the header stands, the pixel data is cut
    LogCapture log;
    EXPECT_EQ(Texture::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), "cut"), nullptr);
    auto cut = Texture::LoadFromMemory(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), "cut",
                                       Texture::Decode::OnFirstUse);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 1);
    EXPECT_EQ(cut->GetPixel(10, 10), Color(1, 0, 1, 1));
    EXPECT_EQ(log.CountAt(LogLevel::Error), 2);
    // Not a PNG at all is refused at load either way.
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Texture::LoadFromMemory(junk, sizeof junk, "junk", Texture::Decode::OnFirstUse), nullptr);
}

// A picture that cannot be written whole (a full disk) is an error, never a success.
TEST(Texture, SavePngToAFullDiskFails) {
    LogCapture log;
    EXPECT_FALSE(Texture(32, 32).SavePng("/dev/full"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Texture: cannot write '/dev/full': No space left on device"));
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "only a regular file cut short is removed";
    EXPECT_FALSE(Texture(32, 32).SavePng("/nonexistent/dir/shot.png"));
}

TEST(Texture, SamplingClampsAndBlends) {
    Texture t(2, 1, Color::black());
    t.SetPixel(1, 0, Color::white());
    EXPECT_EQ(t.GetPixel(-5, 9), Color::black());  // clamped to (0, 0)
    const Color mid = t.GetPixelBilinear(0.5f, 0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 0.01f);
    t.SetPixel(7, 7, Color::red());  // outside: ignored
    EXPECT_EQ(t.GetPixel(1, 0), Color::white());
}

TEST(Material, ShaderNamesChooseTheShading) {
    const std::pair<const char*, Material::Shading> cases[] = {
        {"Self-Illumin/Diffuse", Material::Shading::SelfLit},
        {"Legacy Shaders/Self-Illumin/Diffuse", Material::Shading::SelfLit},
        {"Unlit/Texture", Material::Shading::Unlit},
        {"Diffuse", Material::Shading::Lit},
        {"Standard", Material::Shading::Lit},
        {"", Material::Shading::Lit},
    };
    for (const auto& [name, shading] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Material::FromShaderName(name)->shading, shading);
    }
}

TEST(RenderResources, MaterialFilesAndBarePicturesLoad) {
    const auto dir = TempDir("content");
    Resources::ResetForTests();
    Resources::SetContentDir(dir);
    RenderResources::RegisterLoaders();
    std::filesystem::create_directories(dir / "Textures/Road");
    ASSERT_TRUE(Texture(4, 4, Color::blue()).SavePng((dir / "Textures/Road/asphalt.png").string()));
    WriteFile(dir / "Materials/lamp.material.json",
              R"({"shader": "Self-Illumin/Diffuse", "color": [1, 0.5, 0.25], "texture": "Textures/Road/asphalt",
                  "tiling": [4, 2], "emission": 2, "transparent": true})");
    WriteFile(dir / "Materials/broken.material.json", "{ not json");

    auto lamp = Resources::Load<Material>("Materials/lamp");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->shading, Material::Shading::SelfLit);
    EXPECT_EQ(lamp->color, Color(1, 0.5f, 0.25f, 1));
    ASSERT_TRUE(lamp->mainTexture);
    EXPECT_EQ(lamp->mainTexture->width(), 4);
    EXPECT_EQ(lamp->mainTextureScale, Vector2(4, 2));
    EXPECT_FLOAT_EQ(lamp->emission, 2.0f);
    EXPECT_TRUE(lamp->transparent);

    // A picture alone at a material path is a lit material showing it (road materials).
    auto road = Resources::Load<Material>("Textures/Road/asphalt");
    ASSERT_TRUE(road);
    EXPECT_EQ(road->shading, Material::Shading::Lit);
    EXPECT_EQ(road->mainTexture->GetPixel(0, 0), Color::blue());

    LogCapture log;
    EXPECT_EQ(Resources::Load<Material>("Materials/broken"), nullptr);
    EXPECT_EQ(Resources::Load<Texture>("Textures/none"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Materials/broken"));
    Resources::ResetForTests();
    std::filesystem::remove_all(dir);
}

TEST(RenderResources, ObjMeshesKeepGroupsAsSubMeshesAndFaceTheirNormals) {
    // A unit quad facing the viewer (+z in the file's right-handed frame), split into two groups.
    const char* obj = R"(# quad
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
usemtl a
f 1/1/1 2/2/1 3/3/1
usemtl b
f 1/1/1 3/3/1 4/4/1
)";
    auto m = RenderResources::ParseObj(obj, "quad");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->IsValid());
    EXPECT_EQ(m->subMeshCount(), 2);
    EXPECT_EQ(m->triangleCount(), 2u);
    // The viewer of the file looks along -z; in our frame the face points toward -z.
    for (const Vector3& n : m->normals) EXPECT_EQ(n, Vector3(0, 0, -1));
    for (int s = 0; s < 2; ++s) {
        const auto& t = m->GetTriangles(s);
        const Vector3 face =
            Vector3::Cross(m->vertices[t[1]] - m->vertices[t[0]], m->vertices[t[2]] - m->vertices[t[0]]);
        EXPECT_LT(face.z, 0.0f) << "sub-mesh " << s << " is wound against its normal";
    }

    LogCapture log;
    EXPECT_EQ(RenderResources::ParseObj("v 0 0 0\nf 1 2 3\n", "bad"), nullptr);  // index out of range
    EXPECT_EQ(RenderResources::ParseObj("v 0 0 0\n", "empty"), nullptr);
    EXPECT_EQ(log.CountAt(LogLevel::Error), 2);
}
