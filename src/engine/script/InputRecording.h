#pragma once
// Recording and replaying a run. A recording holds what a run needs to happen again: the seed,
// the start scene, the saved progress at the start, a digest of the content, and for every frame
// its length, the input the sources wrote (keys with their edges, pointers, pad, tilt, mouse,
// screen size), the script's own actions (scene, set, delete, field, call, network …) and a digest
// of the game's state at the end of the frame. A replay writes the same frames back into the
// frame loop (FrameTap) and compares each frame's digest with the recorded one, so a difference
// is found at the first frame it appears in.
//
// The file is JSON lines: a header object, one object per frame ({"f":N,"dt":…,"h":"…"} plus
// only the input that changed), and an end object {"end":true,"frames":N,"stateHash":"…"}.

#include "engine/core/EngineSystem.h"
#include "engine/input/InputState.h"
#include "engine/platform/FrameLoop.h"
#include "engine/store/ProgressDatabase.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// The digest of the game's state that recordings compare (16 hex digits).
using StateDigestFn = std::function<std::string()>;

/// A digest (16 hex digits) of every file under `dir`: names and bytes.
std::string ContentDigest(const std::filesystem::path& dir);

struct RecordingHeader {
    std::string scene;               ///< the start scene
    std::string scenario;            ///< --scenario, if any
    std::uint32_t seed = 0;          ///< seed of Random
    bool dev = false;                ///< --dev
    bool windowed = false;           ///< recorded in a window
    std::string network = "auto";    ///< the reachability the game saw at the start: on, off (or auto)
    bool offline = false;            ///< --offline
    std::string content;             ///< ContentDigest of the content at the start
    ProgressDatabase::Values prefs;  ///< the saved progress at the start
};

struct RecordedFrame {
    double dt = 0.0;
    InputState::Pending input;
    std::vector<std::vector<std::string>> actions;
    std::string hash;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedFrame> frames;
    std::string finalHash;  ///< empty when the recording has no end line (the run was killed)

    /// Reads a recording; false with `error` naming the line when the file is not one.
    static bool Load(const std::string& path, Recording& out, std::string& error);
};

/// Writes a recording while the run goes. Install it as the frame tap and as a system of order
/// ScriptRunner::kOrder added after the runner (so it sees the frame's actions first).
class InputRecorder final : public EngineSystem, public FrameTap {
public:
    InputRecorder(std::string path, RecordingHeader header, StateDigestFn digest);
    ~InputRecorder() override;

    /// Creates the file and writes the header; false with `error` set when it cannot.
    bool Open(std::string& error);
    /// A script action of the current frame.
    void Action(std::int64_t frame, const std::vector<std::string>& words);
    /// Writes the end line with the final digest and closes the file.
    void Finish(std::int64_t frames, const std::string& finalHash);

    void FrameLength(double& realDelta) override { m_dt = realDelta; }
    void FrameInput(InputState& input) override { m_input = input.PendingFrame(); }
    void EndFrame() override;

private:
    std::string m_path;
    RecordingHeader m_header;
    StateDigestFn m_digest;
    std::ofstream m_out;
    double m_dt = 0.0;
    InputState::Pending m_input, m_previous;
    std::vector<std::vector<std::string>> m_actions;
};

/// Plays a recording back: frame lengths and input through the frame tap, actions at the end of
/// their frame, and each frame's digest compared with the recorded one.
class InputReplay final : public EngineSystem, public FrameTap {
public:
    InputReplay(const Recording& recording, StateDigestFn digest);

    /// Frames still to play.
    bool done() const { return m_next >= m_recording.frames.size(); }
    std::size_t framesPlayed() const { return m_next; }
    /// The first frame (1-based) whose digest differs, if any, with both digests.
    std::optional<std::int64_t> firstDifference() const { return m_firstDifference; }
    const std::string& differenceText() const { return m_differenceText; }

    void FrameLength(double& realDelta) override;
    void FrameInput(InputState& input) override;
    void EndFrame() override;

private:
    const Recording& m_recording;
    StateDigestFn m_digest;
    std::size_t m_next = 0;  ///< index of the frame being played
    std::optional<std::int64_t> m_firstDifference;
    std::string m_differenceText;
};

}  // namespace engine
