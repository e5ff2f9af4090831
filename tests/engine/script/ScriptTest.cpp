// The script language as text: words, the check of every line before a run, and its messages.
#include "engine/core/SceneManager.h"
#include "engine/script/Script.h"
#include "engine/script/ScriptFields.h"
#include "engine/script/ScriptSwitches.h"

#include <gtest/gtest.h>

namespace {

using engine::Script;
using engine::ScriptCommand;
using engine::ScriptCondition;

// Each table row must split without an error into exactly the listed words. The two calls after
// the loop cover lines that cannot be split, where SplitWords returns false and puts the reason in
// its last argument.
TEST(ScriptWords, SplitLikeAShell) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    // Two layers of escaping apply here, C++ first and the script's own second. In the third row
    // SplitWords receives "say \"hi\" \\" with its outer quotes and must return say "hi" followed
    // by one backslash.
    const Case cases[] = {
        {"click  Canvas/Play\t", {"click", "Canvas/Play"}},
        {"expect text A \"金币 12\"", {"expect", "text", "A", "金币 12"}},               // quotes hold spaces, CJK text
        {"expect shown \"say \\\"hi\\\" \\\\\"", {"expect", "shown", "say \"hi\" \\"}},  // escapes in double quotes
        {"expect shown 'a \"b\" \\n'", {"expect", "shown", "a \"b\" \\n"}},              // single quotes are literal
        {"key tap Space # a comment", {"key", "tap", "Space"}},
        {"expect shown a#b", {"expect", "shown", "a#b"}},                        // '#' inside a word stays
        {"expect shown \"\"", {"expect", "shown", ""}},                          // an empty word
        {"expect shown pre\"fix x\"post", {"expect", "shown", "prefix xpost"}},  // quotes join a word
        {"   # only a comment", {}},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that each row starts with an empty list and no words of the
        // previous row can reach the comparison.
        std::vector<std::string> words;
        std::string error;
        ASSERT_TRUE(engine::SplitWords(c.line, words, error)) << c.line << ": " << error;
        EXPECT_EQ(words, c.words) << c.line;
    }
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(engine::SplitWords("expect shown \"open", words, error));
    EXPECT_EQ(error, "unterminated double quote");
    // The C++ literal ends in one real backslash with no character after it to escape. Only the
    // failure is checked here, not the wording of the message.
    EXPECT_FALSE(engine::SplitWords("expect shown trailing\\", words, error));
}

class ScriptCheck : public ::testing::Test {
protected:
    // Scene names are checked while a script is parsed, so Menu and Game must be registered before
    // a test parses a line that names them. The empty functions build nothing, as these tests do
    // not load a scene. SetUp runs before each test of the fixture, so the same names are
    // registered repeatedly.
    void SetUp() override {
        engine::SceneManager::RegisterScene("Menu", [] {});
        engine::SceneManager::RegisterScene("Game", [] {});
    }
    // Parses the text and keeps only the messages, dropping the Script. The name passed to Parse
    // is the prefix the tests look for, as in "t.rbs:3: ".
    static std::vector<std::string> Errors(const std::string& text) {
        std::vector<std::string> errors;
        Script::Parse("t.rbs", text, errors);
        return errors;
    }
};

TEST_F(ScriptCheck, EveryCommandOfTheLanguageIsAccepted) {
    const char* text = R"(# every command once
scene Menu
wait-scene Game
wait-scene Game 12.5
wait 1.5
wait-game 2
wait-frames 3
until scene Game
until expect text Canvas/T "x" 5
click Canvas/Play
click-component Level16
click-component RetryButton 2
drag Canvas/Wheel 100 -20 0.5
pointer-down Canvas/Gas
pointer-up
key down UpArrow
key up UpArrow
key tap N
hold Space 0.25
tilt 0.1 0 -1
tilt off
pad LeftX -0.5
call GameManager CloseBigInfo
call MenuManager OpenPage 3
set coin 100
set volume 0.5
delete coin
field GameManager.hitCount 3
field KzVehicleBase.speed 1.5
network off
reward skip
autopilot on
screenshot shot.png
expect scene Game
expect pref coin 100
expect pref coin absent
expect active Canvas/HUD
expect inactive Canvas/Pause
expect text Canvas/HUD/Coin "12"
expect text-contains Canvas/HUD/Coin "1"
expect shown "关卡"
expect not-shown "暂停"
expect field GameManager.gameState 2
expect field KzVehicleBase.speed >= 10
expect color Canvas/Bar 1 0.5 0 1
expect position Canvas/Bar x 10
expect position Canvas/Bar y 10 0.5
expect timescale 0.01
expect volume 1
expect log "Level 3"
expect bridge "showRewardVideo"
expect sound Audio/negative
)";
    std::vector<std::string> errors;
    Script s = Script::Parse("t.rbs", text, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    // One command for each line of the text except the leading comment. A line added to the text
    // has to raise this count, and one inserted near the top also shifts the indexes used below.
    ASSERT_EQ(s.commands().size(), 51u);
    EXPECT_EQ(s.commands().front().line, 2);  // lines count from 1, comments included
    // Index 2 is "wait-scene Game 12.5". Index 1 is the same command without a number and so gets
    // the default timeout.
    EXPECT_EQ(s.commands()[2].seconds, 12.5);
    EXPECT_EQ(s.commands()[1].seconds, Script::kDefaultTimeout);
    // Index 7 is the line "until expect text Canvas/T "x" 5": the word expect may stand before the
    // condition, the path and the text belong to the condition, and the 5 left over is the
    // timeout.
    const ScriptCommand& until = s.commands()[7];
    EXPECT_EQ(until.condition.kind, ScriptCondition::Kind::Text);
    EXPECT_EQ(until.seconds, 5.0);
}

