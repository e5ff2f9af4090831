// A process that writes increasing values frame after frame is killed with SIGKILL at random
// moments, many times over the same data directory. After each kill the reopened file passes its
// check and holds, in every key, one value of one frame: never a mix of frames (a torn commit),
// never older than the last commit the process saw finish, never newer than it wrote.

#include <gtest/gtest.h>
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
    std::int64_t message[2] = {0, value}; // 0: about to write `value`
    if (write(fd, message, sizeof message) != sizeof message)
      _exit(3);
    for (int i = 0; i < kKeys; ++i)
      store->SetInt(Key(i), value);
    store->SetFloat("F", static_cast<float>(value));
    store->EndFrame();
    valueOfFrame.push_back(value); // frame n wrote valueOfFrame[n]
    const std::uint64_t committed = store->CommittedSerial();
    if (committed != reported) {
      reported = committed;
      std::int64_t done[2] = {1, valueOfFrame[committed]}; // 1: `value` is on disk
      if (write(fd, done, sizeof done) != sizeof done)
        _exit(3);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(Crash, SigkillAtRandomMomentsNeverLosesACommitOrTearsOne) {
  testing::TempDir dir;
  std::mt19937 rng(12345);
  std::int64_t lastSeen = 0;
  int killsAfterCommits = 0;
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
    // Kill at a random moment: sometimes during the start (open, check, backup), mostly while
    // frames are committed.
    const int delayUs = round % 5 == 0 ? static_cast<int>(rng() % 3000) : 5000 + static_cast<int>(rng() % 60000);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

    std::int64_t committed = lastSeen; // the file never goes back behind a finished commit
    std::int64_t written = lastSeen;
    std::int64_t message[2];
    while (read(fds[0], message, sizeof message) == sizeof message) {
      if (message[0] == 0)
        written = message[1];
      else
        committed = message[1];
    }
    close(fds[0]);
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
  EXPECT_GT(killsAfterCommits, 50) << "most kills should land after commits";
  EXPECT_GT(lastSeen, 100);
}

} // namespace
} // namespace engine
