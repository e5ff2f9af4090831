// A damaged progress.db: the game starts, the file is moved aside (never deleted), the backup
// comes back if it passes its own check, else a fresh store works; the log says which.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <random>

#include "FaultVfs.h"
#include "StoreTestSupport.h"
#include "engine/core/Debug.h"
#include "engine/store/ProgressStore.h"

namespace engine {
namespace {

using testing::LogLines;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Mode = ProgressStore::CommitMode;
using Outcome = ProgressDatabase::Outcome;

std::string Garbage(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

// A save as a player has it: about a hundred keys of both types.
void WriteSave(const std::filesystem::path& dir, int coins) {
    auto store = ProgressStore::Open(dir, {}, Mode::Inline);
    store->SetInt("Coin", coins);
    for (int n = 1; n <= 60; ++n) store->SetInt("Level" + std::to_string(n), n % 2);
    for (int c = 1; c <= 5; ++c) store->SetInt("Car" + std::to_string(c) + "Duration", 100 - c);
    store->SetFloat("Sensitivity", 300.0f);
    store->SetFloat("SteerSpeed", 50.0f);
}

struct Case {
    const char* what;
    bool withBackup;
    bool damagedBackup;
    Outcome expected;
    const char* logged;
};

TEST(DamagedFile, GarbageIsMovedAsideAndBackupOrFreshStoreTakesOver) {
    const Case cases[] = {
        // No backup: a fresh store, and the log says so.
        {"no backup", false, false, Outcome::StartedFresh,
         "no usable backup (there is none); started from a fresh store"},
        // A sound backup replaces the damaged file.
        {"good backup", true, false, Outcome::RestoredFromBackup, "restored"},
        // The backup is garbage too: fresh store, the log names the backup's problem.
        {"damaged backup", true, true, Outcome::StartedFresh, "no usable backup (it is damaged too"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.withBackup) {
            WriteSave(dir.path(), 777);                         // first start: file and backup
            ProgressStore::Open(dir.path(), {}, Mode::Inline);  // second start: backup of the 777 save
        }
        if (c.damagedBackup) WriteBytes(dir / "progress.backup.db", Garbage(8192, 2));
        const std::string garbage = Garbage(10000, 1);
        WriteBytes(dir / "progress.db", garbage);

        LogLines log;
        auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        EXPECT_EQ(store->OpenOutcome(), c.expected);
        ASSERT_TRUE(store->IsPersistent());
        const auto aside = dir.Files("progress.db.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), garbage) << "the damaged file is kept as it was";
        EXPECT_TRUE(log.Has({"error", "progress.db is damaged", "moved it to", aside[0].filename().string()}))
            << log.Text();
        EXPECT_TRUE(log.Has({c.logged})) << log.Text();
        EXPECT_EQ(store->GetInt("Coin"), c.expected == Outcome::RestoredFromBackup ? 777 : 0);

        // The store that took over works and saves.
        store->SetInt("Oil", 42);
        store.reset();
        auto again = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        EXPECT_EQ(again->OpenOutcome(), Outcome::Opened);
        EXPECT_EQ(again->GetInt("Oil"), 42);
    }
}

TEST(DamagedFile, MissingFileComesBackFromItsBackup) {
    TempDir dir;
    WriteSave(dir.path(), 321);
    ProgressStore::Open(dir.path(), {}, Mode::Inline);  // a start that backs up the save
    std::filesystem::remove(dir / "progress.db");
    LogLines log;
    auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
    EXPECT_EQ(store->OpenOutcome(), Outcome::RestoredFromBackup);
    EXPECT_EQ(store->GetInt("Coin"), 321);
    EXPECT_TRUE(log.Has({"warning", "progress.db is missing; restored it from the backup"})) << log.Text();
}

// Runs SQL on a file behind the game's back, as the sqlite3 shell would.
void Sql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << ": " << sql;
    sqlite3_close(db);
}

// A save of 777 coins with its backup taken by a second start.
void SaveWithBackup(const TempDir& dir) {
    WriteSave(dir.path(), 777);
    ProgressStore::Open(dir.path(), {}, Mode::Inline);
}

// Anything in place of progress.db that is not a sound save of this game is moved aside as it
// is (through a symbolic link nothing is written), the backup comes back, and the log says so
// as an error. The backup itself is never overwritten by what was found.
TEST(DamagedFile, OnlyOurOwnSoundFileIsASave) {
    struct Replacement {
        const char* what;
        std::function<void(const std::filesystem::path& file)> make;
    };
    const Replacement cases[] = {
        {"0-byte file", [](const auto& f) { WriteBytes(f, ""); }},
        {"new empty SQLite file", [](const auto& f) { Sql(f, "PRAGMA user_version=1"); }},
        {"another program's database", [](const auto& f) { Sql(f, "PRAGMA application_id=1234; CREATE TABLE t(x)"); }},
        {"our table without our id",
         [](const auto& f) {
             Sql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value, "
                    "crc INTEGER NOT NULL) WITHOUT ROWID");
         }},
        {"our id without the tables",
         [](const auto& f) { Sql(f, "PRAGMA application_id=1380076337; CREATE TABLE t(x)"); }},
    };
    for (const Replacement& c : cases) {
        for (bool viaLink : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (viaLink ? " behind a symbolic link" : ""));
            TempDir dir;
            SaveWithBackup(dir);
            const std::string backup = ReadBytes(dir / "progress.backup.db");
            std::filesystem::remove(dir / "progress.db");
            TempDir elsewhere;
            const std::filesystem::path made = viaLink ? elsewhere / "other.db" : dir / "progress.db";
            c.make(made);
            if (viaLink) std::filesystem::create_symlink(made, dir / "progress.db");
            const std::string bytes = ReadBytes(made);

            LogLines log;
            auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
            EXPECT_EQ(store->OpenOutcome(), Outcome::RestoredFromBackup);
            EXPECT_EQ(store->GetInt("Coin"), 777);
            const auto aside = dir.Files("progress.db.corrupt-");
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_EQ(std::filesystem::is_symlink(aside[0]), viaLink);
            EXPECT_TRUE(ReadBytes(viaLink ? made : aside[0]) == bytes) << "left untouched";
            EXPECT_TRUE(log.Has({"error", "progress.db is damaged", "moved it to"})) << log.Text();
            EXPECT_TRUE(ReadBytes(dir / "progress.backup.db") == backup) << "the backup is kept";
            store.reset();
            EXPECT_EQ(ProgressStore::Open(dir.path(), {}, Mode::Inline)->GetInt("Coin"), 777);
        }
    }
}

// Rows deleted, or made to fail their own check, behind the game's back: the rows that pass
// their check are kept, only the others come from the backup, and the log names them.
TEST(DamagedFile, BadRowsAloneComeFromTheBackup) {
    struct Tamper {
        const char* what;
        const char* sql;
        const char* logged;
        int level3;  ///< Level3 after the start: 1 from the backup, 5 where its row is sound.
    };
    const Tamper cases[] = {
        {"rows deleted", "DELETE FROM prefs WHERE key IN ('Level3', 'Level4')",
         "the table holds 66 rows where the save recorded 68", 1},
        {"a value changed", "UPDATE prefs SET value = 99 WHERE key = 'Level3'", "1 rows fail their check", 1},
        {"a row added", "INSERT INTO prefs VALUES('Cheat', 0, 5, 0)", "the table holds 69 rows", 5},
    };
    for (const Tamper& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteSave(dir.path(), 1500);
        {
            auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);  // backs up the 1500 save
            store->SetInt("Coin", 2000);
            store->SetInt("Level3", 5);
            store->SetInt("Level4", 6);
            store->EndFrame();
        }
        Sql(dir / "progress.db", c.sql);
        LogLines log;
        auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        EXPECT_EQ(store->GetInt("Coin"), 2000) << "a sound row is kept";
        EXPECT_EQ(store->GetInt("Level3"), c.level3) << "a damaged row comes from the backup";
        EXPECT_FALSE(store->HasKey("Cheat"));
        EXPECT_TRUE(log.Has({"error", "whole-table check failed", c.logged})) << log.Text();
        EXPECT_TRUE(
            log.Has({"kept the", "taken from the backup or lost", c.level3 == 1 ? "\"Level3\"" : "\"Cheat\" (lost"}))
            << log.Text();
        store.reset();
        auto again = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        EXPECT_EQ(again->OpenOutcome(), Outcome::Opened);
        EXPECT_EQ(again->GetInt("Coin"), 2000);
        EXPECT_EQ(again->GetInt("Level1"), 1);
    }
}

