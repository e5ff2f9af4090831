// The same scenario run twice in separate processes of the built program ends in the same state
// bit for bit (its stateHash), and so does the same run in this test process, whatever ran here
// before; an unknown scenario fails the program.

#include "ProvingFixture.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace game {
namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
};

// Runs the program with an argument vector (no shell) and collects its standard output.
ProgramRun RunProgram(const std::vector<std::string>& args)
{
    ProgramRun run;
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(pipeFd[0], buffer, sizeof buffer)) > 0)
            run.out.append(buffer, static_cast<size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeFd[0]);
    return run;
}

std::string StateHashOf(const std::string& json)
{
    std::smatch m;
    static const std::regex pattern("\"stateHash\":\"([0-9a-f]{16})\"");
    return std::regex_search(json, m, pattern) ? m[1].str() : std::string();
}

TEST(ProvingDeterminism, SameScenarioInTwoProcessesEndsInTheSameState)
{
    const std::string program = std::string(RB_BINARY_DIR) + "/ridgeback";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the ridgeback program first (" << program << ")";
    const std::string dataDir = (std::filesystem::temp_directory_path() / "ridgeback-determinism").string();
    for (const char* scenario : {"rest", "accel", "brake", "slope", "circle", "ramp"}) {
        SCOPED_TRACE(scenario);
        const std::vector<std::string> args{program, "--headless", "--scene", "ProvingGround", "--scenario", scenario,
                                            "--report", "json", "--data-dir", dataDir};
        const ProgramRun first = RunProgram(args);
        const ProgramRun second = RunProgram(args);
        ASSERT_EQ(first.exitCode, 0) << first.out;
        ASSERT_EQ(second.exitCode, 0) << second.out;
        const std::string hash = StateHashOf(first.out);
        ASSERT_FALSE(hash.empty()) << first.out;
        EXPECT_EQ(StateHashOf(second.out), hash);
    }
}

TEST(ProvingDeterminism, RunInThisProcessMatchesTheProgram)
{
    const std::string program = std::string(RB_BINARY_DIR) + "/ridgeback";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the ridgeback program first (" << program << ")";
    const std::string dataDir = (std::filesystem::temp_directory_path() / "ridgeback-determinism").string();
    // Steering is applied once per frame, so only scenarios that do not steer are frame-rate free;
    // the physics itself does not depend on the frame length.
    for (const char* scenario : {"accel", "ramp"}) {
        SCOPED_TRACE(scenario);
        const ProgramRun run = RunProgram({program, "--headless", "--scene", "ProvingGround", "--scenario", scenario,
                                           "--report", "json", "--data-dir", dataDir});
        ASSERT_EQ(run.exitCode, 0) << run.out;
        testing::ProvingWorld world(0.1);
        ScenarioRunner* here = world.RunScenario(scenario);
        ASSERT_NE(here, nullptr);
        std::string hash;
        for (const auto& [key, value] : here->figures())
            if (key == "stateHash")
                hash = std::get<std::string>(value);
        EXPECT_EQ(hash, StateHashOf(run.out));
    }
}

TEST(ProvingDeterminism, UnknownScenarioFailsTheProgram)
{
    const std::string program = std::string(RB_BINARY_DIR) + "/ridgeback";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "build the ridgeback program first (" << program << ")";
    const std::string dataDir = (std::filesystem::temp_directory_path() / "ridgeback-determinism").string();
    const ProgramRun run = RunProgram({program, "--headless", "--scene", "ProvingGround", "--scenario", "nope",
                                       "--report", "json", "--data-dir", dataDir});
    EXPECT_NE(run.exitCode, 0);
}

}  // namespace
}  // namespace game
