/*
 * Plays a checked script against the running engine, one EndFrame call per frame. EndFrame hands
 * the current line and its Active state to Run, which queues input, starts a load, performs an
 * action or tests a condition, and answers done, wait or fail; lines done at once follow each
 * other within the same frame. Check reads the engine directly, or the log and the lists that
 * listeners fill from construction on. The first failure stores one message, asks the application
 * to quit with 1 and leaves the index on that line. Perform carries out a single action without a
 * script.
 */
#include "engine/script/ScriptRunner.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/EventTap.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/net/Network.h"
#include "engine/platform/DesktopAdService.h"
#include "engine/platform/JavaBridge.h"
#include "engine/render/RenderSystem.h"
#include "engine/script/ScriptFields.h"
#include "engine/script/ScriptSwitches.h"
#include "engine/script/ScriptTargets.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSystem.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

// Slack for rounding when summed frame times and tolerances are compared.
constexpr double kEps = 1e-9;
constexpr double kPrefTolerance = 1e-4;
// A written 0.5 matches a channel of 128/255, about 0.502.
constexpr double kColorTolerance = 0.01;
constexpr double kValueTolerance = 1e-4;
// Given with every pointer event queued here, so Down, Move and Up belong to one pointer.
constexpr int kMouse = -1;

// Six significant digits keep float noise out of the messages: 0.1f widened to double prints as
// 0.1, not as 0.100000001.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// kEps lets a difference that equals the tolerance pass: in doubles 0.51 - 0.5 comes out slightly
// above 0.01.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance + kEps; }

// Uses the same word `absent` that the pref condition takes, so the expected and got parts of a
// message read alike.
std::string StoredText(const std::optional<StoreValue>& v) {
    if (!v) return "absent";
    return v->type == StoreValue::Type::Int ? std::to_string(v->intValue) : Num(v->floatValue);
}

}  // namespace

/// What the run has seen on the watched channels, shared with the listeners (which may outlive
/// the runner inside an engine's scene-loaded list).
struct ScriptRunner::Heard {
    std::vector<std::string> bridge, sounds;
    // Index of the first entry no check has looked at yet. The lists only grow, so an index stays
    // valid; loads needs no cursor because each scene line notes its own starting size.
    std::size_t bridgeCursor = 0, soundCursor = 0;
    std::vector<std::string> loads;  ///< every completed scene load, in order
};

/// The state of the line being run.
struct ScriptRunner::Active {
    // Step within the line, 0 when it starts; each command gives the later values its own meaning.
    int phase = 0;
    std::int64_t frames = 0;   ///< frames that ended since the line started
    double elapsed = 0.0;      ///< frame clock (unscaled) since the line started
    double gameElapsed = 0.0;  ///< game time (scaled) since the line started
    // Size of Heard::loads when a scene line began, so that loads completed earlier do not satisfy
    // it.
    std::size_t loadsAtStart = 0;
    KeyCode key = KeyCode::None;
    // Screen positions: the press point of a click or drag, and the end point of a drag.
    Vector2 from{}, to{};
    Outcome last;
};

// The listeners hold only a weak pointer, so one that is still registered after the runner is gone
// finds nothing and does nothing. Listening starts here, not at the first line, so a sound or
// message that comes before the script gets going is still there for the first check.
ScriptRunner::ScriptRunner(Script script) : m_script(std::move(script)), m_heard(std::make_shared<Heard>()) {
    std::weak_ptr<Heard> weak = m_heard;
    m_bridgeObserver = JavaBridge::AddObserver([weak](const JavaBridge::Message& m) {
        // A message without an argument is kept under its method name, so a bridge condition can
        // still match it.
        if (auto h = weak.lock()) h->bridge.push_back(m.argument.empty() ? m.method : m.argument);
    });
    RegisterBuiltInSwitches();
    m_taps.push_back(EventTap::Listen("sound", [weak](std::string_view t) {
        if (auto h = weak.lock()) h->sounds.emplace_back(t);
    }));
    SceneManager::AddSceneLoadedListener([weak](const Scene& s) {
        if (auto h = weak.lock()) h->loads.push_back(s.name);
    });
}

// The scene-loaded listener stays registered. Once m_heard is destroyed its weak pointer no longer
// locks, and it drops what it is told.
ScriptRunner::~ScriptRunner() {
    for (int id : m_taps) EventTap::Unlisten(id);
    JavaBridge::RemoveObserver(m_bridgeObserver);
}