// A save of an earlier version (no summary table) opens with its values and gets the table;
// from then on rows deleted behind the game's back are noticed.
TEST(DamagedFile, SaveOfAnEarlierVersionIsKeptAndChecked) {
    TempDir dir;
    WriteSave(dir.path(), 640);
    Sql(dir / "progress.db", "DROP TABLE summary");
    auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
    EXPECT_EQ(store->OpenOutcome(), Outcome::Opened);
    EXPECT_EQ(store->GetInt("Coin"), 640);
    store.reset();
    Sql(dir / "progress.db", "DELETE FROM prefs WHERE key = 'Coin'");
    LogLines log;
    EXPECT_EQ(ProgressStore::Open(dir.path(), {}, Mode::Inline)->GetInt("Coin"), 640);
    EXPECT_TRUE(log.Has({"error", "whole-table check failed"})) << log.Text();
}

// A file holding fewer values than the backup does not replace it, unless the game itself
// saved to it since; then the backup it replaces is kept as the older one.
TEST(DamagedFile, BackupIsNotReplacedByLessUnlessTheGameSavedIt) {
    TempDir dir;
    SaveWithBackup(dir);
    // An older copy of the save (fewer keys, never written since) put back by hand.
    TempDir older;
    {
        auto store = ProgressStore::Open(older.path(), {}, Mode::Inline);
        store->SetInt("Coin", 3);
    }
    std::filesystem::remove(dir / "progress.db");
    std::filesystem::copy_file(older / "progress.db", dir / "progress.db");
    const std::string backup = ReadBytes(dir / "progress.backup.db");
    {
        LogLines log;
        auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        EXPECT_EQ(store->OpenOutcome(), Outcome::Opened);
        EXPECT_TRUE(log.Has({"warning", "holds fewer values", "the backup", "stays as it is"})) << log.Text();
    }
    EXPECT_TRUE(ReadBytes(dir / "progress.backup.db") == backup) << "the backup is kept";

    // The game wipes its own save (a reset): the next start backs that up, the old backup stays.
    { ProgressStore::Open(dir.path(), {}, Mode::Inline)->DeleteAll(); }
    ProgressStore::Open(dir.path(), {}, Mode::Inline);
    EXPECT_TRUE(ReadBytes(dir / "progress.backup.2.db") == backup) << "kept as the older backup";
    EXPECT_EQ(ProgressDatabase::ReadFile(dir / "progress.backup.db", *std::make_unique<std::string>())->size(), 0u);
}

