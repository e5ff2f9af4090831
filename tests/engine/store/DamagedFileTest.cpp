// A damaged progress.db: the game starts, the file is moved aside (never deleted), the backup
// comes back if it passes its own check, else a fresh store works; the log says which.

#include <gtest/gtest.h>
#include <sqlite3.h>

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
  for (char& c : s)
    c = static_cast<char>(rng());
  return s;
}

// A save as a player has it: about a hundred keys of both types.
void WriteSave(const std::filesystem::path& dir, int coins) {
  auto store = ProgressStore::Open(dir, {}, Mode::Inline);
  store->SetInt("Coin", coins);
  for (int n = 1; n <= 60; ++n)
    store->SetInt("Level" + std::to_string(n), n % 2);
  for (int c = 1; c <= 5; ++c)
    store->SetInt("Car" + std::to_string(c) + "Duration", 100 - c);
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
      {"no backup", false, false, Outcome::StartedFresh, "no usable backup (there is none); started from a fresh store"},
      // A sound backup replaces the damaged file.
      {"good backup", true, false, Outcome::RestoredFromBackup, "restored"},
      // The backup is garbage too: fresh store, the log names the backup's problem.
      {"damaged backup", true, true, Outcome::StartedFresh, "no usable backup (it is damaged too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.withBackup) {
      WriteSave(dir.path(), 777); // first start: file and backup
      ProgressStore::Open(dir.path(), {}, Mode::Inline); // second start: backup of the 777 save
    }
    if (c.damagedBackup)
      WriteBytes(dir / "progress.backup.db", Garbage(8192, 2));
    const std::string garbage = Garbage(10000, 1);
    WriteBytes(dir / "progress.db", garbage);

    LogLines log;
    auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
    EXPECT_EQ(store->OpenOutcome(), c.expected);
    ASSERT_TRUE(store->IsPersistent());
    const auto aside = dir.Files("progress.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), garbage) << "the damaged file is kept as it was";
    EXPECT_TRUE(log.Has({"error", "progress.db is damaged", "moved it to", aside[0].filename().string()})) << log.Text();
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
  ProgressStore::Open(dir.path(), {}, Mode::Inline); // a start that backs up the save
  std::filesystem::remove(dir / "progress.db");
  LogLines log;
  auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
  EXPECT_EQ(store->OpenOutcome(), Outcome::RestoredFromBackup);
  EXPECT_EQ(store->GetInt("Coin"), 321);
  EXPECT_TRUE(log.Has({"warning", "progress.db is missing; restored it from the backup"})) << log.Text();
}

TEST(DamagedFile, EmptyFileIsAnEmptyStore) {
  TempDir dir;
  WriteBytes(dir / "progress.db", "");
  auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
  EXPECT_EQ(store->OpenOutcome(), Outcome::Opened);
  EXPECT_TRUE(dir.Files("progress.db.corrupt-").empty());
}

TEST(DamagedFile, ForeignDatabaseIsNotTakenOver) {
  TempDir dir;
  WriteSave(dir.path(), 5);
  ProgressStore::Open(dir.path(), {}, Mode::Inline); // a start that backs up the save
  // Another program's SQLite file where ours should be.
  {
    std::filesystem::remove(dir / "progress.db");
    sqlite3* db = nullptr;
    sqlite3_open((dir / "progress.db").c_str(), &db);
    sqlite3_exec(db, "PRAGMA application_id=1234; CREATE TABLE t(x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
  EXPECT_EQ(store->OpenOutcome(), Outcome::RestoredFromBackup);
  EXPECT_EQ(store->GetInt("Coin"), 5);
  EXPECT_EQ(dir.Files("progress.db.corrupt-").size(), 1u);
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
  for (std::size_t offset = 0; offset < clean.size(); offset += offset < 100 ? 1 : 3)
    offsets.push_back(offset);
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

} // namespace
} // namespace engine
