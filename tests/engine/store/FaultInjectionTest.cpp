// Every file-system call SQLite makes during a play session fails in turn, once or from then on,
// with an I/O error, a full disk or a report of damage: no crash, no damaged file (I/O errors
// and a full disk never make the store move the file aside), and once writing works again the
// file holds what the game has in memory. If the file could not even be opened, the session
// plays from memory and the next start finds the save it had before.

#include <gtest/gtest.h>

#include <cstdlib>

#include "FaultVfs.h"
#include "StoreTestSupport.h"
#include "engine/core/Debug.h"
#include "engine/store/ProgressStore.h"

namespace engine {
namespace {

using testing::FaultVfs;
using testing::LogLines;
using testing::TempDir;
using Mode = ProgressStore::CommitMode;
using Outcome = ProgressDatabase::Outcome;

StoreOptions FaultOptions() {
    FaultVfs::Register();
    StoreOptions options;
    options.vfs = FaultVfs::kName;
    // A session that could not open its file does not try again within the session, however
    // slowly it runs (the tests of trying again set their own delay).
    options.reopenDelayMs = 3'600'000;
    return options;
}

void WriteOriginal(const std::filesystem::path& dir) {
    auto store = ProgressStore::Open(dir, FaultOptions(), Mode::Inline);
    store->SetInt("Coin", 100);
    store->SetInt("Level1", 1);
    store->SetFloat("Sensitivity", 300.0f);
}

// A few frames of play: every kind of change, including a wipe and writes after it.
void Play(ProgressStore& store) {
    for (int frame = 1; frame <= 4; ++frame) {
        store.SetInt("Coin", 100 + frame);
        store.SetFloat("SteerSpeed", 1.5f * static_cast<float>(frame));
        if (frame == 2) store.DeleteKey("Level1");
        if (frame == 3) {
            store.DeleteAll();
            store.SetInt("Inited", 1);
        }
        store.SetInt("Level" + std::to_string(frame + 1), 1);
        store.EndFrame();
    }
}

struct Result {
    bool opened = false;  ///< The session had its file (not memory-only).
    long calls = 0;       ///< File-system calls of the session.
};

// Runs a session with the fault armed, then checks the file with the fault gone.
Result Session(long failAt, bool persistent, FaultVfs::Kind kind, ::testing::AssertionResult& ok) {
    TempDir dir;
    WriteOriginal(dir.path());
    const auto original = ProgressStore::Open(dir.path(), FaultOptions(), Mode::Inline)->Snapshot();

    Result result;
    ProgressDatabase::Values expected;
    FaultVfs::Arm(failAt, persistent, kind);
    {
        auto store = ProgressStore::Open(dir.path(), FaultOptions(), Mode::Inline);
        Play(*store);
        result.calls = FaultVfs::Calls();
        FaultVfs::Disarm();  // writing works again
        store->EndFrame();   // the next frame retries
        if (store->CommitFailing()) ok = ::testing::AssertionFailure() << "commit still failing after the fault ended";
        // A store that could not open its file (or, after reported damage, could not start a new
        // one) plays from memory, as logged; the file then keeps the save of before the session.
        result.opened = store->IsPersistent();
        expected = result.opened ? store->Snapshot() : original;
    }
    auto reopened = ProgressStore::Open(dir.path(), FaultOptions(), Mode::Inline);
    if (kind == FaultVfs::Kind::Damage) {
        // Reported damage makes the store move the file aside; the save must come back regardless.
        if (reopened->OpenOutcome() != Outcome::Opened && reopened->OpenOutcome() != Outcome::RestoredFromBackup)
            ok = ::testing::AssertionFailure() << "no usable file after the fault";
    } else if (reopened->OpenOutcome() != Outcome::Opened || !dir.Files("progress.db.corrupt-").empty()) {
        ok = ::testing::AssertionFailure() << "file damaged";
    }
    if (ok && reopened->Snapshot() != expected) ok = ::testing::AssertionFailure() << "values lost";
    return result;
}

TEST(FaultInjection, EveryCallFailsInTurnOnceAndFromThenOn) {
    FaultVfs::SkipSync(true);
    if (!std::getenv("RB_STORE_TEST_LOG")) engine::Debug::SetLevel("off");

    ::testing::AssertionResult ok = ::testing::AssertionSuccess();
    const long calls = Session(0, false, FaultVfs::Kind::IoError, ok).calls;
    ASSERT_TRUE(ok);
    ASSERT_GT(calls, 20);
    int memoryOnly = 0;
    for (FaultVfs::Kind kind : {FaultVfs::Kind::IoError, FaultVfs::Kind::DiskFull, FaultVfs::Kind::Damage}) {
        for (bool persistent : {false, true}) {
            for (long n = 1; n <= calls; ++n) {
                Result r = Session(n, persistent, kind, ok);
                ASSERT_TRUE(ok) << "fault at call " << n << (persistent ? " and after" : " once")
                                << (kind == FaultVfs::Kind::DiskFull ? ", disk full"
                                    : kind == FaultVfs::Kind::Damage ? ", damage reported"
                                                                     : ", I/O error")
                                << " (" << FaultVfs::FailedOperation() << ")";
                memoryOnly += !r.opened;
            }
        }
    }
    engine::Debug::SetLevel("info");
    FaultVfs::SkipSync(false);
    std::printf("%ld calls per session; %d sessions had to play from memory\n", calls, memoryOnly);
}

// A commit that finds the file damaged: the file is checked again and every value in memory is
// written to it, so the run's progress is not left to the start-of-run backup.
TEST(FaultInjection, DamageFoundAtCommitRewritesEverythingFromMemory) {
    FaultVfs::SkipSync(true);
    TempDir dir;
    WriteOriginal(dir.path());
    LogLines log;
    {
        auto store = ProgressStore::Open(dir.path(), FaultOptions(), Mode::Inline);
        store->SetInt("Coin", 555);
        store->EndFrame();
        FaultVfs::Arm(1, false, FaultVfs::Kind::Damage);
        store->SetInt("Oil", 7);
        store->EndFrame();
        FaultVfs::Disarm();
        EXPECT_TRUE(log.Has({"error", "was damaged during play"})) << log.Text();
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_FALSE(store->CommitFailing());
    }
    auto reopened = ProgressStore::Open(dir.path(), FaultOptions(), Mode::Inline);
    EXPECT_EQ(reopened->OpenOutcome(), Outcome::Opened);
    EXPECT_EQ(reopened->GetInt("Coin"), 555);
    EXPECT_EQ(reopened->GetInt("Oil"), 7);
    EXPECT_EQ(reopened->GetFloat("Sensitivity"), 300.0f);
    FaultVfs::SkipSync(false);
}

// A disk that is full when the game starts: no save can be made, the run plays from memory and
// says so, and once space is back the store opens the file at a later frame's end and saves
// everything the run has (it used to stay memory-only until the game was restarted).
TEST(FaultInjection, FullDiskAtStartSavesOnceSpaceIsBack) {
    FaultVfs::SkipSync(true);
    TempDir dir;
    StoreOptions options = FaultOptions();
    options.reopenDelayMs = 0;  // try again at every frame's end
    LogLines log;
    FaultVfs::Arm(1, true, FaultVfs::Kind::NoSpace);
    auto store = ProgressStore::Open(dir.path(), options, Mode::Inline);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(log.Has({"error", "a new save cannot be made", "database or disk is full", "trying again later"}))
        << log.Text();
    EXPECT_NE(store->SaveProblem().find("disk is full"), std::string::npos) << store->SaveProblem();
    store->SetInt("Coin", 250);
    store->SetFloat("Sensitivity", 310.0f);
    for (int frame = 0; frame < 3; ++frame) store->EndFrame();  // still full: still from memory
    EXPECT_FALSE(store->IsPersistent());

    FaultVfs::Disarm();  // space is back
    store->SetInt("Oil", 80);
    store->EndFrame();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->SaveProblem(), "");
    EXPECT_TRUE(log.Has({"info", "can be written again; saving the 3 values of this run"})) << log.Text();
    store->SetInt("Coin", 260);  // and later frames are saved as usual
    store->EndFrame();
    store.reset();
    auto reopened = ProgressStore::Open(dir.path(), FaultOptions(), Mode::Inline);
    EXPECT_EQ(reopened->OpenOutcome(), Outcome::Opened);
    EXPECT_EQ(reopened->Snapshot(), (ProgressDatabase::Values{{"Coin", StoreValue::Int(260)},
                                                              {"Oil", StoreValue::Int(80)},
                                                              {"Sensitivity", StoreValue::Float(310.0f)}}));
    FaultVfs::SkipSync(false);
}

// A save that cannot even be read at start: the run starts without it. When it can be opened
// again it holds progress this run never saw, so nothing of the run is written over it: the save
// stays whole, the run stays in memory, and the player is told to restart.
TEST(FaultInjection, SaveUnreadableAtStartIsNotOverwrittenWhenItComesBack) {
    FaultVfs::SkipSync(true);
    TempDir dir;
    WriteOriginal(dir.path());
    StoreOptions options = FaultOptions();
    options.reopenDelayMs = 0;
    LogLines log;
    FaultVfs::Arm(1, true, FaultVfs::Kind::IoError);
    auto store = ProgressStore::Open(dir.path(), options, Mode::Inline);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_FALSE(store->HasKey("Coin"));
    store->SetInt("Coin", 1);  // a fresh start's values
    store->EndFrame();
    FaultVfs::Disarm();
    store->EndFrame();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(log.Has({"error", "holds a save this run did not start from", "left as it is"})) << log.Text();
    EXPECT_NE(store->SaveProblem().find("restart the game"), std::string::npos) << store->SaveProblem();
    store.reset();
    auto reopened = ProgressStore::Open(dir.path(), FaultOptions(), Mode::Inline);
    EXPECT_EQ(reopened->GetInt("Coin"), 100);
    EXPECT_EQ(reopened->GetInt("Level1"), 1);
    FaultVfs::SkipSync(false);
}

}  // namespace
}  // namespace engine
