#pragma once
// The game's leaderboards and achievements, and the reports of a won level that the level
// controller makes (its operations SubmitScoreIOS, UnlockAchievementIOS, LoadAchievementIOS and
// HandleOnAuthFinished do exactly what these functions do).
//
// Each main level N (1 … 50) has the leaderboard "lead" + N and one achievement; levels 51 … 60
// report nothing. The score is the time since the level scene was loaded, in whole seconds
// (rounded), so the leaderboards keep the smallest.

#include <array>
#include <optional>
#include <string>

namespace game {

class LevelServices {
public:
    static constexpr int kReportedLevels = 50;

    /// "lead" + level for levels 1 … 50, "" for any other.
    static std::string Leaderboard(int level);
    /// The achievement of levels 1 … 50, "" for any other.
    static std::string Achievement(int level);
    /// The fifty achievement identifiers, level 1 first.
    static const std::array<std::string, kReportedLevels>& AllAchievements();
    /// The score reported for a level won `secondsSinceLoad` after its scene loaded (≥ 0).
    static long long ScoreFor(float secondsSinceLoad);

    /// Tells the game-services back end which leaderboards and achievements exist (at start).
    static void ConfigureBackEnd();

    /// With network: reports ScoreFor(secondsSinceLoad) to the level's leaderboard (1 … 50).
    static void SubmitScoreIOS(int levelToOpen, float secondsSinceLoad);
    /// With network: the level's achievement at 100 % without a banner (1 … 50).
    static void UnlockAchievementIOS(int levelToOpen);
    /// Registers all fifty achievements.
    static void LoadAchievementIOS();
    /// The sign-in result: on success LoadAchievementIOS.
    static void HandleOnAuthFinished(bool success);

    /// For the profile page: the player's best score of a level, if any was reported.
    static std::optional<long long> BestScore(int level);
    /// For the profile page: whether the level's achievement was won.
    static bool AchievementWon(int level);
};

}  // namespace game
