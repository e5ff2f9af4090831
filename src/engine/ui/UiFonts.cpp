#include "engine/ui/UiFonts.h"

#include "engine/ui/Utf8.h"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace engine {
namespace {

std::set<ImWchar>& ExtraGlyphs() {
  static std::set<ImWchar> glyphs;
  return glyphs;
}

}  // namespace

std::string UiFontPath() {
  const char* env = std::getenv("RIDGEBACK_UI_FONT");
  if (env != nullptr && env[0] != '\0') return env;
  return kDefaultUiFontPath;
}

void AddUiGlyphs(std::string_view utf8) {
  for (char32_t c : DecodeUtf8(utf8)) {
    if (c > 0 && c <= 0xFFFF && c != U'\uFFFD') ExtraGlyphs().insert(static_cast<ImWchar>(c));
  }
}

void InstallUiFonts() {
  if (ImGui::GetCurrentContext() == nullptr) return;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(atlas->GetGlyphRangesDefault());
  for (ImWchar c : ExtraGlyphs()) builder.AddChar(c);
  static ImVector<ImWchar> ranges;
  ranges.clear();
  builder.BuildRanges(&ranges);
  const std::string path = UiFontPath();
  if (atlas->AddFontFromFileTTF(path.c_str(), kUiFontAtlasSize, nullptr, ranges.Data) == nullptr) {
    std::fprintf(stderr, "UI font \"%s\" could not be loaded; using the built-in font\n", path.c_str());
    atlas->AddFontDefault();
  }
}

}  // namespace engine
