// The question to the terminal at the start and its answers, read from what
// the terminal sent among the keys typed meanwhile.
#include "console/start_answers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StartAnswers, TheQuestion) {
    const std::string home = "\033[1;1H";
    EXPECT_EQ(start_question(false, "\033[?1049h", "\033[?1049l", home, "\033[6n"),
              "\033[?1049h\033[1;1H\xC3\xA9\033[6n\033[1;1H\033[?1049l");
    EXPECT_EQ(start_question(true, "", "", home, "\033[6n"),
              "\033P$q q\033\\\033[1;1H\xC3\xA9\033[6n\033[1;1H");
    // A type that cannot report the cursor's place is asked nothing.
    EXPECT_EQ(start_question(true, "\033[?1049h", "\033[?1049l", home, ""), "");
}

TEST(StartAnswers, PositionReports) {
    struct Case {
        const char* name;
        std::string bytes;
        int column;
        std::string left;
    };
    const Case cases[] = {
        {"alone", "\033[1;2R", 2, ""},
        {"two columns on", "\033[1;3R", 3, ""},
        {"among typed keys", "ab\033[12;2Rc", 2, "abc"},
        {"after a key's string", "\033[A\033[1;2R", 2, "\033[A"},
        {"four digits", "\033[1000;9999R", 9999, ""},
        {"five digits are no report", "\033[1;12345R", -1, "\033[1;12345R"},
        {"not yet whole", "\033[1;2", -1, "\033[1;2"},
        {"no row", "\033[;2R", -1, "\033[;2R"},
        {"no column", "\033[1;R", -1, "\033[1;R"},
        {"another final byte", "\033[1;2H", -1, "\033[1;2H"},
        {"the first of two", "\033[1;2R\033[1;3R", 2, "\033[1;3R"},
        {"none", "typed", -1, "typed"},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(take_position_report(bytes), c.column) << c.name;
        EXPECT_EQ(bytes, c.left) << c.name;
    }
}

TEST(StartAnswers, CursorShapeReports) {
    struct Case {
        const char* name;
        std::string bytes;
        int shape;
        std::string left;
    };
    const Case cases[] = {
        {"a steady block", "\033P1$r2 q\033\\", 2, ""},
        {"the default", "\033P1$r0 q\033\\", 0, ""},
        {"two digits", "\033P1$r12 q\033\\", 12, ""},
        {"among typed keys", "a\033P1$r5 q\033\\b", 5, "ab"},
        {"not understood", "\033P0$r\033\\x", -1, "x"},
        {"no number", "\033P1$r q\033\\", -1, ""},
        {"not a number", "\033P1$rx q\033\\", -1, ""},
        {"another setting's answer", "\033P1$r0m\033\\", -1, ""},
        {"no terminator yet", "\033P1$r2 q", -1, "\033P1$r2 q"},
        {"none", "\033[1;2R", -1, "\033[1;2R"},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(take_cursor_shape_report(bytes), c.shape) << c.name;
        EXPECT_EQ(bytes, c.left) << c.name;
    }
}

TEST(StartAnswers, Utf8FromTheColumn) {
    // The é written from column 1: one character leaves the cursor in
    // column 2, two (Latin-1's Ã and ©) in column 3.
    EXPECT_EQ(shows_utf8(2), 1);
    EXPECT_EQ(shows_utf8(3), 0);
    EXPECT_EQ(shows_utf8(1), 0);
    EXPECT_EQ(shows_utf8(0), -1);
    EXPECT_EQ(shows_utf8(-1), -1);
}

}  // namespace

namespace {

// The answer heard among the keys, whenever it comes: the cursor's shape
// report first, then the place on the top row, in the second or third
// column; what is left is the keys.
TEST(StartAnswers, TheAnswerAmongTheKeys) {
    struct Case {
        const char* name;
        bool ask_shape;
        std::string bytes;
        bool complete;
        int utf8;
        int shape;
        std::string left;
    };
    const Case cases[] = {
        {"UTF-8 shown", false, "\033[1;2R", true, 1, -1, ""},
        {"UTF-8 not shown", false, "\033[1;3R", true, 0, -1, ""},
        {"with the shape", true, "\033P1$r6 q\033\\\033[1;2R", true, 1, 6, ""},
        {"shape not understood", true, "\033P0$r\033\\\033[1;3R", true, 0, -1, ""},
        {"amid typed keys", true, "ab\033P1$r2 q\033\\c\033[1;2Rd", true, 1, 2, "abcd"},
        {"shape not asked stays as keys", false, "\033P1$r2 q\033\\\033[1;2R", true, 1, -1,
         "\033P1$r2 q\033\\"},
        {"another row is a key", false, "\033[5;2R", false, -1, -1, "\033[5;2R"},
        {"another column is a key", false, "\033[1;5R", false, -1, -1, "\033[1;5R"},
        {"not yet whole", false, "\033[1;2", false, -1, -1, "\033[1;2"},
        {"the first report only", false, "\033[1;2R\033[1;3R", true, 1, -1, "\033[1;3R"},
    };
    for (const Case& c : cases) {
        AnswerWait wait;
        wait.awaited = true;
        wait.ask_shape = c.ask_shape;
        std::string bytes = c.bytes;
        Answers answers;
        EXPECT_EQ(take_answers(wait, bytes, answers), c.complete) << c.name;
        EXPECT_EQ(wait.awaited, !c.complete) << c.name;
        EXPECT_EQ(bytes, c.left) << c.name;
        if (c.complete) {
            EXPECT_EQ(answers.utf8, c.utf8) << c.name;
            EXPECT_EQ(answers.cursor_shape, c.shape) << c.name;
        }
    }
    // Nothing is taken once the answer has come.
    AnswerWait done;
    std::string bytes = "\033[1;2R";
    Answers answers;
    EXPECT_FALSE(take_answers(done, bytes, answers));
    EXPECT_EQ(bytes, "\033[1;2R");
}

// A shape report heard before the place is kept for it, the keys between
// them left as they came.
TEST(StartAnswers, TheShapeReportBeforeThePlaceInTwoReads) {
    AnswerWait wait;
    wait.awaited = true;
    wait.ask_shape = true;
    Answers answers;
    std::string bytes = "\033P1$r4 q\033\\x";
    EXPECT_FALSE(take_answers(wait, bytes, answers));
    EXPECT_EQ(bytes, "x");
    bytes = "\033[1;2R";
    EXPECT_TRUE(take_answers(wait, bytes, answers));
    EXPECT_EQ(answers.cursor_shape, 4);
    EXPECT_EQ(answers.utf8, 1);
}

TEST(StartAnswers, AnAnswerUnderWay) {
    const std::pair<std::string, bool> cases[] = {
        {"", false},         {"abc", false},        {"\033", true},
        {"\033[", true},     {"\033[1", true},      {"\033[1;", true},
        {"\033[1;2", true},  {"\033[1;2R", false},  {"\033[A", false},
        {"\033[2;", false},  {"\033P1$r2 q", true}, {"\033P1$r2 q\033\\", false},
        {"a\033[1;3", true}, {"\033[1;2Rb", false},
    };
    for (const auto& [bytes, under_way] : cases) {
        EXPECT_EQ(answer_under_way(bytes), under_way) << bytes;
    }
}

}  // namespace
