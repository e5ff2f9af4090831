/*
 * Hands out parsed level data by level number and keeps a few recent results for reuse. A request
 * first searches the kept list; on a miss it reads the level's text, has LevelData::Parse turn it
 * into an object and checks that the object carries the requested number. One mutex guards the
 * list. Results are shared pointers to const data, so a level dropped from the list lives on while
 * a caller still holds it.
 */
#include "game/content/LevelContent.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "game/content/LevelBuilder.h"
#include "game/content/Scenery.h"

#include <deque>
#include <mutex>

namespace game {

namespace {

constexpr std::size_t kKeptLevels = 3;
constexpr std::size_t kMaxLevelFileBytes = 32u * 1024u * 1024u;

struct Cache {
    std::mutex mutex;
    std::deque<std::pair<int, std::shared_ptr<const LevelData>>> kept;
};

// A local static is built on first use, and the language makes that first use thread-safe.
Cache& TheCache() {
    static Cache c;
    return c;
}

}  // namespace

std::shared_ptr<const LevelData> LoadLevelData(int n, std::string* error, bool quiet) {
    Cache& c = TheCache();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        for (const auto& [level, data] : c.kept)
            if (level == n) return data;
    }
    const std::string file = "Levels/Level" + std::to_string(n) + ".level.json";
    std::string text, why;
    std::shared_ptr<LevelData> data;
    if (n < 1 || n > kLevelCount) {
        why = "no such level";
    } else if (!engine::Resources::ReadText(file, text)) {
        why = "the file is missing";
    } else if (text.size() > kMaxLevelFileBytes) {
        why = "the file is too large";
    } else {
        data = LevelData::Parse(text, why);
        // A level file stored under another level's name is refused here.
        if (data && data->level != n) {
            why = "it holds level " + std::to_string(data->level);
            data.reset();
        }
    }
    if (!data) {
        if (!quiet) engine::Debug::LogError("Level file '{}' cannot be used: {}", file, why);
        if (error) *error = why;
        return nullptr;
    }
    // The lock is taken afresh, so reading and parsing do not hold up other threads' lookups.
    std::lock_guard<std::mutex> lock(c.mutex);
    // Entries leave in order of arrival, and a hit does not renew one: after levels 1, 2, 3 and 4
    // are read, level 1 is gone.
    c.kept.emplace_back(n, data);
    while (c.kept.size() > kKeptLevels) c.kept.pop_front();
    return data;
}

void ClearLevelDataCache() {
    std::lock_guard<std::mutex> lock(TheCache().mutex);
    TheCache().kept.clear();
}

void RegisterLevelContent() {
    RegisterLevelHooks();
    RegisterSceneryHooks();
}

}  // namespace game