TEST_F(ScriptCheck, UntilTakesATimeoutOnlyAfterTheWholeCondition) {
    struct Case {
        const char* line;
        double timeout;
        // Counts the words stored after the name of the condition. "field G.speed > 3" gives 3
        // (target, operator, value), while "field G.gameState 3" gives 2 because it has no
        // operator.
        std::size_t conditionArgs;
    };
    // The condition takes all the words it can, optional ones included, before a number counts as
    // the timeout. After "position P x 1" the next number is therefore the tolerance, and a
    // timeout can only follow it.
    const Case cases[] = {
        {"until pref coin 5", Script::kDefaultTimeout, 2},         // 5 is the value
        {"until pref coin 5 10", 10.0, 2},                         // then the timeout
        {"until position P x 1 0.1", Script::kDefaultTimeout, 4},  // 0.1 is the tolerance
        {"until position P x 1 0.1 3", 3.0, 4},
        {"until field G.gameState 3 10", 10.0, 2},  // 3 is no comparison
        {"until field G.speed > 3 10", 10.0, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        Script s = Script::Parse("t.rbs", c.line, errors);
        // The streamed text is evaluated only when the assertion fails, and then the list has at
        // least one entry, so front() is valid.
        ASSERT_TRUE(errors.empty()) << c.line << ": " << errors.front();
        EXPECT_EQ(s.commands()[0].seconds, c.timeout) << c.line;
        EXPECT_EQ(s.commands()[0].condition.args.size(), c.conditionArgs) << c.line;
    }
}

TEST_F(ScriptCheck, EveryWrongLineIsReportedWithItsNumber) {
    struct Case {
        const char* line;
        // A part of the expected message, not the whole. The unknown scene row stops before the
        // list of names, so it does not depend on which scenes are registered.
        const char* message;
    };
    // Several rows are numbers that still do not fit their place: 2.5 is no frame count, 1e3 has
    // no '.' to mark it as a float, and 3000000000 is above the 32-bit maximum of 2147483647.
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"scene Nowhere", "unknown scene 'Nowhere' (scenes: "},
        {"wait", "usage: wait SECONDS"},
        {"wait soon", "'soon' is not a number of seconds (0 or more)"},
        {"wait -1", "'-1' is not a number of seconds"},
        {"wait 0x10", "'0x10' is not a number of seconds"},
        {"wait-frames 2.5", "usage: wait-frames N"},
        {"key press Space", "usage: key down|up|tap NAME"},
        {"key tap Spacebar", "unknown key 'Spacebar'"},
        {"hold Space", "usage: hold NAME SECONDS"},
        {"pad LeftZ 1", "unknown pad axis 'LeftZ'"},
        {"pad LeftX 2", "pad value '2' is not a number in -1 … 1"},
        {"tilt 1 2", "usage: tilt X Y Z"},
        {"click-component Level16 0", "'0' is not a position 1, 2, …"},
        {"set coin many", "'many' is not a number"},
        {"set coin 1e3", "'1e3' is not a saved integer (write a '.' for a float)"},
        {"set coin 3000000000", "'3000000000' is not a saved integer"},
        {"field hitCount 3", "'hitCount' is not TARGET.NAME"},
        {"network maybe", "'maybe' is not on|off"},
        {"reward", "usage: reward complete|skip|fail"},
        {"expect", "a condition is missing"},
        {"expect weather sunny", "unknown condition 'weather'"},
        {"expect pref coin", "usage: pref KEY VALUE|absent"},
        {"expect pref coin lots", "pref value 'lots' is not a number or absent"},
        {"expect field G.speed ~ 3", "'~' is not one of < <= > >="},
        {"expect color A 1 1 1", "usage: color PATH R G B A"},
        {"expect position A w 1", "axis 'w' is not x, y or z"},
        {"expect text A \"unclosed", "unterminated double quote"},
        {"until scene Game soon", "usage: scene NAME (until CONDITION [TIMEOUT])"},
    };
    for (const Case& c : cases) {
        // The comment and the blank line put the wrong line at number 3, which shows that lines
        // without a command are counted too.
        const auto errors = Errors(std::string("# first\n\n") + c.line + "\n");
        ASSERT_EQ(errors.size(), 1u) << c.line;
        // rfind with start position 0 can match only at the beginning, so this tests that the
        // message starts with the file and line.
        EXPECT_EQ(errors[0].rfind("t.rbs:3: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.line << " -> " << errors[0];
    }
    // All of them at once, each on its line; good lines between them are fine.
    const auto errors = Errors("jump\nwait 1\nwait x\r\n\xff\xfe\n");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("t.rbs:1:", 0), 0u);
    EXPECT_EQ(errors[1].rfind("t.rbs:3:", 0), 0u);
    EXPECT_EQ(errors[2], "t.rbs:4: the line is not UTF-8 text");
}

