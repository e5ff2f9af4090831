// Fuzz target of the level file reader: any text is a level or is refused with a reason; never
// an exception, a crash, a leak or a hang. A level it takes can be sampled and written out.
#include "game/content/LevelData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto level = game::LevelData::Parse(text, error);
    if (!level) {
        if (error.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    (void)level->TerrainHeight(level->originX + 1.0f, level->originZ + 1.0f);
    (void)level->ToJson();
    return 0;
}
