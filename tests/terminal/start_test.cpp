// The start on a real terminal emulator: the program asks the terminal what
// it shows and draws its first screen; keys typed meanwhile are the
// program's, whatever the terminal's description asks for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/terminal/pty_harness.h"

namespace {

bool question_asked(const pty::Session& s) {
    return s.output().find("\033[6n") != std::string::npos;
}

// Enter and Ctrl-\ typed while the terminal has still to answer are keys of
// the program's: Enter opens the file named, Ctrl-\ is no signal that ends
// the program.
TEST(StartQuestion, KeysTypedBeforeTheAnswerAreReadInTheProgramsModes) {
    pty::Options options;
    options.answers_held = true;
    pty::Session s(options);
    std::filesystem::copy_file(VELLUMTONE_SOURCE_DIR "/examples/bank_singles.syx",
                               s.directory() + "/bank.syx");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_until([&] { return question_asked(s); })) << s.dump();
    // Ctrl-\ leaves the banner as any key does; then the name and Enter.
    s.send_bytes(
        "\x1c"
        "bank.syx\r");
    s.send_held_answers();
    ASSERT_TRUE(s.wait_for_text(2, "             A")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.exit_signal(), 0);
    s.type("\x1b");
    ASSERT_TRUE(s.wait_for_text(24, "Patch printing aborted")) << s.dump();
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_signal(), 0);
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
}

// A terminal that never answers gets its first screen as one that answers
// does: the program does not sit in a wait with a time limit before it, and
// the keys work, the screen in the glyphs the locale says.
TEST(StartQuestion, ATerminalThatNeverAnswersGetsItsScreenWithoutATimeOut) {
    pty::Options options;
    options.answers_held = true;
    // The end still waits a while for the answer that never comes; shortened.
    options.environment.push_back(pty::short_answer_patience);
    // No answer comes, and each key goes in a write of its own: an Esc is
    // never the start of more.
    options.environment.push_back(pty::short_escape_delay);
    pty::Session s(options);
    std::filesystem::copy_file(VELLUMTONE_SOURCE_DIR "/examples/bank_singles.syx",
                               s.directory() + "/bank.syx");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_until([&] { return question_asked(s); })) << s.dump();
    bool waited_for_time = false;
    ASSERT_TRUE(s.wait_until([&] {
        waited_for_time = waited_for_time || s.in_timed_wait();
        return waited_for_time || s.row_text(9).find("Vellumtone") != std::string::npos;
    })) << s.dump();
    EXPECT_FALSE(waited_for_time) << s.dump();
    ASSERT_TRUE(s.wait_for_text(9, "Vellumtone")) << s.dump();
    s.type("xbank.syx\r");
    ASSERT_TRUE(s.wait_for_text(2, "             A")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("\x1b");
    ASSERT_TRUE(s.wait_for_text(24, "Patch printing aborted")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(static_cast<unsigned>(s.cell(1, 23).glyph), 0x2554u) << s.dump();
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
}

struct Contradiction {
    const char* name;
    const char* term;
    const char* lang;
    bool terminal_utf8;
    char32_t corner_before;  // the message bar's corner before the answer; 0: anything
    char32_t corner_after;
};

void PrintTo(const Contradiction& c, std::ostream* out) {
    *out << c.name;
}

class AnswerContradictingTheLocale : public ::testing::TestWithParam<Contradiction> {};

// The locale picks the glyphs of the first screen. When the terminal's
// answer then disagrees, the screen is repainted with what the terminal can
// show, and once a terminal has said it cannot show UTF-8 nothing written
// to it afterwards is UTF-8.
TEST_P(AnswerContradictingTheLocale, HasTheGlyphsDrawnAgainRight) {
    const Contradiction& c = GetParam();
    pty::Options options;
    options.term = c.term;
    options.lang = c.lang;
    options.utf8 = c.terminal_utf8;
    options.answers_held = true;
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_until([&] { return question_asked(s); })) << s.dump();
    ASSERT_TRUE(s.settle());
    // An empty name: the message bar, in a double frame. (A terminal that
    // does not show UTF-8 may show nothing readable yet.)
    s.type("x\r");
    ASSERT_TRUE(s.settle());
    if (c.corner_before != 0) {
        EXPECT_EQ(s.text_at(30, 24, 22), "No input file selected") << s.dump();
        EXPECT_EQ(static_cast<unsigned>(s.cell(1, 23).glyph),
                  static_cast<unsigned>(c.corner_before))
            << s.dump();
    }
    const std::size_t answered_at = s.output().size();
    ASSERT_TRUE(s.send_held_answers());
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(static_cast<unsigned>(s.cell(1, 23).glyph), static_cast<unsigned>(c.corner_after))
        << s.dump();
    EXPECT_EQ(s.text_at(30, 24, 22), "No input file selected") << s.dump();
    EXPECT_EQ(static_cast<unsigned>(s.cell(1, 1).glyph), 0x250Cu) << s.dump();
    EXPECT_EQ(pty::holds_utf8(s.output().substr(answered_at)), c.terminal_utf8);
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, AnswerContradictingTheLocale,
    ::testing::Values(Contradiction{"CLocaleOnAUtf8Terminal", "xterm-256color", "C", true,
                                    U'\u250C', U'\u2554'},
                      Contradiction{"Utf8LocaleOnATerminalWithoutUtf8", "xterm-256color", "C.UTF-8",
                                    false, 0, U'\u250C'},
                      // A locale whose name says UTF-8 but that is not
                      // there: the screen drawn in UTF-8 at once is
                      // drawn again in the C locale's glyphs, before
                      // the terminal's answer.
                      Contradiction{"MissingUtf8LocaleOnAUtf8Terminal", "xterm-256color",
                                    "xx_XX.UTF-8", true, U'\u250C', U'\u2554'},
                      Contradiction{"MissingUtf8LocaleOnATerminalWithoutUtf8", "xterm-256color",
                                    "xx_XX.UTF-8", false, U'\u250C', U'\u250C'}),
    [](const ::testing::TestParamInfo<Contradiction>& info) {
        return std::string(info.param.name);
    });

