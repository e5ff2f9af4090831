/*
 * Turns the text of a script into checked commands without running any of them. Load reads the
 * file and hands it to Parse, which takes one line at a time through SplitWords and CheckWords;
 * conditions go on to ParseCondition. The helpers report a problem as a message, and Parse adds
 * file and line and carries on, so one pass finds the bad lines of the whole script. Scene and
 * switch names are checked while parsing, so SceneManager and ScriptSwitches must know theirs by
 * then.
 */
#include "engine/script/Script.h"

#include "engine/core/SceneManager.h"
#include "engine/input/InputState.h"
#include "engine/input/KeyCode.h"
#include "engine/script/ScriptSwitches.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

// Splits a line much as a shell does: quoted and plain pieces that touch form one word, so a"b c"d
// gives ab cd. inWord is tracked apart from the text, because "" is a word although it adds no
// characters. On false, words may hold the part read so far.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    bool inWord = false;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            // The string may have been moved from just above, which leaves its content
            // unspecified; clear makes it usable for the next word.
            word.clear();
            inWord = false;
            ++i;
        } else if (c == '#' && !inWord) {
            // Reached only between words, so a#b stays one word.
            break;  // a comment to the end of the line
        } else if (c == '"') {
            inWord = true;
            ++i;
            for (;;) {
                if (i >= n) {
                    error = "unterminated double quote";
                    return false;
                }
                const char q = line[i++];
                if (q == '"') break;
                // Inside double quotes a backslash escapes only a double quote or another
                // backslash. Before any other character it is kept, so "\n" stays a backslash and
                // an n.
                if (q == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += q;
                }
            }
        } else if (c == '\'') {
            inWord = true;
            // Single quotes take everything up to the next single quote literally. There is no
            // escape inside them, so such a piece cannot contain a single quote itself.
            const std::size_t close = line.find('\'', i + 1);
            if (close == std::string_view::npos) {
                error = "unterminated single quote";
                return false;
            }
            word.append(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '\\') {
            if (i + 1 >= n) {
                error = "a backslash at the end of the line";
                return false;
            }
            inWord = true;
            word += line[i + 1];
            i += 2;
        } else {
            inWord = true;
            word += c;
            ++i;
        }
    }
    // A word that runs to the end of the line has no blank after it to store it.
    if (inWord) words.push_back(std::move(word));
    return true;
}

// Accepts the text only if all of it is one finite number; value is left alone on failure. The
// character check at the end also refuses leading blanks, which strtod skips.
bool ParseNumber(std::string_view text, double& value) {
    if (text.empty() || text.size() > 64) return false;
    const std::string s(text);
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would make a good
    // number fail.
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v)) return false;
    // strtod also reads hexadecimal and "inf"/"nan" spellings: a script writes plain decimals.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return false;
    value = v;
    return true;
}

