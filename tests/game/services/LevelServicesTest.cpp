// The leaderboards and achievements of the levels, the reports of a won level, and the local
// game-services file: kept across runs, crash-safe, a damaged file moved aside.
#include "game/services/LevelServices.h"

#include "engine/core/Debug.h"
#include "engine/net/Network.h"
#include "engine/platform/GameServices.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

using engine::GameServices;
using game::LevelServices;

namespace {

// The tests drive the levels' reports through LevelServices and read the results back from
// GameServices, whose state is static and shared, so it is reset before and after each test. A
// restart is played by Reset followed by Open on the same directory, which leaves the file as the
// only source of what is read next. Only the tests that call Open use that directory.
class Services : public ::testing::Test {
protected:
    void SetUp() override {
        GameServices::Reset();
        LevelServices::ConfigureBackEnd();
        engine::Network::SetOverride(true);
        // The process id and test name keep tests that run side by side out of each other's files.
        // Clearing the directory covers a process id that comes round again.
        dir = std::filesystem::path(::testing::TempDir()) /
              ("rb-services-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override {
        GameServices::Reset();
        engine::Network::Reset();
    }
    std::filesystem::path dir;
    engine::LogCapture log;
};

TEST(LevelServicesTable, EachMainLevelHasItsLeaderboardAndAchievement) {
    struct Row {
        int level;
        const char* board;
        const char* achievement;
    };
    // The rows sit at both ends of each run of consecutive numbers: level 1 has 70020355, so level
    // 27 has 70020355 + 26 = 70020381, and level 28 starts a new run. Levels above 50, zero and
    // negative levels give empty strings.
    const Row rows[] = {
        {1, "lead1", "70020355"},
        {27, "lead27", "70020381"},
        {28, "lead28", "70020562"},
        {32, "lead32", "70020566"},
        {33, "lead33", "70020593"},
        {34, "lead34", "70020595"},  // one number skipped
        {37, "lead37", "70020598"},
        {38, "lead38", "70020622"},
        {45, "lead45", "70020629"},
        {46, "lead46", "70020682"},
        {50, "lead50", "70020686"},
        {51, "", ""},
        {55, "", ""},
        {0, "", ""},
        {-3, "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(LevelServices::Leaderboard(r.level), r.board) << r.level;
        EXPECT_EQ(LevelServices::Achievement(r.level), r.achievement) << r.level;
    }
    const auto& all = LevelServices::AllAchievements();
    // Counted through a set, so an id listed twice counts once.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 50u);
}

TEST_F(Services, AWonLevelReportsOnlyWithNetworkAndSignedInAndOnlyMainLevels) {
    // Not signed in yet: nothing arrives.
    LevelServices::SubmitScoreIOS(7, 61.4f);
    EXPECT_FALSE(GameServices::BestScore("lead7"));

    GameServices::OnSignInFinished("GameManager", LevelServices::HandleOnAuthFinished);
    GameServices::OnSignInFinished("GameManager", LevelServices::HandleOnAuthFinished);  // replaced, not doubled
    GameServices::Connect();
    ASSERT_TRUE(GameServices::IsSignedIn());
    EXPECT_EQ(GameServices::Achievements().size(), 50u);  // the sign-in registered them all

    LevelServices::SubmitScoreIOS(7, 61.4f);
    LevelServices::SubmitScoreIOS(7, 58.6f);  // a better (smaller) time
    LevelServices::SubmitScoreIOS(7, 75.0f);
    // 58.6 is kept as 59, so times are rounded rather than cut, and the slower 75.0 sent
    // afterwards does not replace it.
    EXPECT_EQ(LevelServices::BestScore(7), 59);
    LevelServices::UnlockAchievementIOS(34);
    LevelServices::UnlockAchievementIOS(34);  // a repeated unlock changes nothing
    EXPECT_TRUE(LevelServices::AchievementWon(34));
    EXPECT_TRUE(GameServices::IsUnlocked("70020595"));

    // The second series reports nothing, even connected.
    LevelServices::SubmitScoreIOS(55, 30.0f);
    LevelServices::UnlockAchievementIOS(55);
    // Without network nothing is sent.
    engine::Network::SetOverride(false);
    LevelServices::SubmitScoreIOS(8, 30.0f);
    LevelServices::UnlockAchievementIOS(8);
    // The one score is lead7; a report let through for level 55 or 8 would add a second.
    EXPECT_EQ(GameServices::Scores().size(), 1u);
    EXPECT_FALSE(LevelServices::AchievementWon(8));
    int unlocked = 0;
    // Registration alone leaves the unlocked text empty, so only level 34 counts among the 50
    // entries.
    for (const auto& a : GameServices::Achievements()) unlocked += a.unlocked.empty() ? 0 : 1;
    EXPECT_EQ(unlocked, 1);

    // A failed sign-in skips the registration, and the delayed calls then send nothing.
    GameServices::Reset();
    LevelServices::ConfigureBackEnd();
    engine::Network::SetOverride(true);
    GameServices::SetSignInSucceeds(false);
    GameServices::OnSignInFinished("GameManager", LevelServices::HandleOnAuthFinished);
    GameServices::Connect();
    EXPECT_FALSE(GameServices::IsSignedIn());
    EXPECT_TRUE(GameServices::Achievements().empty());
    LevelServices::SubmitScoreIOS(3, 20.0f);
    EXPECT_FALSE(LevelServices::BestScore(3));
}

TEST_F(Services, ScoresAndAchievementsSurviveARestartAndADamagedFileIsMovedAside) {
    ASSERT_TRUE(GameServices::Open(dir));
    GameServices::Connect();
    LevelServices::SubmitScoreIOS(12, 40.0f);
    LevelServices::UnlockAchievementIOS(12);
    // Ends the session, so the score and the achievement checked below must come from the file.
    GameServices::Reset();

    LevelServices::ConfigureBackEnd();
    ASSERT_TRUE(GameServices::Open(dir));
    EXPECT_EQ(LevelServices::BestScore(12), 40);
    EXPECT_TRUE(LevelServices::AchievementWon(12));
    EXPECT_FALSE(GameServices::IsSignedIn());  // sign-in lasts a session
    std::string error;
    // Reads the file itself, not the state of the open service.
    auto contents = GameServices::ReadFile(dir / "services.db", error);
    ASSERT_TRUE(contents) << error;
    EXPECT_EQ(contents->scores.size(), 1u);
    GameServices::Reset();

    struct Row {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
    };
    const Row rows[] = {
        {"garbage",
         [](const std::filesystem::path& f) { std::ofstream(f, std::ios::trunc) << std::string(5000, 'x'); }},
        {"torn header",
         [](const std::filesystem::path& f) {
             // Opening for both reading and writing keeps the contents: only bytes 100 to 299 are
             // overwritten, and the first 100 stay intact.
             std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
             s.seekp(100);
             s << std::string(200, '\x07');
         }},
    };
    for (const Row& r : rows) {
        // The second round starts from the new file that replaced the damaged one. The score gives
        // the file contents, so the empty score list below shows that nothing was taken over from
        // it.
        ASSERT_TRUE(GameServices::Open(dir));
        GameServices::Connect();
        LevelServices::SubmitScoreIOS(1, 10.0f);
        GameServices::Reset();
        // These are the names of SQLite's write-ahead log files. Left in place, they could supply
        // good pages over the damaged ones; removing one that does not exist is no error.
        for (const char* s : {"-wal", "-shm"}) std::filesystem::remove(dir.string() + "/services.db" + s);
        r.spoil(dir / "services.db");
        // Drops earlier messages, so the error found below comes from this Open.
        log.Clear();
        LevelServices::ConfigureBackEnd();
        ASSERT_TRUE(GameServices::Open(dir)) << r.what;
        EXPECT_FALSE(GameServices::movedAside().empty()) << r.what;
        EXPECT_TRUE(std::filesystem::exists(GameServices::movedAside())) << r.what;  // kept, not deleted
        EXPECT_TRUE(GameServices::Scores().empty()) << r.what;
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "was damaged")) << r.what;
        GameServices::Reset();
    }
}

// A report that returned is on disk: a process killed at any moment leaves a sound file with
// every acknowledged report.
TEST_F(Services, AKilledProcessKeepsEveryReportThatReturned) {
    std::filesystem::create_directories(dir);
    int acknowledgedInAll = 0;
    for (int round = 0; round < 3; ++round) {
        // The child writes its counter to the pipe after each report returns, so a number read
        // here acknowledges that report and those before it.
        int pipeFd[2];
        ASSERT_EQ(pipe(pipeFd), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFd[0]);
            // The fork copied the parent's service state, so the child starts afresh. It leaves
            // through _exit, which skips the exit handlers and buffered output inherited from the
            // parent.
            GameServices::Reset();
            LevelServices::ConfigureBackEnd();
            if (!GameServices::Open(dir)) _exit(3);
            GameServices::Connect();
            for (int i = 1; i < 100000; ++i) {
                // Scores fall as i grows, so each report is its board's new best: i = 1 sends
                // 999999 to lead2, i = 50 sends 999950 to lead1.
                GameServices::ReportScore(1000000 - i, "lead" + std::to_string(1 + i % 50));
                if (write(pipeFd[1], &i, sizeof i) != sizeof i) _exit(4);
            }
            _exit(0);
        }
        // Without this the parent would hold a write end itself, and read would block for good,
        // not return 0, if the child ended early.
        close(pipeFd[1]);
        int acknowledged = 0, n = 0;
        // 20, 57 and 94 reports, so the kill falls at a different depth each round.
        const int killAfter = 20 + round * 37;
        while (acknowledged < killAfter && read(pipeFd[0], &n, sizeof n) == sizeof n) acknowledged = n;
        // The child does not wait for the parent, so it may be in the middle of a later report.
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the parent opens the same file.
        waitpid(child, &status, 0);
        close(pipeFd[0]);
        ASSERT_EQ(acknowledged, killAfter);
        acknowledgedInAll += acknowledged;

        GameServices::Reset();
        LevelServices::ConfigureBackEnd();
        ASSERT_TRUE(GameServices::Open(dir));
        EXPECT_TRUE(GameServices::movedAside().empty()) << "the file was damaged";
        int reports = 0;
        for (const auto& s : GameServices::Scores()) reports += s.reports;
        // At least 20, then 77, then 171. More is allowed, since the child may have finished
        // reports whose numbers were not read.
        EXPECT_GE(reports, acknowledgedInAll);  // every round adds its reports
        // After 20 acknowledged reports the last went to lead21 with 999980; a later report to
        // that board can only have lowered it.
        const auto board = "lead" + std::to_string(1 + acknowledged % 50);
        ASSERT_TRUE(GameServices::BestScore(board));
        EXPECT_LE(*GameServices::BestScore(board), 1000000 - acknowledged);
        GameServices::Reset();
    }
}

TEST_F(Services, TheDumpCommandPrintsThemAsJson) {
    ASSERT_TRUE(GameServices::Open(dir));
    // The handler registers all 50 achievements at sign-in, so the dump also has locked ones to
    // show.
    GameServices::OnSignInFinished("GameManager", LevelServices::HandleOnAuthFinished);
    GameServices::Connect();
    LevelServices::SubmitScoreIOS(28, 33.2f);
    LevelServices::UnlockAchievementIOS(28);
    // The command runs as a process of its own and sees only what is in the file.
    GameServices::Reset();
    const std::string command =
        std::string(RB_BINARY_DIR) + "/ridgeback services dump --data-dir '" + dir.string() + "'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // pclose returns the command's exit status, so a failed command shows its output here.
    ASSERT_EQ(pclose(p), 0) << out;
    EXPECT_NE(out.find("\"lead28\": {\n      \"best\": 33,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"70020562\": {\n      \"percent\": 100.0,"), std::string::npos) << out;
    // Level 1's achievement, registered but never won: no unlock time, hence null.
    EXPECT_NE(
        out.find("\"70020355\": {\n      \"percent\": 0.0,\n      \"registered\": true,\n      \"unlocked\": null"),
        std::string::npos)
        << out;
}

}  // namespace
