// The same scenario run twice in separate processes of the built program ends in the same state
// bit for bit (its stateHash), and so does the same run in this test process, whatever ran here
// before; an unknown scenario fails the program. The test program depends on the ridgeback
// program, so it is always built; every run gets a data directory of its own. (The values
// themselves are pinned per compiler and build type by the e2e.proving tests.)

#include "ProvingFixture.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
ProgramRun RunProgram(const std::vector<std::string>& args) {
    ProgramRun run;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFd[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(pipeFd[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<size_t>(n));
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeFd[0]);
    return run;
}

/// A fresh data directory for one run, removed afterwards.
class RunDir {
public:
    RunDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rb-determinism-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~RunDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    RunDir(const RunDir&) = delete;
    RunDir& operator=(const RunDir&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

const std::string& Program() {
    static const std::string program = std::string(RB_BINARY_DIR) + "/ridgeback";
    return program;
}

/// The program's run of a scenario in a data directory of its own.
ProgramRun RunScenario(const std::string& scenario) {
    RunDir dir;
    EXPECT_FALSE(dir.path().empty()) << "no temporary directory";
    return RunProgram({Program(), "--headless", "--scene", "ProvingGround", "--scenario", scenario, "--report", "json",
                       "--data-dir", dir.path()});
}

std::string StateHashOf(const std::string& json) {
    std::smatch m;
    static const std::regex pattern("\"stateHash\":\"([0-9a-f]{16})\"");
    return std::regex_search(json, m, pattern) ? m[1].str() : std::string();
}

TEST(ProvingDeterminism, SameScenarioInTwoProcessesEndsInTheSameState) {
    ASSERT_TRUE(std::filesystem::exists(Program())) << Program();
    for (const char* scenario : {"rest", "accel", "brake", "slope", "circle", "ramp"}) {
        SCOPED_TRACE(scenario);
        const ProgramRun first = RunScenario(scenario);
        const ProgramRun second = RunScenario(scenario);
        ASSERT_EQ(first.exitCode, 0) << first.out;
        ASSERT_EQ(second.exitCode, 0) << second.out;
        const std::string hash = StateHashOf(first.out);
        ASSERT_FALSE(hash.empty()) << first.out;
        EXPECT_EQ(StateHashOf(second.out), hash);
    }
}

TEST(ProvingDeterminism, RunInThisProcessMatchesTheProgram) {
    ASSERT_TRUE(std::filesystem::exists(Program())) << Program();
    // Steering is applied once per frame, so only scenarios that do not steer are frame-rate free;
    // the physics itself does not depend on the frame length.
    for (const char* scenario : {"accel", "ramp"}) {
        SCOPED_TRACE(scenario);
        const ProgramRun run = RunScenario(scenario);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        testing::ProvingWorld world(0.1);
        ScenarioRunner* here = world.RunScenario(scenario);
        ASSERT_NE(here, nullptr);
        std::string hash;
        for (const auto& [key, value] : here->figures())
            if (key == "stateHash") hash = std::get<std::string>(value);
        EXPECT_EQ(hash, StateHashOf(run.out));
    }
}

TEST(ProvingDeterminism, UnknownScenarioFailsTheProgram) {
    ASSERT_TRUE(std::filesystem::exists(Program())) << Program();
    EXPECT_NE(RunScenario("nope").exitCode, 0);
}

}  // namespace
}  // namespace game
