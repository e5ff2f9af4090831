// Fuzz target of the UI font set-up: any bytes, given as the font file (RIDGEBACK_UI_FONT), build
// a font atlas, or are refused with one warning and the built-in font takes over. Never a crash,
// an out-of-bounds access, a leak or a hang. The glyph list is a short one of the game's kind
// (punctuation and a few CJK characters), so that each input runs quickly.
#include "engine/core/Resources.h"
#include "engine/ui/UiFont.h"
#include "engine/ui/UiFonts.h"

#include "FuzzSupport.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Setup {
    Setup() : dir("font") {
        fuzzing::QuietLog();
        std::filesystem::create_directories(dir.path() / "content/UI");
        const std::string glyphs = "# the game's glyph list, shortened\n\xE2\x80\xA6\xE2\x80\x94\xE2\x82\xAC\n"
                                   "\xE8\xAE\xBE\xE7\xBD\xAE\xE5\x85\xB3\xE5\x8D\xA1\n";
        fuzzing::WriteFile(dir.path() / "content/UI/glyphs.txt", glyphs.data(), glyphs.size());
        engine::Resources::SetContentDir(dir.path() / "content");
        font = dir.path() / "font.ttf";
        if (setenv("RIDGEBACK_UI_FONT", font.c_str(), 1) != 0) std::abort();
    }
    fuzzing::TempDir dir;
    std::filesystem::path font;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;  // the directory goes at exit
    fuzzing::WriteFile(setup.font, data, size);
    ImGui::CreateContext();
    engine::InstallUiFonts();
    const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // Whatever the file held, the UI has a built font to draw with.
    if (!atlas->IsBuilt() || engine::UiFont::Current() == nullptr) std::abort();
    const ImFont* font = engine::UiFont::Current();
    float width = 0.0f;
    for (char32_t c : {U'A', U'g', U' ', U'\u2026', U'\u8BBE', U'\uFFFD'})
        width += engine::UiFont::Advance(font, c, 24.0f);
    (void)width;
    ImGui::DestroyContext();
    return 0;
}
