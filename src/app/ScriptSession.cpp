/*
 * Runs a script, records a run's input or plays a recording back, and turns the outcome into an
 * exit code. Prepare must come first, since it can rewrite the options the engine is built from;
 * Install then adds the systems and the frame loop's tap before the first frame, and Finish judges
 * the run while the engine still exists. Recording and replay share one digest of the game state,
 * which is how a replay notices that it has drifted. An exit code from Prepare or Install means
 * the run must not start.
 */
#include "ScriptSession.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/net/Network.h"
#include "engine/platform/FrameLoop.h"
#include "engine/script/Script.h"
#include "engine/script/ScriptRunner.h"
#include "engine/script/ScriptSwitches.h"
#include "engine/store/PlayerPrefs.h"
#include "game/level/GameManager.h"
#include "game/proving/ScenarioRunner.h"
#include "game/proving/StateHash.h"

#include <cstdio>
#include <iostream>
#include <random>

namespace app {

namespace {
/// Log lines shown under a script failure.
constexpr std::size_t kLogTail = 20;
}  // namespace

ScriptSession::ScriptSession() = default;

ScriptSession::~ScriptSession() {
    // The frame loop holds a bare pointer, so it must be cleared before the recorder or replay
    // goes. A tap set by someone else is left alone.
    if (engine::FrameLoop::tap() == m_replay.get() || engine::FrameLoop::tap() == m_recorder.get())
        engine::FrameLoop::SetTap(nullptr);
}

// Folds the scene, the clock, the objects and the preferences into one hash. What is added and in
// which order is part of the recording format in effect: any change here makes existing recordings
// differ on replay.
std::string ScriptSession::StateDigest() {
    game::StateHash h;
    for (char c : game::ScenarioRunner::StateHashOfScene()) h.Add(static_cast<int32_t>(c));
    const engine::Engine* e = engine::Engine::CurrentOrNull();
    // Without a current engine the scene name and the clock are left out.
    if (e) {
        for (char c : e->activeScene().name) h.Add(static_cast<int32_t>(c));
        const auto& t = e->time();
        h.Add(static_cast<float>(t.time));
        h.Add(static_cast<float>(t.timeScale));
        h.Add(static_cast<int32_t>(t.fixedSteps));
    }
    // Which objects exist and which are shown (a page opened, a panel hidden), in creation order.
    std::int32_t objects = 0;
    for (engine::GameObject* g : engine::GameObject::AllObjects(/*includeInactive=*/true)) {
        ++objects;
        // Only the visible state goes in, not names, so the position in the list is what tells
        // objects apart.
        h.Add(g->activeInHierarchy());
    }
    // The count separates lists whose flags alone might look alike.
    h.Add(objects);
    for (const auto& [key, v] : engine::PlayerPrefs::Store().Snapshot()) {
        for (char c : key) h.Add(static_cast<int32_t>(c));
        if (v.type == engine::StoreValue::Type::Int)
            h.Add(v.intValue);
        else
            h.Add(v.floatValue);
    }
    return h.hex();
}

// Changes the options in place. For a replay, what the recording's header holds replaces the
// command line's values, because a different scene, seed or network state would make the run
// diverge.
std::optional<int> ScriptSession::Prepare(AppOptions& o) {
    if (!o.replay.empty()) {
        if (!o.script.empty() || !o.record.empty()) {
            std::fprintf(stderr, "ridgeback: --replay plays a recording; it takes neither --script nor --record\n");
            return 2;
        }
        std::string error;
        if (!engine::Recording::Load(o.replay, m_recording, error)) {
            std::fprintf(stderr, "ridgeback: %s\n", error.c_str());
            return 2;
        }
        m_replayPath = o.replay;
        const auto& h = m_recording.header;
        o.headless = true;
        o.scene = h.scene;
        o.scenario = h.scenario;
        o.seed = h.seed;
        o.dev = h.dev;
        o.network = h.network;
        o.offline = h.offline;
        // Both limits go back to "not given", so a --frames or --seconds on the command line
        // cannot cut the replay short.
        o.frames = -1;
        o.seconds = -1.0;
    }
    if (!o.record.empty() && o.seed == 0) {
        // A recording must know its seed: pick one now instead of letting the engine take the clock.
        std::random_device device;
        // Setting the lowest bit rules out 0, which would mean "from the clock": a drawn 0 becomes
        // 1 and 6 becomes 7. Install later writes this value into the header.
        o.seed = device() | 1u;
    }
    return std::nullopt;
}

void ScriptSession::RegisterGameCommands() {
    // autopilot on|off: the level scene's own driver takes the car (or gives it back).
    engine::ScriptSwitches::Register("autopilot", {"on", "off"}, [](const std::string& v) {
        // Looked up on every use, since the manager belongs to the scene and changes with it. An
        // empty string reports success, any other text is the error.
        game::GameManager* manager = game::GameManager::Find();
        if (!manager)
            return std::string("no GameManager in this scene (the autopilot drives the level scene \"Game\")");
        manager->EnableAutopilot(v == "on");
        return std::string();
    });
}

// Sets up the script first, then the replay, then the recorder, which needs to know whether there
// is a runner. Script and replay never meet here, as Prepare refuses the pair.
std::optional<int> ScriptSession::Install(engine::Engine& engine, const AppOptions& o) {
    RegisterGameCommands();
    if (!o.script.empty()) {
        std::vector<std::string> errors;
        engine::Script script = engine::Script::Load(o.script, errors);
        if (!errors.empty()) {
            for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            return 2;
        }
        // The engine owns the runner; m_runner only points to it, so Finish has to be called
        // before the engine is destroyed.
        m_runner = &engine.EmplaceSystem<engine::ScriptRunner>(engine::ScriptRunner::kOrder, std::move(script));
    }
    if (!m_replayPath.empty()) {
        const std::string content = engine::ContentDigest(engine::Resources::contentDir());
        // Compared before the preferences are replaced: with other content the frames could not
        // match, and stopping here gives a clearer message than a difference at some frame.
        if (content != m_recording.header.content) {
            std::fprintf(stderr,
                         "ridgeback: %s: the content changed since the recording (content digest %s, recorded %s); "
                         "the replay cannot match\n",
                         m_replayPath.c_str(), content.c_str(), m_recording.header.content.c_str());
            return 1;
        }
        // The saved progress as it was when the recording started, in memory only.
        engine::PlayerPrefs::Install(std::make_unique<engine::ProgressStore>());
        for (const auto& [key, v] : m_recording.header.prefs) {
            if (v.type == engine::StoreValue::Type::Int)
                engine::PlayerPrefs::SetInt(key, v.intValue);
            else
                engine::PlayerPrefs::SetFloat(key, v.floatValue);
        }
        m_replay = std::make_unique<engine::InputReplay>(m_recording, &ScriptSession::StateDigest);
        engine.AddSystem(*m_replay, engine::ScriptRunner::kOrder);
        // Both registrations are needed: as a system it takes part in each frame, as the tap it is
        // reached by the frame loop itself.
        engine::FrameLoop::SetTap(m_replay.get());
    }
    if (!o.record.empty()) {
        engine::RecordingHeader h;
        h.scene = o.scene;
        h.scenario = o.scenario;
        h.seed = o.seed;
        h.dev = o.dev;
        h.windowed = !o.headless;
        // Stores what was actually found instead of "auto", so a replay on a machine with another
        // connection sees the same state.
        h.network = engine::Network::IsReachable() ? "on" : "off";
        h.offline = o.offline;
        h.content = engine::ContentDigest(engine::Resources::contentDir());
        // The preferences as they stand before the first frame; a replay starts from exactly
        // these.
        h.prefs = engine::PlayerPrefs::Store().Snapshot();
        m_recorder = std::make_unique<engine::InputRecorder>(o.record, std::move(h), &ScriptSession::StateDigest);
        std::string error;
        if (!m_recorder->Open(error)) {
            std::fprintf(stderr, "ridgeback: %s\n", error.c_str());
            return 1;
        }
        if (m_runner) {
            // The listener captures the bare pointer, so the recorder must stay alive for as long
            // as the runner can report actions.
            engine::InputRecorder* recorder = m_recorder.get();
            m_runner->SetActionListener([recorder](std::int64_t frame, const std::vector<std::string>& words) {
                recorder->Action(frame, words);
            });
        }
        engine.AddSystem(*m_recorder, engine::ScriptRunner::kOrder);  // after the runner: it sees the frame's actions
        engine::FrameLoop::SetTap(m_recorder.get());
    }
    return std::nullopt;
}

// False without a replay, so a caller can ask in every kind of run.
bool ScriptSession::replayPending() const { return m_replay && !m_replay->done(); }

int ScriptSession::Finish(engine::Engine& engine, int exitCode, nlohmann::json& report) {
    // Taken before anything below, so the report, the recording's end and the replay's comparison
    // all use the same hash.
    const std::string hash = StateDigest();
    if (m_runner || m_recorder || m_replay) report["stateHash"] = hash;
    if (m_recorder) m_recorder->Finish(engine.frames(), hash);
    if (m_runner) {
        // A script that still has lines to run is told why the run stopped. This comes before the
        // failed() test below, so a failure that results from it is reported too.
        if (!m_runner->finished() && !m_runner->failed()) {
            const int code = engine::Application::isQuitting() ? engine::Application::exitCode() : 0;
            m_runner->RunEnded(engine::Application::isQuitting()
                                   ? "the game quitting after " + std::to_string(engine.frames()) +
                                         " frames (exit code " + std::to_string(code) + ")"
                                   : "the run ending after " + std::to_string(engine.frames()) + " frames");
        }
        nlohmann::json s;
        s["lines"] = m_runner->linesRun();
        if (auto line = m_runner->failedLine())
            s["failedLine"] = *line;
        else
            s["failedLine"] = nullptr;
        report["script"] = s;
        if (m_runner->failed()) {
            std::cerr << m_runner->failure() << "\nlast log lines:\n" << m_runner->LogTail(kLogTail) << std::flush;
            // A failed script turns any exit code into 1, even 0, except 130, which is passed
            // through.
            exitCode = exitCode == 130 ? 130 : 1;
        }
    }
    if (m_replay) {
        // Checked in order of usefulness: the first differing frame says where the drift began,
        // then a replay that stopped early, and last the final state.
        if (auto frame = m_replay->firstDifference()) {
            std::fprintf(stderr, "ridgeback: %s: frame %lld differs from the recording (%s)\n", m_replayPath.c_str(),
                         static_cast<long long>(*frame), m_replay->differenceText().c_str());
            report["firstDifferentFrame"] = *frame;
            return 1;
        }
        if (!m_replay->done()) {
            std::fprintf(stderr, "ridgeback: %s: the replay ended after %zu of %zu recorded frames\n",
                         m_replayPath.c_str(), m_replay->framesPlayed(), m_recording.frames.size());
            return 1;
        }
        // A recording without a final hash skips this comparison.
        if (!m_recording.finalHash.empty() && m_recording.finalHash != hash) {
            std::fprintf(stderr, "ridgeback: %s: the final state %s differs from the recorded %s\n",
                         m_replayPath.c_str(), hash.c_str(), m_recording.finalHash.c_str());
            return 1;
        }
        // A replay that matched decides the exit code itself; the one passed in is not used on
        // this path.
        return engine::Application::exitCode() == 130 ? 130 : 0;
    }
    return exitCode;
}

}  // namespace app
