#pragma once
// The scripted, recorded and replayed runs of the program: --script FILE plays a script into the
// game (headless or in a window), --record FILE writes the run's input for a later --replay FILE,
// which plays it back headless and compares the game's state frame by frame.
//
// main() calls, in this order: Prepare (after the command line; a replay takes its start scene,
// seed and flags from the recording), Install (with the engine, its systems and scenes ready),
// the run, then Finish (the report entries and the exit code).

#include "AppOptions.h"

#include "engine/script/InputRecording.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
class ScriptRunner;
}  // namespace engine

namespace app {

class ScriptSession {
public:
    ScriptSession();
    ~ScriptSession();

    /// Reads a recording to replay and takes its settings into `options`. The exit code when the
    /// run must not start (an unreadable recording: 2).
    std::optional<int> Prepare(AppOptions& options);
    /// Checks the script (every wrong line: FILE:LINE: message on standard error, exit 2), checks a
    /// replay's content, and installs the runner, the recorder or the replay.
    std::optional<int> Install(engine::Engine& engine, const AppOptions& options);

    bool replaying() const { return !m_replayPath.empty(); }
    bool scripted() const { return m_runner != nullptr; }
    /// A replay: true while recorded frames remain.
    bool replayPending() const;
    /// The recorded frame count of a replay.
    std::size_t replayFrames() const { return m_recording.frames.size(); }

    /// After the run: closes the recording, reports a script failure or a replay difference on
    /// standard error, adds "script" and "stateHash" to `report` and returns the exit code.
    int Finish(engine::Engine& engine, int exitCode, nlohmann::json& report);

    /// The digest of the game's state that recordings and replays compare.
    static std::string StateDigest();
    /// The game's own script commands (autopilot on|off).
    static void RegisterGameCommands();

private:
    engine::ScriptRunner* m_runner = nullptr;
    std::unique_ptr<engine::InputRecorder> m_recorder;
    engine::Recording m_recording;
    std::unique_ptr<engine::InputReplay> m_replay;
    std::string m_replayPath;
};

}  // namespace app