namespace {

// Whole numbers from 0 to 1e12, a range in which a double is exact and the cast loses nothing.
// Since ParseNumber does the reading, 1e3 is accepted as 1000, while 2.5 is refused.
bool ParseCount(std::string_view text, std::int64_t& value) {
    double v = 0.0;
    if (!ParseNumber(text, v) || v != std::floor(v) || v < 0 || v > 1e12) return false;
    value = static_cast<std::int64_t>(v);
    return true;
}

// Returns the word in a form that SplitWords reads back as the same single word. An empty word
// becomes "", and say "hi" becomes "say \"hi\"".
std::string NeedsQuotes(const std::string& w) {
    bool plain = !w.empty();
    for (char c : w)
        if (c == ' ' || c == '\t' || c == '"' || c == '\'' || c == '\\' || c == '#') plain = false;
    if (plain) return w;
    std::string q = "\"";
    for (char c : w) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// The lead byte tells how many continuation bytes follow, and these must have the form 10xxxxxx.
// Lead bytes C0 and C1, which could only begin overlong forms, and those above F4 are refused.
bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        if (c < 0x80)
            extra = 0;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            extra = 1;
        else if ((c & 0xF0) == 0xE0)
            extra = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // Catches a sequence cut off by the end of the text: a three-byte lead in the last
        // position would need two more bytes. For a plain ASCII byte this is false, as i is within
        // the text.
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// One row of the condition table. The argument limits count the words after the name; where both
// are equal the number is fixed.
struct ConditionInfo {
    const char* name;
    ScriptCondition::Kind kind;
    std::size_t minArgs, maxArgs;
    const char* usage;
};

// Names, argument counts and usage texts come from this table, and the error messages are built
// from it. Checks on the values themselves are in the switch of ParseCondition, so a condition
// with numeric arguments needs a case there too.
constexpr ConditionInfo kConditions[] = {
    {"scene", ScriptCondition::Kind::Scene, 1, 1, "scene NAME"},
    {"pref", ScriptCondition::Kind::Pref, 2, 2, "pref KEY VALUE|absent"},
    {"active", ScriptCondition::Kind::Active, 1, 1, "active PATH"},
    {"inactive", ScriptCondition::Kind::Inactive, 1, 1, "inactive PATH"},
    {"text", ScriptCondition::Kind::Text, 2, 2, "text PATH \"TEXT\""},
    {"text-contains", ScriptCondition::Kind::TextContains, 2, 2, "text-contains PATH \"TEXT\""},
    {"shown", ScriptCondition::Kind::Shown, 1, 1, "shown \"TEXT\""},
    {"not-shown", ScriptCondition::Kind::NotShown, 1, 1, "not-shown \"TEXT\""},
    {"field", ScriptCondition::Kind::Field, 2, 3, "field TARGET.NAME [< | <= | > | >=] VALUE"},
    {"color", ScriptCondition::Kind::Color, 5, 5, "color PATH R G B A"},
    {"position", ScriptCondition::Kind::Position, 3, 4, "position PATH x|y|z VALUE [TOLERANCE]"},
    {"timescale", ScriptCondition::Kind::Timescale, 1, 1, "timescale VALUE"},
    {"volume", ScriptCondition::Kind::Volume, 1, 1, "volume VALUE"},
    {"log", ScriptCondition::Kind::Log, 1, 1, "log \"TEXT\""},
    {"bridge", ScriptCondition::Kind::Bridge, 1, 1, "bridge \"TEXT\""},
    {"sound", ScriptCondition::Kind::Sound, 1, 1, "sound CLIP"},
};

std::string ConditionNames() {
    std::string s;
    for (const auto& c : kConditions) s += (s.empty() ? "" : ", ") + std::string(c.name);
    return s;
}

// Equality has no sign of its own: a field condition with two arguments means equal.
bool IsCompare(const std::string& w) { return w == "<" || w == "<=" || w == ">" || w == ">="; }

// TARGET.NAME: the field name after the last dot, a target before it.
std::string CheckFieldRef(const std::string& ref) {
    // The last dot separates the field, so the target may contain dots: a.b.c is field c of target
    // a.b. A dot at the very start or end leaves one side empty and is refused.
    const auto dot = ref.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == ref.size())
        return "'" + ref + "' is not TARGET.NAME (a target, a dot, a field name)";
    return {};
}

}  // namespace

