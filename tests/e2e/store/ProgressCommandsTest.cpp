// "ridgeback progress dump" prints the save as sorted JSON with types; "ridgeback progress reset"
// refuses without --yes and wipes with it; a damaged file is reported, not changed.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/store/ProgressStore.h"

// POSIX leaves this declaration to the program. It stays outside the unnamed namespace, where it
// would get internal linkage and no longer name the C library's variable.
extern char** environ;

namespace {

// exitCode stays -1 when the pipe or the spawn fails, and is -1 again when a signal ends the
// child, so -1 can't be mistaken for a real exit status (0 to 255).
struct Outcome {
    int exitCode = -1;
    std::string out;
};

// Runs the program with `args` (no shell), capturing standard output (and standard error in
// `errorFile`, when given).
Outcome Ridgeback(std::vector<std::string> args, const std::filesystem::path& errorFile = {}) {
    // The program path goes in before the pointers below are taken, because inserting can move the
    // strings.
    args.insert(args.begin(), RIDGEBACK_PROGRAM);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these actions in the order they are added. Without an errorFile its
    // standard error is inherited, so it shows up in the test's own output.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    pid_t pid = 0;
    Outcome run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        // The parent's copy of the write end must be closed before reading. While it is open, read
        // never reports end of file and the loop below would hang after the child exits.
        close(fds[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) run.out.append(buf, static_cast<size_t>(n));
        // The child is waited for after its output is drained. The other order would deadlock once
        // the child filled the pipe and blocked in write.
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        close(fds[1]);
    }
    close(fds[0]);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Gives each test a temporary save directory holding five keys. The tests rely on this exact set:
// the dump test lists the names, and the reset tests expect a count of 5.
class ProgressCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "rb-e2e-store-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        // The handle goes out of scope when SetUp returns, before a test starts the program on the
        // same directory.
        auto store = engine::ProgressStore::Open(dir_, {}, engine::ProgressStore::CommitMode::Inline);
        store->SetInt("Coin", 100);
        store->SetInt("Car1Duration", -4);
        store->SetFloat("Sensitivity", 300.5f);
        store->SetFloat("SteerSpeed", 0.1f);
        store->SetInt("Audio", 5);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// `--data-dir ""` is a mistake, not the default directory: the game and the commands refuse it
// with one line and the exit code of a usage error, and touch no save.
TEST_F(ProgressCommands, EmptyDataDirectoryIsRefused) {
    const std::vector<std::vector<std::string>> commands = {
        {"--headless", "--scene", "Empty", "--frames", "1", "--data-dir", ""},
        {"progress", "dump", "--data-dir", ""},
        {"progress", "reset", "--yes", "--data-dir", ""},
        {"services", "dump", "--data-dir", ""},
    };
    // Opened with O_TRUNC by each run, so the text read back belongs to the current command alone.
    const std::filesystem::path err = dir_ / "stderr.txt";
    for (const auto& args : commands) {
        Outcome run = Ridgeback(args, err);
        std::ifstream in(err);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(run.exitCode, 2) << args[0] << ": " << text;
        // The whole text is compared, so an extra line on standard error fails the test as well.
        EXPECT_EQ(text, "ridgeback: --data-dir: the value is empty; leave --data-dir out for the default directory "
                        "(see --help)\n")
            << args[0];
    }
}

TEST_F(ProgressCommands, DumpPrintsEveryKeySortedWithTypeAndValue) {
    Outcome run = Ridgeback({"progress", "dump", "--data-dir", dir_.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto json = nlohmann::json::parse(run.out);
    std::vector<std::string> keys;
    for (const auto& [key, _] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Audio", "Car1Duration", "Coin", "Sensitivity", "SteerSpeed"}));
    EXPECT_EQ(json["Coin"], nlohmann::json({{"type", "int"}, {"value", 100}}));
    EXPECT_EQ(json["Car1Duration"]["value"], -4);
    // 300.5 has an exact binary form, so the float that was stored equals the double literal here.
    EXPECT_EQ(json["Sensitivity"], nlohmann::json({{"type", "float"}, {"value", 300.5}}));
    // Searched in the raw text because parsing would lose the printed form. 0.1f widened to double
    // would print as 0.10000000149..., and the newline in the pattern shows that the digits stop
    // after 0.1.
    EXPECT_NE(run.out.find("0.1\n"), std::string::npos) << "a float prints as its shortest form: " << run.out;
    // The program's own --data-dir works too.
    EXPECT_EQ(nlohmann::json::parse(Ridgeback({"--data-dir", dir_.string(), "progress", "dump"}).out), json);
}

// A missing save counts as an empty one: exit code 0 and an empty object. A file that can't be
// read as a save gives exit code 1. Neither run may create or alter anything.
TEST_F(ProgressCommands, DumpOfMissingOrDamagedSave) {
    Outcome missing = Ridgeback({"progress", "dump", "--data-dir", (dir_ / "none").string()});
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(missing.out), nlohmann::json::object());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "none")) << "dump creates nothing";

    // The temporary stream closes at the end of the statement, so all 5000 bytes are on disk
    // before the program starts.
    std::ofstream(dir_ / "progress.db", std::ios::trunc) << std::string(5000, 'x');
    Outcome damaged = Ridgeback({"progress", "dump", "--data-dir", dir_.string()});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(std::filesystem::file_size(dir_ / "progress.db"), 5000u) << "dump changes nothing";
}

TEST_F(ProgressCommands, ResetRefusesWithoutYesAndWipesWithIt) {
    Outcome refused = Ridgeback({"progress", "reset", "--data-dir", dir_.string()});
    EXPECT_NE(refused.exitCode, 0);
    // The store is a temporary, gone by the end of the statement, so the next run doesn't meet a
    // handle held by the test.
    EXPECT_EQ(engine::ProgressStore::Open(dir_)->GetInt("Coin"), 100) << "nothing wiped";

    Outcome wiped = Ridgeback({"progress", "reset", "--yes", "--data-dir", dir_.string()});
    EXPECT_EQ(wiped.exitCode, 0);
    EXPECT_NE(wiped.out.find("Wiped 5 saved keys"), std::string::npos) << wiped.out;
    EXPECT_EQ(engine::ProgressStore::Open(dir_)->Size(), 0u);
    EXPECT_EQ(nlohmann::json::parse(Ridgeback({"progress", "dump", "--data-dir", dir_.string()}).out),
              nlohmann::json::object());
}

// Each reset keeps the save it wipes under a name of its own, and says where; a second reset
// does not take the first one's copy.
TEST_F(ProgressCommands, ResetKeepsEveryPreviousSaveAside) {
    std::vector<std::string> kept;
    // 0 marks the first pass, which wipes the five keys from SetUp. The second pass first saves
    // one key, Coin = 55, so the two kept copies differ in size and content.
    for (int coins : {0, 55}) {
        if (coins != 0) {
            auto store = engine::ProgressStore::Open(dir_, {}, engine::ProgressStore::CommitMode::Inline);
            store->SetInt("Coin", coins);
        }
        Outcome wiped = Ridgeback({"progress", "reset", "--yes", "--data-dir", dir_.string()});
        ASSERT_EQ(wiped.exitCode, 0);
        const auto at = wiped.out.find("the previous save is kept in ");
        ASSERT_NE(at, std::string::npos) << wiped.out;
        // 29 is the length of the phrase searched for above, so the substring starts at the path.
        std::string path = wiped.out.substr(at + 29);
        // Cut at a period followed by a newline, since the path itself may contain periods.
        path = path.substr(0, path.find(".\n"));
        kept.push_back(path);
    }
    ASSERT_NE(kept[0], kept[1]);
    std::string error;
    auto first = engine::ProgressDatabase::ReadFile(kept[0], error);
    ASSERT_TRUE(first) << error;
    // Read after the second reset, so five entries show that it left the first copy as it was.
    EXPECT_EQ(first->size(), 5u);
    auto second = engine::ProgressDatabase::ReadFile(kept[1], error);
    ASSERT_TRUE(second) << error;
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ(second->front().second.intValue, 55);
}

// A save left with its WAL by a crash: dump reads it all and leaves the files as they were.
TEST_F(ProgressCommands, DumpChangesNothingOfASaveWithAWal) {
    const std::filesystem::path crashed = dir_ / "crashed";
    std::filesystem::create_directory(crashed);
    {
        // The copy is made inside this block, while the store is open. SQLite normally folds the
        // WAL into the main file and removes it when the last connection closes, which would leave
        // nothing to test.
        auto store = engine::ProgressStore::Open(dir_, {}, engine::ProgressStore::CommitMode::Inline);
        store->SetInt("Coin", 4321);
        store->EndFrame();
        // Copied while the game holds it open: the file and its WAL as a crash leaves them.
        for (const char* name : {"progress.db", "progress.db-wal"})
            std::filesystem::copy_file(dir_ / name, crashed / name);
    }
    const auto walSize = std::filesystem::file_size(crashed / "progress.db-wal");
    // With an empty WAL the checks below would hold without proving anything.
    ASSERT_GT(walSize, 0u);
    const auto fileSize = std::filesystem::file_size(crashed / "progress.db");
    Outcome run = Ridgeback({"progress", "dump", "--data-dir", crashed.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // SetUp stored 100 under this key, so 4321 shows that the dump saw the newer write.
    EXPECT_EQ(nlohmann::json::parse(run.out)["Coin"]["value"], 4321);
    // An ASSERT, because file_size throws on a missing file and the next line would fail with a
    // less useful message.
    ASSERT_TRUE(std::filesystem::exists(crashed / "progress.db-wal")) << "dump checkpointed the WAL";
    EXPECT_EQ(std::filesystem::file_size(crashed / "progress.db-wal"), walSize);
    EXPECT_EQ(std::filesystem::file_size(crashed / "progress.db"), fileSize);
}

}  // namespace