// May be called repeatedly: a name that is already registered is left as it is, also when the game
// registered it first. The handlers return an empty string because setting the override or the
// decision has no failure to report.
void ScriptRunner::RegisterBuiltInSwitches() {
    if (!ScriptSwitches::Registered("network"))
        ScriptSwitches::Register("network", {"on", "off"}, [](const std::string& v) {
            Network::SetOverride(v == "on");
            return std::string();
        });
    if (!ScriptSwitches::Registered("reward"))
        ScriptSwitches::Register("reward", {"complete", "skip", "fail"}, [](const std::string& v) {
            DesktopAdService::SetRewardDecision(v == "complete" ? RewardDecision::Complete
                                                : v == "skip"   ? RewardDecision::Skip
                                                                : RewardDecision::Fail);
            return std::string();
        });
}

// Relies on m_index staying on the failing line, which holds because EndFrame returns on a failure
// before it advances.
std::optional<int> ScriptRunner::failedLine() const {
    if (!m_failed || m_index >= m_script.commands().size()) return std::nullopt;
    return m_script.commands()[m_index].line;
}

std::string ScriptRunner::LogTail(std::size_t n) const {
    const std::size_t total = m_log.size();
    // With 50 lines and n = 20 this asks for the lines from 30 on; when n is at least the total it
    // asks for all from 0.
    const auto lines = m_log.lines(total > n ? total - n : 0);
    // Keeps the result to the last n lines even if more came back than were asked for.
    const std::size_t from = lines.size() > n ? lines.size() - n : 0;
    std::string out;
    if (lines.empty()) return "  (none)\n";
    for (std::size_t i = from; i < lines.size(); ++i) {
        const char* level = lines[i].level == LogLevel::Error     ? "error"
                            : lines[i].level == LogLevel::Warning ? "warning"
                            : lines[i].level == LogLevel::Debug   ? "debug"
                                                                  : "info";
        out += std::string("  [") + level + "] " + lines[i].text + "\n";
    }
    return out;
}

// Only records the message and asks for the quit. The caller must still return Step::Fail, which
// is what stops EndFrame from going on to the next line.
void ScriptRunner::Fail(const ScriptCommand& c, const std::string& expected, const std::string& got) {
    m_failed = true;
    m_failure = m_script.file() + ":" + std::to_string(c.line) + ": expected " + expected + ", got " + got;
    Application::Quit(1);
}

// Turns a run that stops early into a failure at the line that was still pending, with `why` as
// the got part. If no line is left the script counts as finished, and an outcome that is already
// settled is kept. Unlike Fail it asks for no quit.
void ScriptRunner::RunEnded(const std::string& why) {
    if (m_finished || m_failed) return;
    if (m_index >= m_script.commands().size()) {
        m_finished = true;
        return;
    }
    const ScriptCommand& c = m_script.commands()[m_index];
    m_failed = true;
    m_failure = m_script.file() + ":" + std::to_string(c.line) + ": expected the script to go on (" + c.text() +
                "), got " + why;
}

// Run calls this before it carries the action out, so the callback also hears of an action that
// then fails. Without a current engine the frame number is 0. Actions given to Perform do not pass
// through here.
void ScriptRunner::Action(const ScriptCommand& c) {
    if (m_onAction) {
        const Engine* e = Engine::CurrentOrNull();
        m_onAction(e ? e->frames() : 0, c.words);
    }
}

// Each call counts as one frame for the line in progress, so it must come once per frame. After a
// finish or a failure further calls do nothing.
void ScriptRunner::EndFrame() {
    if (m_finished || m_failed) return;
    const auto& commands = m_script.commands();
    // Only a line begun in an earlier call is charged for this frame. A line begun further down
    // starts from 0, so a WaitFrames of 3 ends three calls after the one that started it.
    if (m_active) {
        const auto& t = Engine::Current().time();
        ++m_active->frames;
        m_active->elapsed += t.unscaledDeltaTime;
        m_active->gameElapsed += t.deltaTime;
    }
    while (m_index < commands.size()) {
        if (!m_active) m_active = std::make_unique<Active>();
        const Step s = Run(commands[m_index], *m_active);
        // m_active is kept, so the next call takes the same line up again in the phase it reached.
        if (s == Step::Wait) return;
        if (s == Step::Fail) return;
        // The next line needs phase 0 and zeroed clocks. It starts in this same frame, without
        // waiting for another call.
        m_active.reset();
        ++m_linesRun;
        ++m_index;
    }
    // A script without commands also ends here, on its first call.
    m_finished = true;
    Debug::Log("Script {}: all {} lines ran", m_script.file(), m_linesRun);
    Application::Quit(0);
}