// Reads the condition in words[first, end); end must not exceed words.size(). Returns an empty
// string on success and a message otherwise. After an error out may be partly filled, so it counts
// only when the result is empty.
std::string ParseCondition(const std::vector<std::string>& words, std::size_t first, std::size_t end,
                           ScriptCondition& out) {
    if (first >= end) return "a condition is missing (" + ConditionNames() + ")";
    const std::string& name = words[first];
    const ConditionInfo* cond = nullptr;
    for (const auto& c : kConditions)
        if (name == c.name) cond = &c;
    if (!cond) return "unknown condition '" + name + "' (conditions: " + ConditionNames() + ")";
    // Starts afresh, since the numbers below are appended and would otherwise follow those of an
    // earlier attempt.
    out = ScriptCondition{};
    out.kind = cond->kind;
    out.args.assign(words.begin() + static_cast<std::ptrdiff_t>(first + 1),
                    words.begin() + static_cast<std::ptrdiff_t>(end));
    const std::size_t n = out.args.size();
    if (n < cond->minArgs || n > cond->maxArgs) return "usage: " + std::string(cond->usage);
    // Checks one argument and appends it to out.numbers. The position there follows from the order
    // of the calls, not from the argument's index.
    auto number = [&](std::size_t i, const char* what) -> std::string {
        double v = 0.0;
        if (!ParseNumber(out.args[i], v)) return std::string(what) + " '" + out.args[i] + "' is not a number";
        out.numbers.push_back(v);
        return {};
    };
    using K = ScriptCondition::Kind;
    switch (cond->kind) {
        case K::Pref:
            // For absent the list of numbers stays empty, which tells it apart from an expected
            // value.
            if (out.args[1] != "absent") {
                double v = 0.0;
                if (!ParseNumber(out.args[1], v)) return "pref value '" + out.args[1] + "' is not a number or absent";
                out.numbers.push_back(v);
            }
            break;
        case K::Field:
            if (auto e = CheckFieldRef(out.args[0]); !e.empty()) return e;
            if (n == 3) {
                if (!IsCompare(out.args[1])) return "'" + out.args[1] + "' is not one of < <= > >=";
                out.op = out.args[1];
                if (auto e = number(2, "value"); !e.empty()) return e;
            } else {
                // A comparison sign as the last argument means its value is missing. Without this
                // check, field a.b < would be taken as equality with the text "<".
                if (IsCompare(out.args[1])) return "usage: " + std::string(cond->usage);
                // For equality the value need not be a number; it stays in args as text.
                out.op = "=";
            }
            break;
        case K::Color:
            // Argument 0 is the path, so the four channels end up in numbers[0] to numbers[3].
            for (std::size_t i = 1; i <= 4; ++i)
                if (auto e = number(i, "colour channel"); !e.empty()) return e;
            break;
        case K::Position: {
            const std::string& a = out.args[1];
            if (a != "x" && a != "y" && a != "z") return "axis '" + a + "' is not x, y or z";
            // x, y and z are consecutive characters, which gives axis 0, 1 or 2; the test above
            // has ruled out other words.
            out.axis = a[0] - 'x';
            if (auto e = number(2, "position"); !e.empty()) return e;
            if (n == 4) {
                if (auto e = number(3, "tolerance"); !e.empty()) return e;
                if (out.numbers[1] < 0) return "tolerance must be 0 or more";
            } else {
                // Fills in the default tolerance, so numbers[1] exists whether or not the script
                // gave one.
                out.numbers.push_back(0.01);
            }
            break;
        }
        case K::Timescale:
        case K::Volume:
            if (auto e = number(0, "value"); !e.empty()) return e;
            break;
        default: break;
    }
    return {};
}

// Joins the words with blanks and quotes them where needed, so SplitWords turns the result into
// the same words again. Spacing and comments of the script line are not kept.
std::string ScriptCommand::text() const {
    std::string s;
    for (const auto& w : words) s += (s.empty() ? "" : " ") + NeedsQuotes(w);
    return s;
}

