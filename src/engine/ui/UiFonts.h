#pragma once
// The font set-up of the UI: one Dear ImGui font atlas built from the CJK font, holding ASCII,
// Latin-1 and every other character the game's texts contain.
//
// The font file is the Debian path of fonts-wqy-microhei unless the environment variable
// RIDGEBACK_UI_FONT names another file. The glyph set lives in one place, content/UI/glyphs.txt:
// whoever adds a text to the game adds its characters there (a test checks the game's sources).

#include <string>
#include <string_view>

struct ImFont;

namespace engine {

/// Default font file (fonts-wqy-microhei).
inline constexpr const char* kDefaultUiFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

/// Pixel size the UI font is rasterised at; texts of other sizes are scaled from it.
inline constexpr float kUiFontAtlasSize = 64.0f;

/// Pixel size of the same font for ImGui's own windows (developer overlays); it becomes the
/// atlas's default font, so those windows keep a readable size and can show Chinese too.
inline constexpr float kOverlayFontSize = 16.0f;

/// Pixel size the fixed-width face (developer tables) is rasterised at; other sizes are scaled.
inline constexpr float kMonoFontAtlasSize = 32.0f;

/// Builds the font atlas of the current ImGui context (call after ImGui::CreateContext and before
/// the renderer back end uploads the font texture): the overlay font (the default of ImGui
/// windows) and the UI font. Without an ImGui context it does nothing. A missing or unreadable
/// font file logs one warning and falls back to ImGui's built-in font (ASCII only).
void InstallUiFonts();

/// The font the UI draws with, when InstallUiFonts built it into the current context's atlas.
ImFont* InstalledUiFont();

/// The fixed-width face of the same font file (the collection's second face, "WenQuanYi Micro Hei
/// Mono"; the first face when the file has only one), ASCII and Latin-1 plus a few symbols, for
/// developer tables whose columns must line up; null when it was not built.
ImFont* InstalledMonoFont();

/// Adds the characters of a UTF-8 text to the glyph set of the next InstallUiFonts (for texts that
/// are made at run time). Characters already in the set are ignored.
void AddUiGlyphs(std::string_view utf8);

/// The font file InstallUiFonts uses: RIDGEBACK_UI_FONT if set and not empty, else the default.
std::string UiFontPath();

}  // namespace engine