// Gives the centre of the object's rectangle, mapped to the screen. It fails when the object is
// missing, inactive or not on a canvas, in that order, and `problem` then becomes the got part of
// the caller's message.
bool ScriptRunner::PointerAt(const std::string& path, Vector2& screen, std::string& problem) {
    GameObject* go = ScriptTargets::FindPath(path);
    if (!go) {
        problem = "no object at " + path;
        return false;
    }
    if (!go->activeInHierarchy()) {
        problem = path + " inactive";
        return false;
    }
    Rect rect;
    UiAffine toScreen;
    if (!UiLayout::Locate(go->transform(), UiSystem::ScreenSize(), rect, toScreen)) {
        problem = path + " is not on a canvas";
        return false;
    }
    screen = toScreen.Apply(rect.center());
    return true;
}

namespace {

// Screen pixels per canvas unit for the canvas above `go` (1 when there is none).
float CanvasScale(GameObject* go) {
    // Starts at the object itself and climbs, so with nested canvases the nearest one sets the
    // scale.
    for (Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (auto* c = t->gameObject().GetComponent<Canvas>()) return c->scaleFactor();
    return 1.0f;
}

// Prefers the object's own Text and otherwise takes one from its children, inactive ones included,
// so the path of a button can stand for its label.
Text* TextOf(GameObject* go) {
    if (!go) return nullptr;
    if (auto* t = go->GetComponent<Text>()) return t;
    return go->GetComponentInChildren<Text>(/*includeInactive=*/true);
}

}  // namespace

// Moves one line on by one frame. A command that spans frames sets a.phase before it returns Wait;
// without that, the next call would queue the same event again. Done lets the next line start at
// once, and Fail is returned only after Fail() has stored the message.
ScriptRunner::Step ScriptRunner::Run(const ScriptCommand& c, Active& a) {
    using K = ScriptCommand::Kind;
    InputState& input = Input::state();
    // Negative once the time is used up. The waiting cases test for success first, so something
    // that comes true in the very last frame still passes.
    const double timeoutLeft = c.seconds - a.elapsed;
    switch (c.kind) {
        case K::Scene:
            if (a.phase == 0) {
                // Counted before the load is requested, so a load that completes inside LoadScene
                // is not missed.
                a.loadsAtStart = m_heard->loads.size();
                Action(c);
                SceneManager::LoadScene(c.words[1]);
                a.phase = 1;
                return Step::Wait;
            }
            // From the second call on, a scene line waits for its load just as a wait-scene line
            // does.
            [[fallthrough]];
        case K::WaitScene: {
            if (c.kind == K::WaitScene && a.phase == 0) {
                a.loadsAtStart = m_heard->loads.size();
                a.phase = 1;
            }
            // Looks at completed loads, not at the active scene, so loading the current scene
            // again also counts. Other scenes loaded in between are passed over.
            for (std::size_t i = a.loadsAtStart; i < m_heard->loads.size(); ++i)
                if (m_heard->loads[i] == c.words[1]) return Step::Done;
            if (timeoutLeft < -kEps) {
                Fail(c, "a load of scene " + c.words[1] + " within " + Num(c.seconds) + " s",
                     "none after " + Num(a.elapsed) + " s (scene " + SceneManager::GetActiveScene().name + " active)");
                return Step::Fail;
            }
            return Step::Wait;
        }
        // kEps makes up for rounding in the sum: ten frames of 0.1 add up to just under 1.0 in
        // doubles, yet a wait of 1 s ends on the tenth.
        case K::Wait: return a.elapsed + kEps >= c.seconds ? Step::Done : Step::Wait;
        case K::WaitGame: {
            if (a.gameElapsed + kEps >= c.seconds) return Step::Done;
            // At time scale 0 game time stands still and the line would never end, so frame time
            // sets a limit: 600 s for waits up to 0.6 s, and 2000 s for a wait of 2 s.
            const double limit = std::max(600.0, c.seconds * 1000.0);
            if (a.elapsed > limit) {
                Fail(c, Num(c.seconds) + " s of game time",
                     Num(a.gameElapsed) + " s after " + Num(a.elapsed) + " s of frames (time scale " +
                         Num(Engine::Current().time().timeScale) + ")");
                return Step::Fail;
            }
            return Step::Wait;
        }
        case K::WaitFrames: return a.frames >= c.count ? Step::Done : Step::Wait;
        case K::Expect: {
            // Tested once, in the frame the line is reached; Until is the form that keeps trying.
            const Outcome o = Check(c.condition);
            if (o.ok) return Step::Done;
            Fail(c, o.expected, o.got);
            return Step::Fail;
        }
        case K::Until: {
            // Tested again every frame. Log, sound and bridge conditions take in only what is new
            // each time, so after a timeout the got part describes the last frame and not the
            // entire wait.
            a.last = Check(c.condition);
            if (a.last.ok) return Step::Done;
            if (timeoutLeft < -kEps) {
                Fail(c, a.last.expected + " within " + Num(c.seconds) + " s", a.last.got);
                return Step::Fail;
            }
            return Step::Wait;
        }
        // A click presses in one frame, releases in the next and is done in the one after.
        // PointerDown is done after the press and leaves the pointer down for a later line to move
        // or release.
        case K::Click:
        case K::ClickComponent:
        case K::PointerDown: {
            if (a.phase == 0) {
                std::string path, problem;
                GameObject* target = nullptr;
                if (c.kind == K::ClickComponent) {
                    std::vector<GameObject*> carriers;
                    // Several components on one object count once when they follow each other in
                    // the list, so that N counts objects and not components.
                    for (Component* comp : ScriptTargets::OfClass(c.words[1]))
                        if (carriers.empty() || carriers.back() != &comp->gameObject())
                            carriers.push_back(&comp->gameObject());
                    if (static_cast<std::int64_t>(carriers.size()) < c.count) {
                        Fail(c,
                             "an active object with a " + c.words[1] + " component (number " + std::to_string(c.count) +
                                 ")",
                             std::to_string(carriers.size()) + " such objects");
                        return Step::Fail;
                    }
                    // count starts at 1, so 2 picks carriers[1]; a count below 1 must not get
                    // here.
                    target = carriers[static_cast<std::size_t>(c.count - 1)];
                    Rect rect;
                    UiAffine toScreen;
                    if (!UiLayout::Locate(target->transform(), UiSystem::ScreenSize(), rect, toScreen)) {
                        Fail(c, c.words[1] + " on a canvas", target->name() + " is not on a canvas");
                        return Step::Fail;
                    }
                    a.from = toScreen.Apply(rect.center());
                } else if (!PointerAt(c.words[1], a.from, problem)) {
                    Fail(c, "an active UI object at " + c.words[1], problem);
                    return Step::Fail;
                }
                // Kept across lines, because PointerUp names no object and releases wherever the
                // pointer was last put.
                m_pointer = a.from;
                input.AddPointerEvent({kMouse, a.from, PointerPhase::Down});
                a.phase = 1;
                return Step::Wait;
            }
            if (c.kind == K::PointerDown) return Step::Done;
            if (a.phase == 1) {
                // Releases at the point of the press, even if the object has moved or gone
                // inactive in the meantime.
                input.AddPointerEvent({kMouse, a.from, PointerPhase::Up});
                a.phase = 2;
                return Step::Wait;
            }
            return Step::Done;
        }
        case K::PointerUp:
            if (a.phase == 0) {
                input.AddPointerEvent({kMouse, m_pointer, PointerPhase::Up});
                a.phase = 1;
                return Step::Wait;
            }
            return Step::Done;
        case K::Drag: {
            if (a.phase == 0) {
                std::string problem;
                if (!PointerAt(c.words[1], a.from, problem)) {
                    Fail(c, "an active UI object at " + c.words[1], problem);
                    return Step::Fail;
                }
                // The offset in the script is in canvas units: 100 at a scale factor of 2 becomes
                // 200 screen pixels.
                const float scale = CanvasScale(ScriptTargets::FindPath(c.words[1]));
                a.to = a.from + Vector2(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])) * scale;
                m_pointer = a.from;
                input.AddPointerEvent({kMouse, a.from, PointerPhase::Down});
                a.phase = 1;
                a.elapsed = 0.0;
                return Step::Wait;
            }
            if (a.phase == 1) {
                // Share of the way covered: 0.1 s into a drag of 0.5 s gives 0.2. With zero
                // seconds it is 1 at once, so the Move to the end and the Up both come in the
                // frame after the Down.
                const double u = c.seconds > 0 ? std::min(1.0, a.elapsed / c.seconds) : 1.0;
                m_pointer = Vector2::Lerp(a.from, a.to, static_cast<float>(u));
                // Sent before the Up even in the last frame, so the pointer has reached the end
                // point when it is released.
                input.AddPointerEvent({kMouse, m_pointer, PointerPhase::Move});
                if (u >= 1.0 - kEps) {
                    input.AddPointerEvent({kMouse, a.to, PointerPhase::Up});
                    a.phase = 2;
                }
                return Step::Wait;
            }
            return Step::Done;
        }
        case K::Key: {
            const KeyCode k = KeyFromName(c.words[2]);
            const std::string& how = c.words[1];
            // Every word except `up` presses the key. `tap` goes on to release it one frame later,
            // so a full frame runs with the key down.
            if (a.phase == 0) {
                input.SetKey(k, how != "up");
                a.phase = 1;
                return Step::Wait;
            }
            if (how == "tap" && a.phase == 1) {
                input.SetKey(k, false);
                a.phase = 2;
                return Step::Wait;
            }
            return Step::Done;
        }
        case K::Hold: {
            const KeyCode k = KeyFromName(c.words[1]);
            if (a.phase == 0) {
                input.SetKey(k, true);
                a.phase = 1;
                a.elapsed = 0.0;
                // A hold of zero seconds does not wait here but goes on to the release below in
                // the same call.
                if (c.seconds > kEps) return Step::Wait;
            }
            if (a.phase == 1) {
                if (a.elapsed + kEps < c.seconds) return Step::Wait;
                input.SetKey(k, false);
                a.phase = 2;
                // One more frame passes after the release, so the next line starts only once a
                // frame has run with the key up.
                return Step::Wait;
            }
            return Step::Done;
        }
        case K::Tilt:
        case K::Pad:
            if (a.phase == 0) {
                // For Pad, count carries the axis and numbers[0] its value. Tilt without numbers
                // takes the acceleration away again instead of setting one.
                if (c.kind == K::Pad) {
                    input.SetPadConnected(true);
                    input.SetPadAxis(static_cast<PadAxis>(c.count), static_cast<float>(c.numbers[0]));
                } else if (c.numbers.empty()) {
                    input.ClearAcceleration();
                } else {
                    input.SetAcceleration(Vector3(static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1]),
                                                  static_cast<float>(c.numbers[2])));
                }
                a.phase = 1;
                return Step::Wait;
            }
            return Step::Done;
        case K::Screenshot: {
            RenderSystem* render = Engine::Current().FindSystem<RenderSystem>();
            // Without a window or a renderer the line is logged and passes, so a script with
            // screenshots can also run headless.
            if (!Application::isWindowed() || !render) {
                Debug::Log("Script: screenshot {} skipped (no picture in a headless run)", c.words[1]);
                return Step::Done;
            }
            if (!render->Screenshot(c.words[1])) {
                Fail(c, "a screenshot in " + c.words[1], "the renderer refusing it");
                return Step::Fail;
            }
            return Step::Done;
        }
        case K::Call:
        case K::Set:
        case K::Delete:
        case K::Field:
        case K::Switch: {
            // These finish within the call, so several of them in a row all take effect in the
            // same frame.
            Action(c);
            const std::string problem = PerformNow(c);
            if (!problem.empty()) {
                Fail(c, "to " + c.text(), problem);
                return Step::Fail;
            }
            return Step::Done;
        }
    }
    return Step::Done;
}