// A start finds the backup holding what the save holds when nothing was saved since it was taken:
// it is not copied again. After a save, the next start copies it.
TEST(DamagedFile, TheBackupIsCopiedAgainOnlyAfterTheGameSaved) {
    TempDir dir;
    SaveWithBackup(dir);
    const auto userVersion = [&] {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2((dir / "progress.backup.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
        const int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return v;
    };
    Sql(dir / "progress.backup.db", "PRAGMA user_version = 7");  // a mark that a new copy would not keep
    EXPECT_EQ(ProgressStore::Open(dir.path(), {}, Mode::Inline)->GetInt("Coin"), 777);
    EXPECT_EQ(userVersion(), 7) << "nothing saved since the backup: not copied";
    ProgressStore::Open(dir.path(), {}, Mode::Inline)->SetInt("Coin", 778);
    ProgressStore::Open(dir.path(), {}, Mode::Inline);
    EXPECT_EQ(userVersion(), 0) << "copied after the save";
    std::string error;
    const auto backup = ProgressDatabase::ReadFile(dir / "progress.backup.db", error);
    ASSERT_TRUE(backup.has_value()) << error;
    EXPECT_TRUE(std::find(backup->begin(), backup->end(),
                          std::pair<std::string, StoreValue>{"Coin", StoreValue::Int(778)}) != backup->end());
}

// The save changed under a running game: the next commit notices, the file is made again and
// every value in memory is written to it; nothing of the run is lost.
TEST(DamagedFile, FileChangedWhileRunningIsRebuiltFromMemory) {
    struct Tamper {
        const char* what;
        std::function<void(const TempDir&)> tamper;
    };
    const Tamper cases[] = {
        {"deleted", [](const TempDir& d) { std::filesystem::remove(d / "progress.db"); }},
        {"truncated", [](const TempDir& d) { std::filesystem::resize_file(d / "progress.db", 0); }},
        {"replaced",
         [](const TempDir& d) {
             WriteBytes(d / "other.db", Garbage(9000, 3));
             std::filesystem::rename(d / "other.db", d / "progress.db");
         }},
        {"table dropped", [](const TempDir& d) { Sql(d / "progress.db", "DROP TABLE prefs"); }},
    };
    for (const Tamper& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        SaveWithBackup(dir);
        {
            auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
            store->SetInt("Coin", 900);
            store->EndFrame();
            c.tamper(dir);
            LogLines log;
            store->SetInt("Oil", 12);
            store->EndFrame();
            store->EndFrame();
            EXPECT_TRUE(log.Has({"error", "damaged during play"})) << log.Text();
            EXPECT_FALSE(store->CommitFailing()) << log.Text();
            EXPECT_EQ(store->SaveProblem(), "");
        }
        auto again = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        EXPECT_EQ(again->GetInt("Coin"), 900);
        EXPECT_EQ(again->GetInt("Oil"), 12);
        EXPECT_EQ(again->GetInt("Level1"), 1);
    }
}

// One byte flipped anywhere in the file: the store either notices (file moved aside, the backup
// restored) or holds exactly the values that were saved. It never opens with a wrong value.
TEST(DamagedFile, FlippedByteIsNoticedOrHarmless) {
    TempDir source;
    WriteSave(source.path(), 1234);
    const auto expected = ProgressStore::Open(source.path(), {}, Mode::Inline)->Snapshot();
    const std::string clean = ReadBytes(source / "progress.db");
    ASSERT_GT(clean.size(), 4096u);
    ASSERT_FALSE(std::filesystem::exists(source / "progress.db-wal")) << "closed cleanly";

    testing::FaultVfs::Register();
    testing::FaultVfs::SkipSync(true);
    StoreOptions options;
    options.vfs = testing::FaultVfs::kName;
    std::mt19937 rng(7);
    int noticed = 0;
    engine::Debug::SetLevel("off");
    // Every byte of the file header, then every third byte (each row, page header and cell
    // pointer is a few bytes wide, so each is hit), to keep the test quick.
    std::vector<std::size_t> offsets;
    for (std::size_t offset = 0; offset < clean.size(); offset += offset < 100 ? 1 : 3) offsets.push_back(offset);
    for (std::size_t offset : offsets) {
        std::string bytes = clean;
        bytes[offset] = static_cast<char>(bytes[offset] ^ (1 << (rng() % 8)));
        TempDir dir;
        WriteBytes(dir / "progress.db", bytes);
        WriteBytes(dir / "progress.backup.db", clean);
        ProgressDatabase::OpenResult r = ProgressDatabase::Open(dir.path(), options);
        ASSERT_NE(r.outcome, Outcome::Unavailable) << "offset " << offset;
        if (r.outcome == Outcome::Opened) {
            ASSERT_EQ(r.values, expected) << "silently wrong values, flip at offset " << offset;
        } else {
            ASSERT_EQ(r.outcome, Outcome::RestoredFromBackup) << "offset " << offset;
            ASSERT_EQ(r.values, expected);
            ASSERT_EQ(ReadBytes(r.movedAside), bytes);
            ++noticed;
        }
    }
    engine::Debug::SetLevel("info");
    testing::FaultVfs::SkipSync(false);
    EXPECT_GT(noticed, 0);
    std::printf("flips noticed: %d of %zu\n", noticed, offsets.size());
}

}  // namespace
}  // namespace engine
