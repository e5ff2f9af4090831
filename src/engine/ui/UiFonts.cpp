#include "engine/ui/UiFonts.h"

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/ui/Utf8.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fmt/format.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr const char* kGlyphFile = "UI/glyphs.txt";
constexpr std::size_t kMaxFontFile = 64u * 1024u * 1024u;

ImFont* g_uiFont = nullptr;
ImFont* g_monoFont = nullptr;

std::set<ImWchar>& ExtraGlyphs() {
    static std::set<ImWchar> glyphs;
    return glyphs;
}

void AddGlyphsOf(std::string_view utf8, std::set<ImWchar>& into) {
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c >= 0x20 && c <= 0xFFFF && c != U'\uFFFD') into.insert(static_cast<ImWchar>(c));
    }
}

// The characters of the glyph file, comment lines left out.
void AddGlyphFile(std::set<ImWchar>& into) {
    std::string text;
    if (!Resources::ReadText(kGlyphFile, text)) {
        Debug::LogWarning("UI glyph list {} not found under the content directory; only ASCII and Latin-1 will show",
                          kGlyphFile);
        return;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '#') continue;
        AddGlyphsOf(line, into);
    }
}

// Reads a TrueType/OpenType font or collection; empty on failure, with the reason.
std::vector<char> ReadFontFile(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        why = "cannot open the file";
        return {};
    }
    const std::streamoff size = in.tellg();
    if (size < 12 || static_cast<std::uintmax_t>(size) > kMaxFontFile) {
        why = "the file size is not that of a font";
        return {};
    }
    std::vector<char> data(static_cast<std::size_t>(size));
    in.seekg(0);
    in.read(data.data(), size);
    if (!in) {
        why = "cannot read the file";
        return {};
    }
    static const char* const kMagic[] = {"ttcf", "OTTO", "true", "\x00\x01\x00\x00"};
    for (const char* m : kMagic) {
        if (std::memcmp(data.data(), m, 4) == 0) return data;
    }
    why = "not a TrueType or OpenType font";
    return {};
}

// FreeType, which builds the atlas, must accept the font as a whole before any of it is used. The
// atlas builder stops the program on a glyph it loads but cannot draw or cannot fit into the
// atlas, and on a font that gives none of the glyph set, so every glyph of the set is drawn here
// first, as the builder draws it, at both sizes the atlas holds.
bool FreeTypeAccepts(const std::vector<char>& data, const ImWchar* ranges, std::string& why, long faceIndex = 0,
                     std::initializer_list<float> sizes = {kOverlayFontSize, kUiFontAtlasSize}) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        why = "FreeType cannot start";
        return false;
    }
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()),
                                              static_cast<FT_Long>(data.size()), faceIndex, &face);
    bool ok = error == 0 && face != nullptr && (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
    if (error != 0)
        why = "FreeType refuses the font (error " + std::to_string(error) + ")";
    else if (!ok)
        why = "not a scalable font";
    if (ok && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        ok = false;
        why = "the font has no Unicode character map";
    }
    for (const float size : sizes) {
        if (!ok) break;
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
        request.height = static_cast<FT_Long>(size * 64.0f);
        if (FT_Request_Size(face, &request) != 0) {
            ok = false;
            why = "FreeType cannot size the font";
            break;
        }
        int drawn = 0;
        for (const ImWchar* r = ranges; ok && r[0] != 0; r += 2) {
            for (unsigned c = r[0]; ok && c <= r[1]; ++c) {
                const FT_UInt index = FT_Get_Char_Index(face, c);
                // A glyph that does not load is left out of the atlas, as the builder does.
                if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) continue;
                const FT_GlyphSlot glyph = face->glyph;
                // A glyph far larger than the font's size would not fit the atlas (or the memory).
                const auto fits = [limit = 3.0 * size](double w, double h) { return w <= limit && h <= limit; };
                if (!fits(glyph->metrics.width / 64.0, glyph->metrics.height / 64.0)) {
                    ok = false;
                    why = fmt::format("the glyph of U+{:04X} is far larger than the font size", c);
                } else if (glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
                           FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0 ||
                           !fits(glyph->bitmap.width - 2.0, glyph->bitmap.rows - 2.0)) {
                    ok = false;
                    why = fmt::format("the glyph of U+{:04X} cannot be drawn", c);
                }
                ++drawn;
            }
        }
        if (ok && drawn == 0) {
            ok = false;
            why = "the font holds none of the characters the game shows";
        }
    }
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

}  // namespace