// The program that ends before the answer has come waits for it, so that it
// does not land in the shell's line as typed text.
TEST(StartQuestion, AnAnswerStillToComeAtTheEndIsTakenBeforeTheShellGetsTheLine) {
    pty::Options options;
    options.answers_held = true;
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(9, "Vellumtone")) << s.dump();
    s.type("\x03");
    ASSERT_TRUE(s.wait_until([&] { return s.in_timed_wait() || !s.running(); })) << s.dump();
    ASSERT_TRUE(s.send_held_answers());
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 130);
    EXPECT_EQ(s.unread_input(), 0);
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
}

// A description whose cursor addressing and alternate screen ask for
// seconds of padding the type does not mark as needed, compiled with tic into
// a folder of the test's own.
struct PaddedType {
    std::string folder = pty::make_empty_directory();
    bool made = false;
    PaddedType() {
        std::ofstream(folder + "/padded.src")
            << "xterm-padded|xterm with seconds of padding,\n"
               "\tcup=\\E[%i%p1%d;%p2%dH$<1000>, smcup=\\E[?1049h\\E[22;0;0t$<2000>,\n"
               "\tuse=xterm-256color,\n";
        const std::string command =
            "tic -x -o '" + folder + "' '" + folder + "/padded.src' >/dev/null 2>&1";
        made = std::system(command.c_str()) == 0;
    }
    ~PaddedType() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Padding is not waited for while the program works out its strings: it
// never sleeps before its first screen is drawn, and the screen is right.
TEST(StartPadding, NoSleepBeforeTheFirstScreen) {
    PaddedType padded;
    ASSERT_TRUE(padded.made);
    pty::Options options;
    options.term = "xterm-padded";
    options.environment = {"TERMINFO=" + padded.folder};
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    bool slept = false;
    ASSERT_TRUE(s.wait_until([&] {
        slept = slept || s.asleep();
        return slept || s.row_text(9).find("Vellumtone") != std::string::npos;
    })) << s.dump();
    EXPECT_FALSE(slept) << s.dump();
    ASSERT_TRUE(s.wait_for_text(9, "Vellumtone")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_TRUE(s.alternate_screen());
    EXPECT_EQ(static_cast<unsigned>(s.cell(1, 1).glyph), 0x250Cu) << s.dump();
    s.type("x");
    ASSERT_TRUE(s.wait_for_text(11, "Enter name of input file: ")) << s.dump();
    s.type("\r");
    ASSERT_TRUE(s.wait_for_text(24, "No input file selected")) << s.dump();
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
}

}  // namespace
