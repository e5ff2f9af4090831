// ridgeback-levelgen: writes the sixty level files from their recipes:
//   ridgeback-levelgen <content dir> [--summary]
// Each level goes to <content dir>/Levels/Level<N>.level.json, with its template files
// (Levels/Level<N>.template.json and, for levels 1 to 50, L_Objects/Level<N>Objects,
// Ins/Level<N>Ex and Ins2/Level<N>Ek) whose hooks build the level from it. --summary prints one
// line per level (length, steepest grade, counts) for level designers.

#include "Generator.h"
#include "Recipe.h"

#include "game/content/LevelBuilder.h"
#include "game/content/LevelData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Measures the slope between samples five apart, which evens out jolts between neighbouring
// samples. The absolute value makes descents count like climbs: 0.6 m of height over 5 m of road
// gives 0.12 either way.
float SteepestGrade(const std::vector<game::RoadSample>& s) {
    float worst = 0;
    // Adding to i rather than subtracting from size() keeps the unsigned comparison right for
    // short roads; with fewer than six samples the loop is skipped and the result is 0.
    for (std::size_t i = 0; i + 5 < s.size(); ++i)
        worst = std::max(worst, std::fabs(s[i + 5].position.y - s[i].position.y) / (s[i + 5].distance - s[i].distance));
    return worst;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ridgeback-levelgen <content dir> [--summary]\n");
        return 2;
    }
    const bool summary = argc > 2 && std::strcmp(argv[2], "--summary") == 0;
    const std::filesystem::path root = argv[1];
    const std::filesystem::path dir = root / "Levels";
    std::error_code ec;
    // With ec passed, a failure here does not throw; it shows up below when the file in that
    // directory cannot be written.
    std::filesystem::create_directories(dir, ec);
    int failures = 0;
    for (int n = 1; n <= 60; ++n) {
        const game::LevelData level = levelgen::Generate(levelgen::RecipeFor(n));
        const auto file = dir / ("Level" + std::to_string(n) + ".level.json");
        // Binary mode prevents newline translation, so the bytes do not depend on the platform.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << level.ToJson() << '\n';
        if (!out) {
            std::fprintf(stderr, "ridgeback-levelgen: cannot write %s\n", file.string().c_str());
            ++failures;
            // Skips the templates and summary of this level too, but later levels are still
            // written.
            continue;
        }
        // The flag is true only for the main series, which has the additional object and Ins
        // templates.
        for (const auto& [path, text] : game::LevelTemplateFiles(n, n <= 50)) {
            const auto templ = root / (path + ".template.json");
            // Template paths lead into different folders, so each parent is created on its own.
            std::filesystem::create_directories(templ.parent_path(), ec);
            std::ofstream t(templ, std::ios::binary | std::ios::trunc);
            t << text;
            if (!t) {
                std::fprintf(stderr, "ridgeback-levelgen: cannot write %s\n", templ.string().c_str());
                ++failures;
            }
        }
        if (summary) {
            // The summary line below needs at least one sample and one road point, since it reads
            // back() and road[0].
            const auto samples = game::SampleRoad(level);
            std::printf(
                "Level%-2d %-10s road %5.0f m  width %.1f  grade %4.1f %%  grid %dx%d@%.0f  coins %zu  obstacles %zu"
                "  ramps %zu  bridges %zu  kill %zu  decor %zu  props %zu\n",
                n, std::string(game::SceneryName(level.scenery)).c_str(), samples.back().distance, level.road[0].width,
                100 * SteepestGrade(samples), level.countX, level.countZ, level.cell, level.coins.size(),
                level.obstacles.size(), level.ramps.size(), level.bridges.size(), level.kill.size(), level.decor.size(),
                level.props.size());
        }
    }
    return failures == 0 ? 0 : 1;
}
