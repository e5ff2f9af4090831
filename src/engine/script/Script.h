#pragma once
// A play script: UTF-8 text, one command per line, `#` starts a comment, words split as a shell
// splits them ("double quotes" and 'single quotes' hold spaces, a backslash escapes the next
// character). Every line is checked when the script is read, so a wrong command or argument is
// reported as FILE:LINE: message before anything runs. The command set and its meaning are in
// the README ("Scripted play"); ScriptRunner carries the lines out.
//
//   std::vector<std::string> errors;
//   auto script = engine::Script::Parse("menu.rbs", text, errors);   // errors: "menu.rbs:3: …"
//   if (!errors.empty()) { print them; exit 2; }

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Splits one line into words the way a shell does (quotes, backslashes, a `#` comment at the start
/// of a word). False with `error` set on an unterminated quote or a trailing backslash.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error);

/// Parses a number written in full ("3", "-0.5", "1e-3"); false for anything else or a non-finite value.
bool ParseNumber(std::string_view text, double& value);

/// A condition of `expect` and `until`.
struct ScriptCondition {
    enum class Kind {
        Scene,         ///< scene NAME
        Pref,          ///< pref KEY VALUE|absent
        Active,        ///< active PATH
        Inactive,      ///< inactive PATH
        Text,          ///< text PATH TEXT
        TextContains,  ///< text-contains PATH TEXT
        Shown,         ///< shown TEXT
        NotShown,      ///< not-shown TEXT
        Field,         ///< field TARGET.NAME VALUE   |  field TARGET.NAME OP VALUE
        Color,         ///< color PATH R G B A
        Position,      ///< position PATH x|y|z VALUE [TOLERANCE]
        Timescale,     ///< timescale VALUE
        Volume,        ///< volume VALUE
        Log,           ///< log TEXT
        Bridge,        ///< bridge TEXT
        Sound,         ///< sound CLIP
    };
    Kind kind = Kind::Scene;
    std::vector<std::string> args;  ///< the words after the condition's name
    std::string op;                 ///< field: "=", "<", "<=", ">", ">="
    std::vector<double> numbers;    ///< color: r g b a; position: value, tolerance; timescale, volume: value
    int axis = 0;                   ///< position: 0 x, 1 y, 2 z
};

/// One checked line of a script.
struct ScriptCommand {
    enum class Kind {
        Scene,
        WaitScene,
        Wait,
        WaitGame,
        WaitFrames,
        Until,
        Click,
        ClickComponent,
        Drag,
        PointerDown,
        PointerUp,
        Key,
        Hold,
        Tilt,
        Pad,
        Call,
        Set,
        Delete,
        Field,
        Switch,  ///< network, reward, autopilot and the commands the game registers (ScriptSwitches)
        Expect,
        Screenshot,
    };
    int line = 0;  ///< 1-based line number in the file
    Kind kind = Kind::Expect;
    std::vector<std::string> words;  ///< the command word first
    ScriptCondition condition;       ///< Expect, Until
    double seconds = 0.0;            ///< Wait, WaitGame, Hold, Drag; Until, WaitScene, Scene: timeout
    std::int64_t count = 0;          ///< WaitFrames: frames; ClickComponent: N (1 = first)
    std::vector<double> numbers;     ///< Tilt: x y z; Pad: value; Drag: dx dy
    std::string text() const;        ///< the words joined again, quoted where needed
};

class Script {
public:
    /// Default time `until`, `wait-scene` and `scene` wait (seconds of frames).
    static constexpr double kDefaultTimeout = 30.0;

    /// Checks every line of `text`; `errors` receives "FILE:LINE: message" for each wrong one.
    static Script Parse(std::string file, std::string_view text, std::vector<std::string>& errors);
    /// Reads and parses a file (a file that cannot be read is one error "FILE: cannot read …").
    static Script Load(const std::string& path, std::vector<std::string>& errors);
    /// Checks the words of one command (a recorded action, a line); the message, or empty when fine.
    static std::string CheckWords(const std::vector<std::string>& words, ScriptCommand& out);

    const std::string& file() const { return file_; }
    const std::vector<ScriptCommand>& commands() const { return commands_; }

private:
    std::string file_;
    std::vector<ScriptCommand> commands_;
};

/// Parses the words of a condition (after `expect`); the message, or empty when fine.
std::string ParseCondition(const std::vector<std::string>& words, std::size_t first, std::size_t end,
                           ScriptCondition& out);

}  // namespace engine
