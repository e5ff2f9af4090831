// Fuzz target of the saved-progress file: any bytes, found as progress.db in the data directory,
// are first read as the dump command reads them (which must leave the file as it is), then opened
// through the store's own open-and-check path. Either the file is a sound save whose values the
// game then uses and saves to, or it is moved aside and a fresh save starts; never a crash, a leak
// or a hang, and the game can always save afterwards.
#include "engine/store/ProgressDatabase.h"
#include "engine/store/ProgressStore.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzzing::QuietLog(), true);
    (void)quiet;
    fuzzing::TempDir dir("progress");
    const std::filesystem::path save = dir.path() / engine::ProgressDatabase::kFileName;
    fuzzing::WriteFile(save, data, size);
    {
        std::string error;
        (void)engine::ProgressDatabase::ReadFile(save, error);
        std::ifstream in(save, std::ios::binary);
        const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (after.size() != size || (size > 0 && std::memcmp(after.data(), data, size) != 0)) std::abort();
    }
    {
        auto store = engine::ProgressStore::Open(dir.path(), {}, engine::ProgressStore::CommitMode::Inline);
        if (!store->IsPersistent()) std::abort();  // the directory is writable: a save must be possible
        for (const auto& [key, value] : store->Snapshot()) (void)store->Find(key);
        store->SetInt("fuzz.coins", 1500);
        store->SetFloat("fuzz.volume", 0.5f);
        store->EndFrame();
        if (!store->Flush()) std::abort();
    }
    // What the game saved reads back at the next start.
    auto again = engine::ProgressStore::Open(dir.path(), {}, engine::ProgressStore::CommitMode::Inline);
    if (again->OpenOutcome() != engine::ProgressDatabase::Outcome::Opened || again->GetInt("fuzz.coins") != 1500)
        std::abort();
    return 0;
}
