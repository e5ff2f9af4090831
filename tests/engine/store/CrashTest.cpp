// A process that writes increasing values frame after frame is killed with SIGKILL at random
// moments, many times over the same data directory. After each kill the reopened file passes its
// check and holds, in every key, one value of one frame: never a mix of frames (a torn commit),
// never older than the last commit the process saw finish, never newer than it wrote.
//
// Most kills come a random delay after the process reported its first commit, so they land
// among commits however fast or busy the machine is; the others come at a random moment of its
// start (open, check, backup).

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include "StoreTestSupport.h"
#include "engine/core/Debug.h"
#include "engine/store/ProgressStore.h"

namespace engine {
namespace {

using Mode = ProgressStore::CommitMode;
constexpr int kKeys = 20;

std::string Key(int i) {
    std::string key = "K";
    key += std::to_string(i);
    return key;
}

// The child: continues counting from what the file holds, writes every key each frame, and tells
// the parent which value it is about to write and which one the commit reported durable.
[[noreturn]] void Writer(const std::filesystem::path& dir, int fd) {
    engine::Debug::SetLevel("off");
    auto store = ProgressStore::Open(dir, {}, Mode::Worker);
    std::int32_t value = store->GetInt("K0");
    std::uint64_t reported = 0;
    std::vector<std::int32_t> valueOfFrame = {value};
    for (;;) {
        ++value;
        std::int64_t message[2] = {0, value};  // 0: about to write `value`
        if (write(fd, message, sizeof message) != sizeof message) _exit(3);
        for (int i = 0; i < kKeys; ++i) store->SetInt(Key(i), value);
        store->SetFloat("F", static_cast<float>(value));
        store->EndFrame();
        valueOfFrame.push_back(value);  // frame n wrote valueOfFrame[n]
        const std::uint64_t committed = store->CommittedSerial();
        if (committed != reported) {
            reported = committed;
            std::int64_t done[2] = {1, valueOfFrame[committed]};  // 1: `value` is on disk
            if (write(fd, done, sizeof done) != sizeof done) _exit(3);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// What the writer reported through the pipe so far.
struct Reports {
    std::int64_t written;    // the last value it was about to write
    std::int64_t committed;  // the last value a finished commit holds
    bool sawCommit = false;

    // Reads one report; false at the end of the pipe.
    bool ReadOne(int fd) {
        std::int64_t message[2];
        if (read(fd, message, sizeof message) != sizeof message) return false;
        if (message[0] == 0) {
            written = message[1];
        } else {
            committed = message[1];
            sawCommit = true;
        }
        return true;
    }
};

TEST(Crash, SigkillAtRandomMomentsNeverLosesACommitOrTearsOne) {
    testing::TempDir dir;
    std::mt19937 rng(12345);
    std::int64_t lastSeen = 0;
    int killsAfterCommits = 0;
    int roundsAmongCommits = 0;
    for (int round = 0; round < 100; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Writer(dir.path(), fds[1]);
        }
        close(fds[1]);

        Reports reports{lastSeen, lastSeen};  // the file never goes back behind a finished commit
        const bool duringStart = round % 5 == 0;
        if (duringStart) {
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        } else {
            // Wait for the first commit (a generous guard against a writer that hangs, not a speed
            // limit), then let it run on for a random while.
            ++roundsAmongCommits;
            pollfd pfd{fds[0], POLLIN, 0};
            while (!reports.sawCommit && poll(&pfd, 1, 120000) == 1 && reports.ReadOne(fds[0])) {
            }
            if (!reports.sawCommit) kill(pid, SIGKILL);
            ASSERT_TRUE(reports.sawCommit) << "round " << round << ": the writer never reported a commit";
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        while (reports.ReadOne(fds[0])) {
        }
        close(fds[0]);
        const std::int64_t committed = reports.committed;
        const std::int64_t written = reports.written;
        killsAfterCommits += committed > lastSeen;

        auto store = ProgressStore::Open(dir.path(), {}, Mode::Inline);
        ASSERT_TRUE(store->OpenOutcome() == ProgressDatabase::Outcome::Opened ||
                    (lastSeen == 0 && store->OpenOutcome() == ProgressDatabase::Outcome::Created))
            << "round " << round << ": the file failed its check";
        const std::int64_t value = store->GetInt("K0");
        for (int i = 1; i < kKeys; ++i)
            ASSERT_EQ(store->GetInt(Key(i)), value) << "round " << round << ": a torn commit";
        ASSERT_EQ(store->GetFloat("F"), static_cast<float>(value)) << "round " << round;
        ASSERT_GE(value, committed) << "round " << round << ": a commit was lost";
        ASSERT_LE(value, written) << "round " << round;
        lastSeen = value;
    }
    // Every round that waited for a commit moved the file on by at least one frame.
    EXPECT_GE(killsAfterCommits, roundsAmongCommits);
    EXPECT_GE(lastSeen, roundsAmongCommits);
}

}  // namespace
}  // namespace engine