TEST_F(ScriptCheck, CommandsThatModulesRegisterAreCheckedByTheirValues) {
    // The registered name becomes a command and the list its permitted values, which the message
    // joins in the same order as sun|rain.
    engine::ScriptSwitches::Register("weather", {"sun", "rain"}, [](const std::string&) { return std::string(); });
    EXPECT_TRUE(Errors("weather rain").empty());
    ASSERT_EQ(Errors("weather snow").size(), 1u);
    EXPECT_NE(Errors("weather snow")[0].find("'snow' is not sun|rain"), std::string::npos);
    // The registration outlives a single parse, so it is removed here. The next line shows that
    // the same text is then refused as an unknown command.
    engine::ScriptSwitches::Unregister("weather");
    EXPECT_NE(Errors("weather rain")[0].find("unknown command 'weather'"), std::string::npos);
    // A built-in name that nobody registered is known to the check and fails cleanly when it runs.
    EXPECT_NE(engine::ScriptSwitches::Run("autopilot", "on").find("not available"), std::string::npos);
}

}  // namespace

namespace {

TEST(ScriptFieldCompare, NumbersFlagsEnumerationsAndTexts) {
    using engine::ScriptFields;
    // The position in this list is the number of the name, counted from 0: start is 0, playing 1,
    // won 2 and lost 3.
    const std::vector<std::string> states = {"start", "playing", "won", "lost"};
    struct Case {
        const char* value;
        const char* op;
        const char* want;
        bool holds;
    };
    // For 1000 the tolerance is 1000 * 1e-4 = 0.1, so 1000.05 still counts as equal. The tolerance
    // does not soften an ordering: 2.9999 lies within 0.0003 of 3 and is still less than 3.
    const Case cases[] = {
        {"0.5", "=", "0.50004", true},  // numbers within 1e-4 (relative above 1)
        {"0.5", "=", "0.5002", false},
        {"1000", "=", "1000.05", true},
        {"3", ">", "3", false},  // strict comparisons are strict
        {"3", ">=", "3", true},
        {"2.9999", "<", "3", true},
        {"true", "=", "1", true},  // flags as true/false or 1/0
        {"false", "=", "true", false},
        {"false", "<", "1", true},
        {"Audio/click", "=", "Audio/click", true},  // resource paths and other texts exactly
        {"Audio/click", "=", "Audio/Click", false},
        {"abc", "<", "abd", false},  // texts do not order
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptFields::Compare(c.value, c.op, c.want), c.holds) << c.value << " " << c.op << " " << c.want;
    // An enumeration reads by name and compares with a name or its number.
    EXPECT_TRUE(ScriptFields::Compare("won", "=", "won", states));
    EXPECT_TRUE(ScriptFields::Compare("won", "=", "2", states));
    EXPECT_FALSE(ScriptFields::Compare("won", "=", "1", states));
    // Ordering uses the numbers behind the names: won is 2, and 2 >= 1 holds.
    EXPECT_TRUE(ScriptFields::Compare("won", ">=", "1", states));
    EXPECT_FALSE(ScriptFields::Compare("won", "=", "2"));  // without the names a name is only a text
}

}  // namespace
