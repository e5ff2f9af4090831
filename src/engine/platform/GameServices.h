#pragma once
// The stand-in for the platform's game services (sign-in, leaderboards, achievements): a local
// service that signs the player in at once and keeps the scores and achievements in its own
// SQLite file, services.db, beside the saved progress.
//
// The file is as crash-safe as the saved progress: WAL with synchronous=FULL, every report
// committed in its own transaction before the call returns; at opening it must pass SQLite's
// integrity check and have our tables, else it is moved aside as services.db.corrupt-<UTC time>
// (kept, not deleted) and a fresh file starts. Reads come from memory.
//
// A leaderboard keeps the player's best score: the smallest one (the leaderboards of this game
// hold times). Without Open() the service keeps everything in memory.
//
//   engine::GameServices::OnSignInFinished("GameManager", [](bool ok) { … });
//   engine::GameServices::Connect();                       // signs in, then calls the handlers
//   if (engine::GameServices::IsSignedIn()) engine::GameServices::ReportScore(42, "lead7");

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class GameServices {
public:
    static constexpr const char* kFileName = "services.db";

    struct Score {
        std::string leaderboard;
        long long best = 0;   ///< the smallest score reported
        int reports = 0;      ///< how many scores were reported
        std::string updated;  ///< UTC time of the last report
    };
    struct Achievement {
        std::string id;
        bool registered = false;
        double percent = 0.0;  ///< the highest progress reported, 0 … 100
        std::string unlocked;  ///< UTC time it reached 100 %, "" while locked
    };

    // --- what the game calls ---
    /// Starts the connection and signs the player in (at once, on a desktop), then calls every
    /// sign-in-finished handler with the result. May be called repeatedly.
    static void Connect();
    /// Adds a handler of the sign-in-finished event under a key; the same key again replaces it.
    static void OnSignInFinished(const std::string& key, std::function<void(bool success)> handler);
    static void RemoveSignInFinished(const std::string& key);
    static bool IsSignedIn();
    static void RegisterAchievement(const std::string& id);
    /// Reports a score to a leaderboard; ignored (logged) when not signed in or unknown.
    static void ReportScore(long long score, const std::string& leaderboard);
    /// Reports progress of an achievement (percent, 100 = unlocked); showBanner is accepted and
    /// ignored on a desktop. Ignored (logged) when not signed in or unknown.
    static void ReportProgress(double percent, const std::string& id, bool showBanner);

    // --- reading (profile page, dump) ---
    static std::vector<Score> Scores();
    static std::optional<long long> BestScore(const std::string& leaderboard);
    static std::vector<Achievement> Achievements();
    static bool IsUnlocked(const std::string& id);

    // --- the back end's set-up ---
    /// The leaderboards and achievements the back end knows; reports to other names are refused.
    /// Empty lists accept every name.
    static void Configure(std::vector<std::string> leaderboards, std::vector<std::string> achievements);
    /// Keeps the service in `directory`/services.db (creating the directory), checking the file
    /// first. False (logged; the service then runs from memory) when no file can be used.
    static bool Open(const std::filesystem::path& directory);
    /// The file in use ("" when in memory).
    static std::filesystem::path path();
    /// Where a damaged file went at the last Open ("" when none did).
    static std::filesystem::path movedAside();
    /// Whether the next sign-ins succeed (scripts and tests: a failed sign-in).
    static void SetSignInSucceeds(bool succeeds);
    static void SignOut();
    /// Closes the file, forgets everything, no handlers, sign-ins succeed (tests).
    static void Reset();

    /// Reads a services file without changing it (the dump command). Nullopt (error set) when it
    /// cannot be read.
    struct Contents {
        std::vector<Score> scores;
        std::vector<Achievement> achievements;
    };
    static std::optional<Contents> ReadFile(const std::filesystem::path& file, std::string& error);
};

}  // namespace engine
