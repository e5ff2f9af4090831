// What a won level's reports cost on the main thread: each score or achievement report is one
// committed SQLite transaction (WAL, synchronous=FULL) in services.db.
#include "engine/platform/GameServices.h"
#include "game/services/LevelServices.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("rb-bench-services-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

void BM_ReportScore(benchmark::State& state) {
    const auto dir = TempDir();
    engine::GameServices::Reset();
    game::LevelServices::ConfigureBackEnd();
    engine::GameServices::Open(dir);
    engine::GameServices::Connect();
    long long score = 100000;
    int level = 0;
    for (auto _ : state) engine::GameServices::ReportScore(--score, "lead" + std::to_string(1 + level++ % 50));
    engine::GameServices::Reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReportScore)->Unit(benchmark::kMicrosecond);

// Opening and checking a file that holds every leaderboard and achievement.
void BM_OpenFullFile(benchmark::State& state) {
    const auto dir = TempDir();
    engine::GameServices::Reset();
    game::LevelServices::ConfigureBackEnd();
    engine::GameServices::Open(dir);
    engine::GameServices::Connect();
    game::LevelServices::LoadAchievementIOS();
    for (int l = 1; l <= 50; ++l) {
        engine::GameServices::ReportScore(60 + l, game::LevelServices::Leaderboard(l));
        engine::GameServices::ReportProgress(100.0, game::LevelServices::Achievement(l), false);
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine::GameServices::Open(dir));
    engine::GameServices::Reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_OpenFullFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
