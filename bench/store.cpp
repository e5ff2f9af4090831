// Saved-progress store: reads per second, and the end-of-frame commit with 1 and with 50 changed
// keys, committed on the calling thread (Inline: what a frame would wait for without the commit
// thread) and handed to the commit thread (Worker: what the frame actually pays).
//
//   build/bench/bench_store                 (the data directory is a temporary one under TMPDIR)

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/ProgressStore.h"

namespace {

using engine::ProgressStore;

struct TempDir {
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rb-bench-store-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

std::vector<std::string> GameKeys() {
    std::vector<std::string> keys;
    for (int n = 1; n <= 60; ++n) {
        keys.push_back("Level" + std::to_string(n));
        keys.push_back("Star" + std::to_string(n));
    }
    for (int c = 1; c <= 5; ++c)
        for (const char* suffix : {"", "Duration", "Texture", "Tire", "Engine", "Manouvre", "Suspension"})
            keys.push_back("Car" + std::to_string(c) + suffix);
    for (const char* k : {"Coin", "Oil", "ChosenCar", "CarToShow", "Audio", "Control", "Inited"}) keys.emplace_back(k);
    return keys;
}

// The level scene's reads: a few keys by literal name, through the facade, as the game does.
void BM_ReadFacade(benchmark::State& state) {
    auto old = engine::PlayerPrefs::Install(nullptr);
    for (const auto& key : GameKeys()) engine::PlayerPrefs::SetInt(key, 1);
    std::int64_t sum = 0;
    for (auto _ : state) {
        sum += engine::PlayerPrefs::GetInt("Control");
        sum += engine::PlayerPrefs::GetInt("ChosenCar");
        sum += engine::PlayerPrefs::GetInt("Car3Duration");
        sum += engine::PlayerPrefs::GetInt("Oil");
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 4);
    engine::PlayerPrefs::Install(std::move(old));
}
BENCHMARK(BM_ReadFacade);

void BM_Commit(benchmark::State& state, ProgressStore::CommitMode mode) {
    engine::Debug::SetLevel("warning");
    TempDir dir;
    auto store = ProgressStore::Open(dir.path, {}, mode);
    const auto keys = GameKeys();
    for (const auto& key : keys) store->SetInt(key, 0);
    store->Flush();
    const int changed = static_cast<int>(state.range(0));
    std::int32_t value = 0;
    for (auto _ : state) {
        ++value;
        for (int i = 0; i < changed; ++i) store->SetInt(keys[static_cast<std::size_t>(i) % keys.size()], value);
        store->EndFrame();
    }
    store->Flush();  // after the timed loop
    state.SetItemsProcessed(state.iterations());
}
void BM_CommitInline(benchmark::State& state) { BM_Commit(state, ProgressStore::CommitMode::Inline); }
void BM_CommitWorker(benchmark::State& state) { BM_Commit(state, ProgressStore::CommitMode::Worker); }
BENCHMARK(BM_CommitInline)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitWorker)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
