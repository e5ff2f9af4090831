// Every character the game's code and content show must be in the font atlas: ASCII and Latin-1
// always are, everything else must be listed in content/UI/glyphs.txt.
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace engine {
namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Characters a player may see: CJK, full-width forms and typographic punctuation.
bool Shown(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x2010 && c <= 0x2027) ||
           (c >= 0x3000 && c <= 0x303F);
}

TEST(GlyphSet, HoldsEveryCharacterOfTheGamesTexts) {
    const std::filesystem::path root = RB_SOURCE_DIR;
    std::set<char32_t> listed;
    std::istringstream lines(ReadFile(root / "content/UI/glyphs.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        for (char32_t c : DecodeUtf8(line)) listed.insert(c);
    }
    ASSERT_FALSE(listed.empty());
    for (const char* dir : {"src/game", "content"}) {
        if (!std::filesystem::exists(root / dir)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".json")) continue;
            const std::string text = ReadFile(entry.path());
            std::set<char32_t> missing;
            for (char32_t c : DecodeUtf8(text)) {
                if (Shown(c) && !listed.count(c)) missing.insert(c);
            }
            for (char32_t c : missing) {
                ADD_FAILURE() << entry.path().lexically_relative(root).string() << " uses U+" << std::hex
                              << static_cast<unsigned>(c) << ", which content/UI/glyphs.txt does not list";
            }
        }
    }
}

}  // namespace
}  // namespace engine