// Needs at least one word; Parse skips lines without any. Sets the kind, checks the arguments and
// stores the parsed values in out. An empty result means the command is valid, and otherwise it is
// the message to show. words[0] is the command, so argument i is words[i].
std::string Script::CheckWords(const std::vector<std::string>& words, ScriptCommand& out) {
    using K = ScriptCommand::Kind;
    out.words = words;
    const std::string& cmd = words.front();
    const std::size_t n = words.size() - 1;  // arguments
    auto usage = [&](const char* u) { return "usage: " + std::string(u); };
    auto seconds = [&](std::size_t i, double& v) -> std::string {
        if (!ParseNumber(words[i], v) || v < 0) return "'" + words[i] + "' is not a number of seconds (0 or more)";
        return {};
    };
    auto key = [&](std::size_t i) -> std::string {
        if (KeyFromName(words[i]) == KeyCode::None)
            return "unknown key '" + words[i] + "' (engine key names: UpArrow, Space, A, Alpha1, LeftControl …)";
        return {};
    };
    auto scene = [&](std::size_t i) -> std::string {
        if (!SceneManager::HasScene(words[i])) {
            std::string known;
            for (const auto& s : SceneManager::SceneNames()) known += (known.empty() ? "" : ", ") + s;
            return "unknown scene '" + words[i] + "' (scenes: " + known + ")";
        }
        return {};
    };
    out.seconds = 0.0;
    if (cmd == "scene") {
        out.kind = K::Scene;
        if (n != 1) return usage("scene NAME");
        // For this command seconds is the time limit, not a delay; an unknown scene is already an
        // error here.
        out.seconds = kDefaultTimeout;
        return scene(1);
    }
    if (cmd == "wait-scene") {
        out.kind = K::WaitScene;
        if (n < 1 || n > 2) return usage("wait-scene NAME [TIMEOUT]");
        out.seconds = kDefaultTimeout;
        if (n == 2)
            if (auto e = seconds(2, out.seconds); !e.empty()) return e;
        return scene(1);
    }
    if (cmd == "wait" || cmd == "wait-game") {
        out.kind = cmd == "wait" ? K::Wait : K::WaitGame;
        if (n != 1) return usage(cmd == "wait" ? "wait SECONDS" : "wait-game SECONDS");
        return seconds(1, out.seconds);
    }
    if (cmd == "wait-frames") {
        out.kind = K::WaitFrames;
        if (n != 1 || !ParseCount(words[1], out.count)) return usage("wait-frames N (a whole number, 0 or more)");
        return {};
    }
    if (cmd == "expect") {
        out.kind = K::Expect;
        return ParseCondition(words, 1, words.size(), out.condition);
    }
    if (cmd == "until") {
        out.kind = K::Until;
        out.seconds = kDefaultTimeout;
        std::size_t first = 1;
        // The word expect may stand before the condition, so until expect scene X means the same
        // as until scene X.
        if (first < words.size() && words[first] == "expect") ++first;
        // The reading without a timeout wins. In position P x 1 5 the 5 is therefore the
        // tolerance; to give a timeout as well, write the tolerance out: position P x 1 0.01 5.
        std::string whole = ParseCondition(words, first, words.size(), out.condition);
        if (whole.empty()) return {};
        // The last word may be the timeout after the whole condition.
        double t = 0.0;
        // Tried when the whole line is no condition. In timescale 1 5 there is one argument too
        // many, so 5 is split off as the timeout and timescale 1 is parsed again. The size test
        // keeps at least one word for the condition.
        if (words.size() > first + 1 && ParseNumber(words.back(), t)) {
            ScriptCondition c;
            if (ParseCondition(words, first, words.size() - 1, c).empty()) {
                if (t < 0) return "timeout must be 0 or more";
                out.condition = c;
                out.seconds = t;
                return {};
            }
        }
        // Neither reading worked; the message is the one for the full line.
        return whole + " (until CONDITION [TIMEOUT])";
    }
    if (cmd == "click") {
        out.kind = K::Click;
        return n == 1 ? std::string() : usage("click PATH");
    }
    if (cmd == "click-component") {
        out.kind = K::ClickComponent;
        // Positions count from 1, and without N the first one is meant.
        out.count = 1;
        if (n < 1 || n > 2) return usage("click-component CLASS [N]");
        if (n == 2 && (!ParseCount(words[2], out.count) || out.count < 1))
            return "'" + words[2] + "' is not a position 1, 2, … (1 = the first)";
        return {};
    }
    if (cmd == "drag") {
        out.kind = K::Drag;
        if (n != 4) return usage("drag PATH DX DY SECONDS");
        // DX and DY go to numbers[0] and numbers[1] and may be negative; the duration goes to
        // seconds.
        for (std::size_t i = 2; i <= 3; ++i) {
            double v = 0.0;
            if (!ParseNumber(words[i], v)) return "'" + words[i] + "' is not a distance (canvas units)";
            out.numbers.push_back(v);
        }
        return seconds(4, out.seconds);
    }
    if (cmd == "pointer-down") {
        out.kind = K::PointerDown;
        return n == 1 ? std::string() : usage("pointer-down PATH");
    }
    if (cmd == "pointer-up") {
        out.kind = K::PointerUp;
        return n == 0 ? std::string() : usage("pointer-up");
    }
    if (cmd == "key") {
        out.kind = K::Key;
        if (n != 2 || (words[1] != "down" && words[1] != "up" && words[1] != "tap"))
            return usage("key down|up|tap NAME");
        return key(2);
    }
    if (cmd == "hold") {
        out.kind = K::Hold;
        if (n != 2) return usage("hold NAME SECONDS");
        if (auto e = key(1); !e.empty()) return e;
        return seconds(2, out.seconds);
    }
    if (cmd == "tilt") {
        out.kind = K::Tilt;
        // Leaves numbers empty, which sets off apart from a tilt with three values.
        if (n == 1 && words[1] == "off") return {};
        if (n != 3) return usage("tilt X Y Z (in g) | tilt off");
        for (std::size_t i = 1; i <= 3; ++i) {
            double v = 0.0;
            if (!ParseNumber(words[i], v)) return "'" + words[i] + "' is not a number (g)";
            out.numbers.push_back(v);
        }
        return {};
    }
    if (cmd == "pad") {
        out.kind = K::Pad;
        static const char* axes[] = {"LeftX", "LeftY", "RightX", "RightY", "LeftTrigger", "RightTrigger"};
        if (n != 2) return usage("pad AXIS VALUE");
        bool known = false;
        for (std::size_t i = 0; i < std::size(axes); ++i)
            if (words[1] == axes[i]) {
                known = true;
                // The index in axes is what the command carries, from LeftX = 0 to RightTrigger =
                // 5, so the order of that list matters.
                out.count = static_cast<std::int64_t>(i);
            }
        if (!known)
            return "unknown pad axis '" + words[1] + "' (LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)";
        double v = 0.0;
        if (!ParseNumber(words[2], v) || v < -1 || v > 1)
            return "pad value '" + words[2] + "' is not a number in -1 … 1";
        out.numbers.push_back(v);
        return {};
    }
    if (cmd == "call") {
        out.kind = K::Call;
        return n == 2 || n == 3 ? std::string() : usage("call TARGET OPERATION [ARG]");
    }
    if (cmd == "set") {
        out.kind = K::Set;
        if (n != 2) return usage("set KEY VALUE");
        double v = 0.0;
        if (!ParseNumber(words[2], v)) return "'" + words[2] + "' is not a number";
        // A dot decides the type: 5 is an integer and 5.0 a float. Without a dot the value must be
        // whole, fit a signed 32-bit integer and have no exponent, so 1e3 is refused while 1.0e3
        // passes as a float.
        const bool isFloat = words[2].find('.') != std::string::npos;
        if (!isFloat && (words[2].find_first_of("eE") != std::string::npos || v != std::floor(v) || v < -2147483648.0 ||
                         v > 2147483647.0))
            return "'" + words[2] + "' is not a saved integer (write a '.' for a float)";
        return {};
    }
    if (cmd == "delete") {
        out.kind = K::Delete;
        return n == 1 ? std::string() : usage("delete KEY");
    }
    if (cmd == "field") {
        out.kind = K::Field;
        if (n != 2) return usage("field TARGET.NAME VALUE");
        // Checks the form of the reference alone; the value stays in words as written.
        return CheckFieldRef(words[1]);
    }
    if (cmd == "screenshot") {
        out.kind = K::Screenshot;
        return n == 1 ? std::string() : usage("screenshot FILE.png");
    }
    std::vector<std::string> values;
    // Asked last, so a command named above takes precedence over a switch of the same name.
    if (ScriptSwitches::Known(cmd, values)) {
        out.kind = K::Switch;
        std::string list;
        for (const auto& v : values) list += (list.empty() ? "" : "|") + v;
        // Switches take exactly one value. An empty list of values means that any word is
        // accepted.
        if (n != 1) return usage((cmd + " " + (list.empty() ? "VALUE" : list)).c_str());
        if (!values.empty() && std::find(values.begin(), values.end(), words[1]) == values.end())
            return "'" + words[1] + "' is not " + list;
        return {};
    }
    return "unknown command '" + cmd + "'";
}