// Checks and performs one action given as words, outside any script line; returns the problem, or
// empty when done. A scene load is only started, not waited for. Commands that span frames or test
// a condition are refused, since there is no Active here to hold their progress.
std::string ScriptRunner::Perform(const std::vector<std::string>& words) {
    if (words.empty()) return "an empty action";
    ScriptCommand c;
    if (std::string e = Script::CheckWords(words, c); !e.empty()) return e;
    using K = ScriptCommand::Kind;
    if (c.kind == K::Scene) {
        return SceneManager::LoadScene(words[1]) ? std::string() : "unknown scene " + words[1];
    }
    RegisterBuiltInSwitches();
    if (c.kind != K::Call && c.kind != K::Set && c.kind != K::Delete && c.kind != K::Field && c.kind != K::Switch)
        return "'" + words[0] + "' is not an action";
    return PerformNow(c);
}

// The actions that are over in one call, shared by Run and Perform so that both behave alike.
// Scene is not among them: Run waits for the load while Perform only starts it, so each handles it
// itself.
std::string ScriptRunner::PerformNow(const ScriptCommand& c) {
    using K = ScriptCommand::Kind;
    const auto& w = c.words;
    switch (c.kind) {
        case K::Set: {
            double v = 0.0;
            ParseNumber(w[2], v);
            // The decimal point picks the stored type: 1 is stored as an int, 1.0 as a float.
            if (w[2].find('.') != std::string::npos)
                PlayerPrefs::SetFloat(w[1], static_cast<float>(v));
            else
                PlayerPrefs::SetInt(w[1], static_cast<std::int32_t>(v));
            return {};
        }
        case K::Delete: PlayerPrefs::DeleteKey(w[1]); return {};
        case K::Switch: return ScriptSwitches::Run(w[0], w[1]);
        case K::Call: {
            const ScriptTarget target = ScriptTargets::FindTarget(w[1]);
            if (!target) return "no target " + w[1] + " (no such tag, path or active component class)";
            int called = 0;
            std::string names;
            // Calls every component that has the operation, whereas a field is answered by the
            // first component alone.
            for (Component* comp : ScriptTargets::ComponentsOf(target)) {
                const OperationTable& ops = comp->Operations();
                if (!ops.Has(w[2])) continue;
                if (w.size() > 3) {
                    // The argument must read as what the operation takes.
                    const std::optional<ArgKind> kind = ops.ArgumentOf(w[2]);
                    double v = 0.0;
                    const std::string& arg = w[3];
                    // An operation with no known kind, or of kind None or Text, accepts whatever
                    // is written. For Int, 3 passes but 2.5 does not, because its floor is 2.
                    const bool fits =
                        !kind || *kind == ArgKind::None || *kind == ArgKind::Text ||
                        (*kind == ArgKind::Int && ParseNumber(arg, v) && v == std::floor(v)) ||
                        (*kind == ArgKind::Float && ParseNumber(arg, v)) ||
                        (*kind == ArgKind::Bool && (arg == "true" || arg == "false" || arg == "1" || arg == "0"));
                    if (!fits)
                        return ScriptTargets::ClassName(*comp) + "." + w[2] + " takes " +
                               (*kind == ArgKind::Int     ? "a whole number"
                                : *kind == ArgKind::Float ? "a number"
                                                          : "true or false") +
                               ", not '" + arg + "'";
                }
                bool ok = true;
                Engine::Guarded(*comp, w[2].c_str(),
                                [&] { ok = w.size() > 3 ? ops.Call(*comp, w[2], w[3]) : ops.Call(*comp, w[2]); });
                // A call that returns false is not counted. If none is counted, the line fails
                // below with the operations the target does have.
                if (ok) ++called;
            }
            if (called == 0) {
                for (Component* comp : ScriptTargets::ComponentsOf(target))
                    for (const std::string& op : comp->Operations().Names())
                        names += (names.empty() ? "" : ", ") + ScriptTargets::ClassName(*comp) + "." + op;
                return "no component of " + w[1] + " with an operation " + w[2] +
                       (names.empty() ? std::string() : " (operations: " + names + ")");
            }
            return {};
        }
        case K::Field: {
            // Splits at the last dot, so the target itself may contain dots: in `a.b.speed` the
            // target is a.b and the field is speed.
            const auto dot = w[1].rfind('.');
            const ScriptTarget target = ScriptTargets::FindTarget(w[1].substr(0, dot));
            return ScriptFields::Write(target, w[1].substr(0, dot), w[1].substr(dot + 1), w[2]);
        }
        default: return "'" + w[0] + "' is not an action";
    }
}