std::string UiFontPath() {
    const char* env = std::getenv("RIDGEBACK_UI_FONT");
    if (env != nullptr && env[0] != '\0') return env;
    return kDefaultUiFontPath;
}

void AddUiGlyphs(std::string_view utf8) { AddGlyphsOf(utf8, ExtraGlyphs()); }

void InstallUiFonts() {
    if (ImGui::GetCurrentContext() == nullptr) return;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // The atlas is built with FreeType, which holds up against damaged and hostile font files.
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    std::set<ImWchar> glyphs = ExtraGlyphs();
    AddGlyphFile(glyphs);
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas->GetGlyphRangesDefault());  // ASCII and Latin-1
    for (ImWchar c : glyphs) builder.AddChar(c);
    // ImGui keeps a pointer to the ranges until the atlas is rebuilt.
    static ImVector<ImWchar> ranges;
    ranges.clear();
    builder.BuildRanges(&ranges);

    const std::string path = UiFontPath();
    std::string why;
    std::vector<char> data = ReadFontFile(path, why);
    if (!data.empty() && !FreeTypeAccepts(data, ranges.Data, why)) data.clear();
    g_uiFont = nullptr;
    g_monoFont = nullptr;
    if (!data.empty()) {
        // Each font gets its own copy, which the atlas frees.
        auto add = [&](float size) {
            void* copy = IM_ALLOC(data.size());
            std::memcpy(copy, data.data(), data.size());
            ImFontConfig config;
            config.OversampleH = size < 32.0f ? 2 : 1;  // large glyphs need no sub-pixel oversampling
            config.OversampleV = 1;
            return atlas->AddFontFromMemoryTTF(copy, static_cast<int>(data.size()), size, &config, ranges.Data);
        };
        ImFont* overlay = add(kOverlayFontSize);
        g_uiFont = overlay != nullptr ? add(kUiFontAtlasSize) : nullptr;
        // The fixed-width face for developer tables (the collection's second face, else the first):
        // few glyphs, so a small part of the atlas; checked like the others before the builder sees it.
        if (g_uiFont != nullptr) {
            static const ImWchar kMonoRanges[] = {0x0020, 0x00FF, 0x2211, 0x2211, 0};
            std::string ignored;
            long face = -1;
            for (long index : {1L, 0L})
                if (FreeTypeAccepts(data, kMonoRanges, ignored, index, {kMonoFontAtlasSize})) {
                    face = index;
                    break;
                }
            if (face >= 0) {
                ImFontConfig config;
                config.FontNo = static_cast<int>(face);
                config.OversampleH = 2;
                void* copy = IM_ALLOC(data.size());
                std::memcpy(copy, data.data(), data.size());
                g_monoFont = atlas->AddFontFromMemoryTTF(copy, static_cast<int>(data.size()), kMonoFontAtlasSize,
                                                         &config, kMonoRanges);
            }
        }
        if (g_uiFont == nullptr)
            why = "ImGui could not read the font";
        else
            ImGui::GetIO().FontDefault = overlay;
    }
    if (g_uiFont == nullptr || !atlas->Build()) {
        if (why.empty()) why = "the font atlas could not be built";
        Debug::LogWarning("UI font {}: {}; using the built-in font (no Chinese texts)", path, why);
        atlas->Clear();
        g_monoFont = nullptr;
        ImGui::GetIO().FontDefault = nullptr;
        g_uiFont = atlas->AddFontDefault();
        atlas->Build();
    }
}

ImFont* InstalledMonoFont() {
    if (g_monoFont == nullptr || ImGui::GetCurrentContext() == nullptr) return nullptr;
    for (ImFont* f : ImGui::GetIO().Fonts->Fonts) {
        if (f == g_monoFont) return g_monoFont;
    }
    return nullptr;
}

ImFont* InstalledUiFont() {
    if (g_uiFont == nullptr || ImGui::GetCurrentContext() == nullptr) return nullptr;
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // A font of another (or a destroyed) context must not be used.
    for (ImFont* f : atlas->Fonts) {
        if (f == g_uiFont) return g_uiFont;
    }
    return nullptr;
}

}  // namespace engine
