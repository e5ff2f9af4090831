// Line breaking, alignment and best fit of texts, with the fixed headless metrics (half an em for
// Latin letters, a quarter em for a space, a full em for CJK).
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

std::vector<std::u32string> Lines(const std::string& text, TextLayoutSettings s) {
    const std::u32string u = DecodeUtf8(text);
    std::vector<TextLine> lines;
    TextLayout::Layout(u, s, nullptr, lines);
    std::vector<std::u32string> out;
    for (const TextLine& l : lines) out.push_back(u.substr(l.begin, l.end - l.begin));
    return out;
}

TEST(TextLayout, BreaksLinesAtSpacesBetweenCjkCharactersAndNewlines) {
    struct Case {
        const char* what;
        const char* text;
        float width;
        std::vector<std::u32string> expected;
    };
    const Case cases[] = {
        // 10 px per letter at size 20: "aaa bbb" is 65 px wide, breaks after the space
        {"space break", "aaa bbb", 50, {U"aaa", U"bbb"}},
        {"fits on one line", "aaa bbb", 100, {U"aaa bbb"}},
        // a word longer than the line is broken where it overflows
        {"long word", "abcdefgh", 35, {U"abc", U"def", U"gh"}},
        // CJK breaks between any two characters (20 px each)
        {"cjk", "任务任务", 45, {U"任务", U"任务"}},
        {"cjk after latin", "ab任务", 45, {U"ab任", U"务"}},
        // a stop or closing mark stays with the character before it, an opening one with the next
        {"full stop not alone", "任务任务。", 85, {U"任务任", U"务。"}},
        {"comma not first", "任务任，任务", 65, {U"任务", U"任，任", U"务"}},
        {"latin mark after cjk", "任务任务!", 85, {U"任务任", U"务!"}},
        {"opening bracket not last", "任务「任务」", 65, {U"任务", U"「任", U"务」"}},
        {"newline", "a\nb", 100, {U"a", U"b"}},
        {"empty line kept", "a\n\nb", 100, {U"a", U"", U"b"}},
    };
    for (const Case& c : cases) {
        TextLayoutSettings s;
        s.size = 20;
        s.width = c.width;
        s.height = 1000;
        EXPECT_EQ(Lines(c.text, s), c.expected) << c.what;
    }
}

TEST(TextLayout, WithoutWrapLinesOverflowTheWidth) {
    TextLayoutSettings s;
    s.size = 20;
    s.width = 10;
    s.height = 100;
    s.wrap = false;
    EXPECT_EQ(Lines("aaa bbb", s), std::vector<std::u32string>{U"aaa bbb"});
}

TEST(TextLayout, AlignsLinesInTheRectangle) {
    struct Case {
        TextAnchor anchor;
        float x, y;  // of the single line "ab" (20 px wide, 20 px high) in a 100 × 60 rectangle
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 40, 0},   {TextAnchor::UpperRight, 80, 0},
        {TextAnchor::MiddleLeft, 0, 20}, {TextAnchor::MiddleCenter, 40, 20}, {TextAnchor::MiddleRight, 80, 20},
        {TextAnchor::LowerLeft, 0, 40},  {TextAnchor::LowerCenter, 40, 40},  {TextAnchor::LowerRight, 80, 40},
    };
    for (const Case& c : cases) {
        TextLayoutSettings s{20, 100, 60, 1.0f, true, c.anchor};
        std::vector<TextLine> lines;
        TextLayout::Layout(U"ab", s, nullptr, lines);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_FLOAT_EQ(lines[0].x, c.x) << static_cast<int>(c.anchor);
        EXPECT_FLOAT_EQ(lines[0].y, c.y) << static_cast<int>(c.anchor);
    }
}

TEST(TextLayout, BestFitTakesTheLargestSizeThatFitsWithinTheLimits) {
    std::vector<TextLine> scratch;
    TextLayoutSettings s;
    s.width = 200;
    s.height = 50;
    // "金币" is two ems wide: it fits up to size 50 (height limit)
    EXPECT_EQ(TextLayout::BestFitSize(U"金币", s, 10, 80, nullptr, scratch), 50);
    // the maximum caps it
    EXPECT_EQ(TextLayout::BestFitSize(U"金币", s, 10, 30, nullptr, scratch), 30);
    // four ems in 200 px: 50 px fits on one line
    EXPECT_EQ(TextLayout::BestFitSize(U"任务任务", s, 10, 80, nullptr, scratch), 50);
    // a long text shrinks until two or more lines fit the height
    s.height = 60;
    const int size = TextLayout::BestFitSize(U"任务任务任务任务任务任务", s, 10, 80, nullptr, scratch);
    s.size = static_cast<float>(size);
    EXPECT_TRUE(TextLayout::Fits(U"任务任务任务任务任务任务", s, nullptr, scratch));
    s.size = static_cast<float>(size + 1);
    EXPECT_FALSE(TextLayout::Fits(U"任务任务任务任务任务任务", s, nullptr, scratch));
    // nothing fits: the minimum size is used
    s.width = 5;
    s.height = 5;
    EXPECT_EQ(TextLayout::BestFitSize(U"任务", s, 12, 40, nullptr, scratch), 12);
}

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xA9"), U"a\u00E9");
    EXPECT_EQ(DecodeUtf8("任务 1"), U"任务 1");
    EXPECT_EQ(DecodeUtf8("\xE4\xBB"), U"\uFFFD\uFFFD");    // truncated sequence
    EXPECT_EQ(DecodeUtf8("\xC0\x80x"), U"\uFFFD\uFFFDx");  // overlong encoding
    EXPECT_EQ(DecodeUtf8("\xFF"), U"\uFFFD");
}

}  // namespace
}  // namespace engine