// Tests a condition against the present state and fills expected and got whether or not it holds.
// Cases that set ok only on success rely on Outcome starting out false. Log, bridge and sound
// conditions also move a cursor, so a second call with the same condition can answer differently.
ScriptRunner::Outcome ScriptRunner::Check(const ScriptCondition& c) {
    using K = ScriptCondition::Kind;
    Outcome o;
    const auto& args = c.args;
    switch (c.kind) {
        case K::Scene: {
            const std::string now = SceneManager::GetActiveScene().name;
            o.ok = now == args[0];
            o.expected = "scene " + args[0];
            o.got = "scene " + now;
            break;
        }
        case K::Pref: {
            const auto stored = PlayerPrefs::Store().Find(args[0]);
            o.expected = "pref " + args[0] + " " + args[1];
            o.got = "pref " + args[0] + " " + StoredText(stored);
            if (args[1] == "absent") {
                o.ok = !stored;
            } else if (stored) {
                const double want = c.numbers[0];
                // A stored int against a number written without a point must match exactly. A
                // stored float, or a wanted value with a point, goes through the tolerance, so a
                // stored 0.30005 passes for 0.3. A missing key leaves ok false.
                if (stored->type == StoreValue::Type::Int && args[1].find('.') == std::string::npos)
                    o.ok = static_cast<double>(stored->intValue) == want;
                else
                    o.ok = Near(stored->type == StoreValue::Type::Int ? stored->intValue : stored->floatValue, want,
                                kPrefTolerance);
            }
            break;
        }
        case K::Active:
        case K::Inactive: {
            const bool wantActive = c.kind == K::Active;
            GameObject* go = ScriptTargets::FindPath(args[0]);
            o.expected = args[0] + (wantActive ? " active" : " inactive");
            o.got = !go ? "no object at " + args[0] : args[0] + (go->activeInHierarchy() ? " active" : " inactive");
            // A missing object satisfies neither condition: `inactive` needs the object to exist.
            o.ok = go && go->activeInHierarchy() == wantActive;
            break;
        }
        case K::Text:
        case K::TextContains: {
            GameObject* go = ScriptTargets::FindPath(args[0]);
            Text* t = TextOf(go);
            o.expected =
                std::string(c.kind == K::Text ? "text " : "text containing ") + Quoted(args[1]) + " at " + args[0];
            o.got = !go ? "no object at " + args[0] : !t ? "no Text at " + args[0] : Quoted(t->text);
            // The object need not be active for this; the shown conditions are the ones that look
            // at active texts only.
            o.ok = t && (c.kind == K::Text ? t->text == args[1] : t->text.find(args[1]) != std::string::npos);
            break;
        }
        case K::Shown:
        case K::NotShown: {
            std::vector<std::string> matching, shown;
            for (Text* t : FindObjectsOfType<Text>()) {
                // Skipped texts count neither as a match nor in the list of what is shown.
                if (!t->isActiveAndEnabled()) continue;
                shown.push_back(t->text);
                if (t->text.find(args[0]) != std::string::npos) matching.push_back(t->text);
            }
            const bool want = c.kind == K::Shown;
            o.ok = want ? !matching.empty() : matching.empty();
            o.expected = std::string(want ? "a shown text containing " : "no shown text containing ") + Quoted(args[0]);
            // When a wanted text is missing, the message lists everything shown; when an unwanted
            // one is there, it lists only the matches. Either list stops at twelve entries.
            const auto& list = want ? shown : matching;
            std::string texts;
            for (std::size_t i = 0; i < list.size() && i < 12; ++i) texts += (i ? ", " : "") + Quoted(list[i]);
            if (list.size() > 12) texts += ", …";
            o.got = want ? (shown.empty() ? "no active text" : "texts " + texts) : "texts " + texts;
            break;
        }
        case K::Field: {
            const auto dot = args[0].rfind('.');
            const std::string targetName = args[0].substr(0, dot), field = args[0].substr(dot + 1);
            const ScriptTarget target = ScriptTargets::FindTarget(targetName);
            std::string value, problem;
            const bool read = ScriptFields::Read(target, targetName, field, value, problem);
            // For "=" the wanted value is args[1]; for the other operators it follows the
            // operator, so `a.b < 5` has it in args[2].
            const std::string& want = c.op == "=" ? args[1] : args[2];
            o.expected = args[0] + (c.op == "=" ? " = " : " " + c.op + " ") + want;
            o.got = read ? args[0] + " = " + value : problem;
            // EnumNames picks its component the same way Read does, so the names belong to the
            // field whose value was read.
            if (read) o.ok = ScriptFields::Compare(value, c.op, want, ScriptFields::EnumNames(target, field));
            break;
        }
        case K::Color: {
            GameObject* go = ScriptTargets::FindPath(args[0]);
            Graphic* g = go ? go->GetComponent<Graphic>() : nullptr;
            o.expected = "colour " + args[1] + " " + args[2] + " " + args[3] + " " + args[4] + " at " + args[0];
            if (!go)
                o.got = "no object at " + args[0];
            else if (!g)
                o.got = "no picture or text at " + args[0];
            else {
                const Color col = g->color;
                o.got = "colour " + Num(col.r) + " " + Num(col.g) + " " + Num(col.b) + " " + Num(col.a);
                o.ok = Near(col.r, c.numbers[0], kColorTolerance) && Near(col.g, c.numbers[1], kColorTolerance) &&
                       Near(col.b, c.numbers[2], kColorTolerance) && Near(col.a, c.numbers[3], kColorTolerance);
            }
            break;
        }
        case K::Position: {
            GameObject* go = ScriptTargets::FindPath(args[0]);
            o.expected = args[0] + " " + args[1] + " " + Num(c.numbers[0]) + " (± " + Num(c.numbers[1]) + ")";
            if (!go) {
                o.got = "no object at " + args[0];
            } else {
                // The position relative to the parent, not a world or screen position.
                const Vector3 p = go->transform().localPosition();
                const double v = c.axis == 0 ? p.x : c.axis == 1 ? p.y : p.z;
                o.got = args[0] + " " + args[1] + " " + Num(v);
                o.ok = Near(v, c.numbers[0], c.numbers[1]);
            }
            break;
        }
        case K::Timescale: {
            const double now = Engine::Current().time().timeScale;
            o.expected = "time scale " + Num(c.numbers[0]);
            o.got = "time scale " + Num(now);
            o.ok = Near(now, c.numbers[0], kValueTolerance);
            break;
        }
        case K::Volume: {
            const double now = AudioListener::volume;
            o.expected = "volume " + Num(c.numbers[0]);
            o.got = "volume " + Num(now);
            o.ok = Near(now, c.numbers[0], kValueTolerance);
            break;
        }
        case K::Log: {
            const auto lines = m_log.lines(m_logCursor);  // the lines since the last check
            o.expected = "a log line containing " + Quoted(args[0]);
            for (const auto& line : lines)
                if (line.text.find(args[0]) != std::string::npos) o.ok = true;
            o.got = lines.empty() ? "no log line since the last check"
                                  : std::to_string(lines.size()) + " other lines since the last check, the last " +
                                        Quoted(lines.back().text);
            // Moves past all lines read, matching or not: with A and B both logged, a check for A
            // also uses up B, and a later check for B needs a new line.
            m_logCursor += lines.size();
            break;
        }
        case K::Bridge:
        case K::Sound: {
            const bool bridge = c.kind == K::Bridge;
            auto& list = bridge ? m_heard->bridge : m_heard->sounds;
            // Messages and sounds have a cursor each, so a sound check leaves the bridge messages
            // unread.
            auto& cursor = bridge ? m_heard->bridgeCursor : m_heard->soundCursor;
            o.expected = bridge ? "a bridge message containing " + Quoted(args[0]) : "sound " + args[0];
            std::string seen;
            for (std::size_t i = cursor; i < list.size(); ++i) {
                // A bridge message matches on any part of its text, a sound only on its full name.
                if (bridge ? list[i].find(args[0]) != std::string::npos : list[i] == args[0]) o.ok = true;
                if (i < cursor + 12) seen += (seen.empty() ? "" : ", ") + Quoted(list[i]);
            }
            o.got = seen.empty() ? (bridge ? "no bridge message since the last check" : "no sound since the last check")
                                 : (bridge ? "messages " : "sounds ") + seen;
            // Uses up every entry, including those that did not match and those beyond the twelve
            // listed in the message.
            cursor = list.size();
            break;
        }
    }
    return o;
}

}  // namespace engine
