#pragma once
// ScriptRunner: plays a checked Script into the running game, the way a player would: it writes
// keys, pointers, pad and tilt into the input state, loads scenes, changes saved progress, calls
// named operations, and checks expectations. It is an engine system that acts at the end of each
// frame (EndFrame, before the store commits), so whatever it writes is read by the next frame:
//   - the first line runs at the end of the first frame (the start scene built and run once);
//   - instant lines (set, call, expect …) run one after another in the same frame;
//   - an input line (key, click, tilt …) finishes at the end of the frame that read its input
//     (a click presses in one frame and releases in the next);
//   - waits, holds and drags finish when their time (frame clock or game time) is up; `scene`
//     finishes once the load is done, `until` once its condition holds.
// At the first failure the run quits with exit code 1 and failure() reads
// "FILE:LINE: expected …, got …"; after the last line it quits with 0.
//
//   engine::ScriptRunner& runner = engine.EmplaceSystem<engine::ScriptRunner>(engine::ScriptRunner::kOrder, script);
//   driver.RunUntilQuit(maxFrames);
//   if (runner.failed()) std::cerr << runner.failure() << runner.LogTail(20);

#include "engine/core/Debug.h"
#include "engine/core/EngineSystem.h"
#include "engine/math/Vector2.h"
#include "engine/script/Script.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ScriptRunner final : public EngineSystem {
public:
    /// After the game's systems, before the store commits (1000).
    static constexpr int kOrder = 900;

    /// Called with each line that changes the game's state outside its input (scene, set, delete,
    /// field, call, network, reward, autopilot …) when it runs, for a recording.
    using ActionListener = std::function<void(std::int64_t frame, const std::vector<std::string>& words)>;

    explicit ScriptRunner(Script script);
    ~ScriptRunner() override;

    void SetActionListener(ActionListener listener) { m_onAction = std::move(listener); }

    void EndFrame() override;

    bool finished() const { return m_finished; }
    bool failed() const { return m_failed; }
    /// Lines that ran to their end.
    int linesRun() const { return m_linesRun; }
    /// The line of the failure (1-based, in the file), if any.
    std::optional<int> failedLine() const;
    /// "FILE:LINE: expected …, got …", empty while nothing failed.
    const std::string& failure() const { return m_failure; }
    /// The last `n` lines of the run's log, one per line.
    std::string LogTail(std::size_t n) const;
    /// The run ended (frame limit, window closed, the game quit) before the script did: a failure
    /// of the current line naming `why`. Nothing when the script had finished or failed.
    void RunEnded(const std::string& why);

    /// Carries out a state-changing command now, outside a run (a replay's recorded action).
    /// Returns the failure text, empty when done.
    static std::string Perform(const std::vector<std::string>& words);

private:
    enum class Step { Done, Wait, Fail };
    struct Outcome {
        bool ok = false;
        std::string expected, got;
    };
    struct Active;

    Step Run(const ScriptCommand& c, Active& a);
    Outcome Check(const ScriptCondition& c);
    static std::string PerformNow(const ScriptCommand& c);
    /// network and reward, unless a module registered its own.
    static void RegisterBuiltInSwitches();
    void Fail(const ScriptCommand& c, const std::string& expected, const std::string& got);
    void Action(const ScriptCommand& c);
    bool PointerAt(const std::string& path, Vector2& screen, std::string& problem);

    Script m_script;
    std::size_t m_index = 0;
    std::unique_ptr<Active> m_active;
    bool m_finished = false;
    bool m_failed = false;
    int m_linesRun = 0;
    std::string m_failure;
    ActionListener m_onAction;
    LogCapture m_log;
    std::size_t m_logCursor = 0;
    struct Heard;
    std::shared_ptr<Heard> m_heard;  ///< bridge messages, sounds, scene loads, since the run began
    std::vector<int> m_taps;
    int m_bridgeObserver = 0;
    Vector2 m_pointer{};  ///< where the script's pointer (the mouse, id -1) is
};

}  // namespace engine
