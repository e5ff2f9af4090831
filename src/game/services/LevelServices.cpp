/*
 * Maps a level number to its leaderboard and achievement and passes results on to the engine's
 * game services. The identifiers are built once and shared by all callers. Reported is the common
 * gate: the functions that take a level check it before they index the table or call the services,
 * so levels outside 1 to 50 quietly do nothing.
 */
#include "game/services/LevelServices.h"

#include "engine/net/Network.h"
#include "engine/platform/GameServices.h"

#include <cmath>
#include <vector>

namespace game {
namespace {

std::array<std::string, LevelServices::kReportedLevels> MakeAchievements() {
    std::array<std::string, LevelServices::kReportedLevels> ids;
    // Levels count from 1 and the array from 0. Level 30, for example, gets 70020562 + 2 =
    // 70020564 and is stored at index 29.
    auto set = [&](int level, long long id) { ids[static_cast<std::size_t>(level - 1)] = std::to_string(id); };
    for (int l = 1; l <= 27; ++l) set(l, 70020355 + (l - 1));
    for (int l = 28; l <= 32; ++l) set(l, 70020562 + (l - 28));
    // This group has a gap, so it is listed rather than computed from a first number.
    const long long from33[] = {70020593, 70020595, 70020596, 70020597, 70020598};  // 70020594 is not one
    for (int l = 33; l <= 37; ++l) set(l, from33[l - 33]);
    for (int l = 38; l <= 45; ++l) set(l, 70020622 + (l - 38));
    for (int l = 46; l <= 50; ++l) set(l, 70020682 + (l - 46));
    return ids;
}

bool Reported(int level) { return level >= 1 && level <= LevelServices::kReportedLevels; }

}  // namespace

std::string LevelServices::Leaderboard(int level) { return Reported(level) ? "lead" + std::to_string(level) : ""; }

const std::array<std::string, LevelServices::kReportedLevels>& LevelServices::AllAchievements() {
    static const auto ids = MakeAchievements();
    return ids;
}

std::string LevelServices::Achievement(int level) {
    return Reported(level) ? AllAchievements()[static_cast<std::size_t>(level - 1)] : "";
}

long long LevelServices::ScoreFor(float secondsSinceLoad) {
    // Written as a negated comparison so that NaN gives 0 as well, like zero and negative times.
    // Otherwise halves round up: 2.5 s scores 3.
    if (!(secondsSinceLoad > 0.0f)) return 0;
    return std::llround(static_cast<double>(secondsSinceLoad));
}

void LevelServices::ConfigureBackEnd() {
    std::vector<std::string> boards;
    for (int l = 1; l <= kReportedLevels; ++l) boards.push_back(Leaderboard(l));
    engine::GameServices::Configure(boards, {AllAchievements().begin(), AllAchievements().end()});
}

void LevelServices::SubmitScoreIOS(int levelToOpen, float secondsSinceLoad) {
    // Without network the score is dropped; nothing here keeps it for a later try.
    if (!engine::Network::IsReachable() || !Reported(levelToOpen)) return;
    engine::GameServices::ReportScore(ScoreFor(secondsSinceLoad), Leaderboard(levelToOpen));
}

void LevelServices::UnlockAchievementIOS(int levelToOpen) {
    if (!engine::Network::IsReachable() || !Reported(levelToOpen)) return;
    engine::GameServices::ReportProgress(100.0, Achievement(levelToOpen), /*showBanner=*/false);
}

void LevelServices::LoadAchievementIOS() {
    for (const std::string& id : AllAchievements()) engine::GameServices::RegisterAchievement(id);
}

void LevelServices::HandleOnAuthFinished(bool success) {
    // A failed sign-in registers nothing and is not reported from here.
    if (success) LoadAchievementIOS();
}

std::optional<long long> LevelServices::BestScore(int level) {
    if (!Reported(level)) return std::nullopt;
    return engine::GameServices::BestScore(Leaderboard(level));
}

bool LevelServices::AchievementWon(int level) {
    return Reported(level) && engine::GameServices::IsUnlocked(Achievement(level));
}

}  // namespace game
