// The store's behaviour as the game sees it: typed keys, deletion, what survives a reopen, the
// data directory, and the failures it must ride out (an unwritable directory, a locked file).

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/ProgressStore.h"
#include "engine/store/ProgressStoreSystem.h"

namespace engine {
namespace {

using testing::LogLines;
using testing::TempDir;
using Mode = ProgressStore::CommitMode;

TEST(ProgressStore, KeyHoldsOneTypeAndReadsAsAbsentAsTheOther) {
    ProgressStore store;
    store.SetInt("Coin", 100);
    store.SetFloat("Sensitivity", 300.5f);
    EXPECT_EQ(store.GetInt("Coin"), 100);
    EXPECT_EQ(store.GetFloat("Coin", -1.0f), -1.0f);  // int key read as float: absent -> default
    EXPECT_EQ(store.GetFloat("Sensitivity"), 300.5f);
    EXPECT_EQ(store.GetInt("Sensitivity", 7), 7);
    EXPECT_EQ(store.GetInt("Missing"), 0);
    EXPECT_EQ(store.GetFloat("Missing"), 0.0f);
    EXPECT_TRUE(store.HasKey("Sensitivity"));
    EXPECT_FALSE(store.HasKey("Missing"));

    store.SetFloat("Coin", 2.5f);  // a write of the other type replaces the key's type
    EXPECT_EQ(store.GetInt("Coin", -1), -1);
    EXPECT_EQ(store.GetFloat("Coin"), 2.5f);

    store.DeleteKey("Coin");
    EXPECT_FALSE(store.HasKey("Coin"));
    store.DeleteAll();
    EXPECT_EQ(store.Size(), 0u);
}

// Every kind of change made over several frames is what a reopened file holds, in both commit
// modes, including extreme values and a wipe followed by new writes in the same frame.
TEST(ProgressStore, ChangesSurviveReopenInBothCommitModes) {
    for (Mode mode : {Mode::Inline, Mode::Worker}) {
        TempDir dir;
        {
            auto store = ProgressStore::Open(dir.path(), {}, mode);
            ASSERT_TRUE(store->IsPersistent());
            EXPECT_EQ(store->OpenOutcome(), ProgressDatabase::Outcome::Created);
            store->SetInt("Gone", 1);
            store->SetInt("Min", INT32_MIN);
            store->EndFrame();
            store->DeleteAll();
            store->SetInt("Max", INT32_MAX);
            store->SetInt("Min", INT32_MIN);
            store->SetFloat("Neg0", -0.0f);
            store->SetFloat("Tiny", 1.0e-40f);
            store->SetFloat("Big", 3.0e38f);
            store->SetFloat("Inf", INFINITY);
            store->SetFloat("Odd", 0.1f);
            store->SetInt("Deleted", 5);
            store->EndFrame();
            store->DeleteKey("Deleted");
            store->SetInt("Car1Duration", -3);
            store->EndFrame();
            store->SetInt("LastFrame", 9);  // not yet handed over: the destructor must still save it
        }
        auto store = ProgressStore::Open(dir.path(), {}, mode);
        EXPECT_EQ(store->OpenOutcome(), ProgressDatabase::Outcome::Opened);
        EXPECT_FALSE(store->HasKey("Gone"));
        EXPECT_FALSE(store->HasKey("Deleted"));
        EXPECT_EQ(store->GetInt("Max"), INT32_MAX);
        EXPECT_EQ(store->GetInt("Min"), INT32_MIN);
        EXPECT_EQ(store->GetFloat("Neg0", 1.0f), 0.0f);
        EXPECT_EQ(store->GetFloat("Tiny"), 1.0e-40f);
        EXPECT_EQ(store->GetFloat("Big"), 3.0e38f);
        EXPECT_EQ(store->GetFloat("Inf"), INFINITY);
        EXPECT_EQ(store->GetFloat("Odd"), 0.1f);
        EXPECT_EQ(store->GetInt("Car1Duration"), -3);
        EXPECT_EQ(store->GetInt("LastFrame"), 9);
        EXPECT_EQ(store->Size(), 9u);
        // The start made a backup of the file it opened.
        EXPECT_TRUE(std::filesystem::exists(dir / "progress.backup.db"));
    }
}

TEST(ProgressStore, NanFloatSurvivesReopen) {
    TempDir dir;
    {
        auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        store->SetFloat("Nan", std::nanf("1"));
    }
    auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
    EXPECT_EQ(store->OpenOutcome(), ProgressDatabase::Outcome::Opened);
    EXPECT_TRUE(std::isnan(store->GetFloat("Nan")));
}

TEST(ProgressStore, KeysAreDataNeverSql) {
    TempDir dir;
    const std::string nasty = "x'); DROP TABLE prefs; --\xe2\x82\xac";
    {
        auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        store->SetInt(nasty, 4);
        store->SetInt("Coin", 100);
        store->SetInt(std::string(ProgressDatabase::kMaxKeyBytes + 1, 'k'), 1);  // refused, logged
        EXPECT_EQ(store->Size(), 2u);
    }
    auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
    EXPECT_EQ(store->OpenOutcome(), ProgressDatabase::Outcome::Opened);
    EXPECT_EQ(store->GetInt(nasty), 4);
    EXPECT_EQ(store->GetInt("Coin"), 100);
}

TEST(ProgressStore, CreatesNestedDataDirectory) {
    TempDir dir;
    auto store = ProgressStore::Open(dir / "a/b/ridgeback", {}, Mode::Inline);
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(std::filesystem::exists(dir / "a/b/ridgeback/progress.db"));
}

TEST(ProgressStore, UnwritableDirectoryPlaysFromMemory) {
    TempDir dir;
    testing::WriteBytes(dir / "file", "not a directory");
    LogLines log;
    std::vector<std::filesystem::path> targets = {dir / "file/ridgeback"};  // cannot be created
    if (geteuid() != 0) {  // root writes anywhere, so only others can test a read-only directory
        std::filesystem::create_directory(dir / "ro");
        std::filesystem::permissions(dir / "ro",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        targets.push_back(dir / "ro");
    }
    for (const auto& target : targets) {
        auto store = ProgressStore::Open(target, {}, Mode::Inline);
        EXPECT_FALSE(store->IsPersistent());
        store->SetInt("Coin", 5);  // plays on from memory
        store->EndFrame();
        EXPECT_EQ(store->GetInt("Coin"), 5);
    }
    EXPECT_TRUE(log.Has({"error", "cannot create the data directory", "file/ridgeback", "playing from memory"}))
        << log.Text();
    if (targets.size() > 1) {
        EXPECT_TRUE(log.Has({"error", "Saved progress: cannot open", "progress.db", "playing from memory"}))
            << log.Text();
    }
}

// Another program holds the write lock: the commit fails, is logged once, the value stays in
// memory, and it reaches the file at the first frame after the lock is gone.
TEST(ProgressStore, LockedFileAtCommitRetriesNextFrame) {
    TempDir dir;
    LogLines log;
    auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->SetInt("Coin", 250);
    for (int frame = 0; frame < 3; ++frame) store->EndFrame();
    EXPECT_TRUE(store->CommitFailing());
    EXPECT_EQ(store->GetInt("Coin"), 250);
    EXPECT_TRUE(log.Has({"error", "could not commit", "locked", "1 changed keys stay in memory"})) << log.Text();
    int errors = 0;
    for (const auto& line : log.All()) errors += line.find("could not commit") != std::string::npos;
    EXPECT_EQ(errors, 1) << "one failure run is logged once, not every frame";

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store->EndFrame();
    EXPECT_FALSE(store->CommitFailing());
    EXPECT_TRUE(log.Has({"commits to", "work again"}));
    store.reset();
    EXPECT_EQ(ProgressStore::Open(dir.path(), {}, Mode::Inline)->GetInt("Coin"), 250);
}

// The same with the commit thread, while the game keeps playing: frames go on handing over
// changes while the commit waits for the lock, and the log counts the keys that failed even when
// the thread has already taken them up again for the retry.
TEST(ProgressStore, LockedFileOnTheCommitThreadLogsThePendingKeys) {
    TempDir dir;
    LogLines log;
    StoreOptions options;
    options.busyTimeoutMs = 20;
    auto store = ProgressStore::Open(dir.path(), options, Mode::Worker);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->SetInt("Coin", 1);
    store->SetInt("Oil", 50);
    store->SetInt("Level2", 1);
    store->EndFrame();
    // Play on until the failure is logged (it is, once the first commit has waited out the lock).
    for (int frame = 2; frame < 5000 && !log.Has({"could not commit"}); ++frame) {
        store->SetInt("Coin", frame);
        store->EndFrame();
        usleep(2000);
    }
    EXPECT_TRUE(log.Has({"error", "could not commit", "3 changed keys stay in memory"})) << log.Text();

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store->Flush());
    const std::int32_t coins = store->GetInt("Coin");
    store.reset();
    auto reopened = ProgressStore::Open(dir.path(), {}, Mode::Inline);
    EXPECT_EQ(reopened->GetInt("Coin"), coins);
    EXPECT_EQ(reopened->GetInt("Oil"), 50);
}

// Data directories that SQLite alone would answer with "unable to open database file": each is
// opened where it can be, or told with what is wrong and where.
TEST(DataDirectory, PathProblemsAreSolvedOrToldWithWhatAndWhere) {
    struct Case {
        const char* what;
        std::function<std::filesystem::path(const TempDir&)> make;  // the --data-dir to give
        bool persistent;                                            // the store gets its file
        std::vector<std::string> logged;                            // parts of one log line
    };
    const Case cases[] = {
        // ".." above the root is the root to the system, but SQLite refuses such a path.
        {"absolute path with .. above the root",
         [](const TempDir& d) { return std::filesystem::path("/../../..") / d.path().relative_path() / "up"; },
         true,
         {}},
        {"relative path with .. above the root",
         [](const TempDir& d) {
             std::filesystem::path p;
             for (int i = 0; i < 64; ++i) p /= "..";
             return p / d.path().relative_path() / "rel";
         },
         true,
         {}},
        // SQLite opens paths of at most 512 bytes: no retry can help, so say what to do.
        {"path longer than SQLite opens",
         [](const TempDir& d) {
             std::filesystem::path p = d.path();
             for (int i = 0; i < 5; ++i) p /= std::string(100, 'd');
             return p;
         },
         false,
         {"error", "is too long a path for SQLite", "choose a shorter --data-dir", std::string(100, 'd')}},
        // Something in the way of the save: the system's own words, not only SQLite's.
        {"progress.db is a directory",
         [](const TempDir& d) {
             std::filesystem::create_directories(d / "dir/progress.db");
             return d / "dir";
         },
         false,
         {"error", "cannot open", "dir/progress.db", "unable to open database file (Is a directory)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::filesystem::path target = c.make(dir);
        LogLines log;
        auto store = ProgressStore::Open(target, {}, Mode::Inline);
        EXPECT_EQ(store->IsPersistent(), c.persistent) << log.Text();
        store->SetInt("Coin", 7);
        store->EndFrame();
        if (c.persistent) {
            store.reset();
            EXPECT_EQ(ProgressStore::Open(target, {}, Mode::Inline)->GetInt("Coin"), 7);
        } else {
            EXPECT_FALSE(store->SaveProblem().empty());
            bool found = false;
            for (const auto& line : log.All()) {
                bool all = true;
                for (const auto& part : c.logged) all = all && line.find(part) != std::string::npos;
                found = found || all;
            }
            EXPECT_TRUE(found) << log.Text();
        }
    }
}

// A WAL or shared-memory file that is a symbolic link is not the save's own: the link is moved
// aside (what it points to is left alone) and the save opens, instead of failing to open.
TEST(DataDirectory, SymlinkedWalOrShmIsMovedAside) {
    for (const char* suffix : {"-wal", "-shm"}) {
        SCOPED_TRACE(suffix);
        TempDir dir;
        ProgressStore::Open(dir.path(), {}, Mode::Inline)->SetInt("Coin", 9);
        testing::WriteBytes(dir / "elsewhere", "not the save's");
        std::filesystem::create_symlink(dir / "elsewhere", dir / (std::string("progress.db") + suffix));
        LogLines log;
        auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        ASSERT_TRUE(store->IsPersistent()) << log.Text();
        EXPECT_EQ(store->GetInt("Coin"), 9);
        EXPECT_TRUE(log.Has(
            {"error", std::string("progress.db") + suffix, "is a symbolic link (to", "elsewhere", "moved the link to"}))
            << log.Text();
        EXPECT_EQ(testing::ReadBytes(dir / "elsewhere"), "not the save's");
        EXPECT_EQ(dir.Files(std::string("progress.db") + suffix + ".link-").size(), 1u);
        store->SetInt("Coin", 10);
        store.reset();
        EXPECT_EQ(ProgressStore::Open(dir.path(), {}, Mode::Inline)->GetInt("Coin"), 10);
        EXPECT_EQ(testing::ReadBytes(dir / "elsewhere"), "not the save's");
    }
}

TEST(DataDirectory, OptionThenXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/xdg", 1);
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(DataDirectory("saves"), std::filesystem::current_path() / "saves");      // made absolute
    EXPECT_EQ(DataDirectory("/../../xdg/../saves"), std::filesystem::path("/saves"));  // as the system reads it
    EXPECT_EQ(DataDirectory(""), std::filesystem::path("/xdg/ridgeback"));
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(DataDirectory(""), std::filesystem::path("/home/p/.local/share/ridgeback"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataDirectory(""), std::filesystem::path("/home/p/.local/share/ridgeback"));
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(PlayerPrefs, FacadeUsesTheInstalledStoreAndDefaultsToMemory) {
    PlayerPrefs::SetInt("Coin", 3);
    EXPECT_FALSE(PlayerPrefs::Store().IsPersistent());
    TempDir dir;
    auto previous = PlayerPrefs::Install(ProgressStore::Open(dir.path(), {}, Mode::Inline));
    EXPECT_EQ(previous->GetInt("Coin"), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("Coin"));
    PlayerPrefs::SetFloat("SteerSpeed", 50.0f);
    EXPECT_EQ(PlayerPrefs::GetFloat("SteerSpeed"), 50.0f);
    PlayerPrefs::Install(nullptr);  // closes (and saves) the file store
    EXPECT_FALSE(PlayerPrefs::HasKey("SteerSpeed"));
    EXPECT_EQ(ProgressStore::Open(dir.path(), {}, Mode::Inline)->GetFloat("SteerSpeed"), 50.0f);
}

// The frame's end commits: after it, another reader of the file sees the frame's writes.
TEST(ProgressStoreSystem, CommitsTheCurrentStoreAtTheEndOfEachFrame) {
    TempDir dir;
    Engine engine;
    ProgressStoreSystem system;
    engine.AddSystem(system, ProgressStoreSystem::kOrder);
    PlayerPrefs::Install(ProgressStore::Open(dir.path(), {}, Mode::Inline));
    PlayerPrefs::SetInt("Coin", 3);
    std::string error;
    EXPECT_TRUE(ProgressDatabase::ReadFile(dir / "progress.db", error)->empty());
    engine.RunEndFrame();
    const auto values = ProgressDatabase::ReadFile(dir / "progress.db", error);
    ASSERT_TRUE(values) << error;
    EXPECT_EQ(*values, (ProgressDatabase::Values{{"Coin", StoreValue::Int(3)}}));
    engine.RemoveSystem(system);
    PlayerPrefs::Install(nullptr);
}

// Progress that cannot be saved is told to the player through the game's notice, with the
// reason and the place; a notice that is busy is tried again the next frame, and told once.
TEST(ProgressStoreSystem, TellsThePlayerWhenProgressCannotBeSaved) {
    TempDir dir;
    testing::WriteBytes(dir / "file", "not a directory");
    Engine engine;
    ProgressStoreSystem system;
    std::vector<std::string> shown;
    int busyFrames = 1;
    system.SetNotice([&](const std::string& text) {
        if (busyFrames-- > 0) return false;
        shown.push_back(text);
        return true;
    });
    engine.AddSystem(system, ProgressStoreSystem::kOrder);
    PlayerPrefs::Install(ProgressStore::Open(dir / "file/ridgeback", {}, Mode::Inline));
    for (int frame = 0; frame < 4; ++frame) engine.RunEndFrame();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Progress cannot be saved: Not a directory (see the log)");

    // A store that saves fine tells nothing.
    shown.clear();
    PlayerPrefs::Install(ProgressStore::Open(dir / "good", {}, Mode::Inline));
    PlayerPrefs::SetInt("Coin", 1);
    engine.RunEndFrame();
    EXPECT_TRUE(shown.empty());
    engine.RemoveSystem(system);
    PlayerPrefs::Install(nullptr);
}

// Writes of the last frame and of OnDestroy reach the disk when the engine shuts down, with the
// commit thread still running and the store still installed.
TEST(ProgressStoreSystem, ShutdownFlushesTheCommitThread) {
    TempDir dir;
    ProgressStoreSystem system;
    {
        Engine engine;
        engine.AddSystem(system, ProgressStoreSystem::kOrder);
        PlayerPrefs::Install(ProgressStore::Open(dir.path(), {}, Mode::Worker));
        PlayerPrefs::SetInt("Coin", 1);
        engine.RunEndFrame();
        PlayerPrefs::SetInt("Coin", 2);  // after the last frame's end
    }
    std::string error;
    const auto values = ProgressDatabase::ReadFile(dir / "progress.db", error);
    ASSERT_TRUE(values) << error;
    EXPECT_EQ(*values, (ProgressDatabase::Values{{"Coin", StoreValue::Int(2)}}));
    PlayerPrefs::Install(nullptr);
}

}  // namespace
}  // namespace engine