// Returns a Script even when lines were bad; those lines are left out and described in errors, so
// the caller has to look there before using the result. Existing entries in errors are kept.
Script Script::Parse(std::string file, std::string_view text, std::vector<std::string>& errors) {
    Script s;
    s.file_ = std::move(file);
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first word and make
    // that command unknown.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNo = 0;
    std::size_t pos = 0;
    std::vector<std::string> words;
    // The <= gives the text after the last newline its own turn, even if it is empty. For "a\nb"
    // pos goes 0, 2, 4 and the loop ends, as 4 is past the size of 3.
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        // Takes off the carriage return of a Windows line ending, which SplitWords would add to
        // the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto fail = [&](const std::string& message) {
            errors.push_back(s.file_ + ":" + std::to_string(lineNo) + ": " + message);
        };
        // Checked before splitting, so the words that are stored or quoted in messages come from
        // valid text.
        if (!ValidUtf8(line)) {
            fail("the line is not UTF-8 text");
            continue;
        }
        std::string error;
        if (!SplitWords(line, words, error)) {
            fail(error);
            continue;
        }
        // Blank lines and lines with just a comment give no command, but they have been counted in
        // lineNo.
        if (words.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        if (std::string e = CheckWords(words, c); !e.empty()) {
            fail(e);
            continue;
        }
        s.commands_.push_back(std::move(c));
    }
    return s;
}

// When the file cannot be read or is too large, the result is an empty script that still carries
// the path. Parsing the empty text adds no further error to the one reported here.
Script Script::Load(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ": cannot read the script");
        return Parse(path, "", errors);
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (text.size() > 16 * 1024 * 1024) {
        errors.push_back(path + ": the script is larger than 16 MB");
        return Parse(path, "", errors);
    }
    return Parse(path, text, errors);
}

}  // namespace engine
