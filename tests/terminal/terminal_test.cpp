// The built program on a real terminal emulator: what the screen shows, the
// keys as a terminal sends them, and the terminal given back on every way out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "tests/terminal/pty_harness.h"

namespace {

// Palette numbers of the terminal's colours: PC blue is ANSI blue (4), PC
// red ANSI red (1), and the bright PC colours the bright ANSI ones.
constexpr int black = 0;
constexpr int red = 1;
constexpr int blue = 4;
constexpr int light_grey = 7;
constexpr int bright_white = 15;

const std::string earlier_screen = "$ ls\r\nnotes.txt  patches\r\n$ vellumtone\r\n";

void expect_colours(const pty::Session& s, int column, int row, int foreground, int background) {
    const pty::Cell cell = s.cell(column, row);
    EXPECT_EQ(cell.foreground, foreground) << "foreground at " << column << "," << row;
    EXPECT_EQ(cell.background, background) << "background at " << column << "," << row;
}

void expect_glyph(const pty::Session& s, int column, int row, char32_t glyph) {
    EXPECT_EQ(static_cast<unsigned>(s.cell(column, row).glyph), static_cast<unsigned>(glyph))
        << "glyph at " << column << "," << row << "\n"
        << s.dump();
}

// Starts the program and waits until it waits on the banner.
::testing::AssertionResult start_at_banner(pty::Session& s) {
    if (!s.start()) return ::testing::AssertionFailure() << "cannot start";
    if (!s.wait_for_text(9, "Vellumtone") || !s.settle()) {
        return ::testing::AssertionFailure() << "no banner:\n" << s.dump();
    }
    return ::testing::AssertionSuccess();
}

// ...and past it to the file prompt.
::testing::AssertionResult start_at_prompt(pty::Session& s) {
    if (auto started = start_at_banner(s); !started) return started;
    s.type("x");
    if (!s.wait_for_text(11, "Enter name of input file: ") || !s.settle()) {
        return ::testing::AssertionFailure() << "no prompt:\n" << s.dump();
    }
    return ::testing::AssertionSuccess();
}

// The banner on the desktop, with and without a UTF-8 locale: the glyphs
// are line-drawing characters in both.
class Banner : public ::testing::TestWithParam<const char*> {};

TEST_P(Banner, ShowsFramedInRedOnTheBlueDesktop) {
    pty::Options options;
    options.lang = GetParam();
    pty::Session s(options);
    ASSERT_TRUE(start_at_banner(s));
    EXPECT_TRUE(s.alternate_screen());

    // Desktop: single frame, black on blue, corners in all four places
    // (the bottom-right one too, the cell a terminal cannot move on from).
    expect_glyph(s, 1, 1, U'\u250C');
    expect_glyph(s, 2, 1, U'\u2500');
    expect_glyph(s, 80, 1, U'\u2510');
    expect_glyph(s, 1, 2, U'\u2502');
    expect_glyph(s, 80, 24, U'\u2502');
    expect_glyph(s, 1, 25, U'\u2514');
    expect_glyph(s, 40, 25, U'\u2500');
    expect_glyph(s, 80, 25, U'\u2518');
    expect_colours(s, 1, 1, black, blue);
    expect_colours(s, 80, 25, black, blue);
    EXPECT_EQ(s.cell(2, 2).background, blue);
    EXPECT_EQ(s.cell(79, 24).background, blue);

    // Banner window 17,7 to 62,15: red on black frame, black on red inside.
    expect_glyph(s, 17, 7, U'\u250C');
    expect_glyph(s, 62, 7, U'\u2510');
    expect_glyph(s, 17, 15, U'\u2514');
    expect_glyph(s, 62, 15, U'\u2518');
    expect_glyph(s, 17, 11, U'\u2502');
    expect_colours(s, 17, 7, red, black);
    expect_colours(s, 62, 15, red, black);
    EXPECT_EQ(s.text_at(35, 9, 10), "Vellumtone");
    EXPECT_EQ(s.text_at(34, 10, 11), "Version 1.0");
    expect_colours(s, 35, 9, black, red);
    EXPECT_EQ(s.cell(18, 8).background, red);
    EXPECT_EQ(s.cell(61, 14).background, red);
    EXPECT_EQ(s.cell(16, 11).background, blue);

    // The cursor waits at column 1, row 7 of the banner's text area.
    EXPECT_EQ(s.cursor_column(), 18);
    EXPECT_EQ(s.cursor_row(), 14);
    EXPECT_TRUE(s.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(Locales, Banner, ::testing::Values("C.UTF-8", "C"));

TEST(Prompt, AsksForTheFileAndReportsOneThatDoesNotOpen) {
    pty::Session s;
    ASSERT_TRUE(start_at_prompt(s));
    expect_glyph(s, 10, 10, U'\u250C');
    expect_glyph(s, 70, 12, U'\u2518');
    expect_colours(s, 10, 10, red, black);
    EXPECT_EQ(s.text_at(11, 11, 26), "Enter name of input file: ");
    expect_colours(s, 11, 11, black, red);
    EXPECT_EQ(s.cursor_column(), 37);
    EXPECT_EQ(s.cursor_row(), 11);

    s.type("nosuch.syx");
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.wait_for_text(24, "Could not open input file.")) << s.dump();
    ASSERT_TRUE(s.settle());
    // The words it always had, then the name and why; centred in the 78
    // columns of the bar: 64 characters from column 9.
    EXPECT_EQ(s.text_at(9, 24, 64),
              "Could not open input file. nosuch.syx: No such file or directory");
    EXPECT_EQ(s.text_at(2, 24, 7), std::string(7, ' '));
    const pty::Cell text = s.cell(9, 24);
    EXPECT_EQ(text.foreground, bright_white);
    EXPECT_EQ(text.background, red);
    EXPECT_FALSE(text.bold);
    EXPECT_EQ(s.cell(2, 24).background, red);
    // Double frame, black on red, over the desktop's bottom rows.
    expect_glyph(s, 1, 23, U'\u2554');
    expect_glyph(s, 2, 23, U'\u2550');
    expect_glyph(s, 80, 23, U'\u2557');
    expect_glyph(s, 1, 24, U'\u2551');
    expect_glyph(s, 1, 25, U'\u255A');
    expect_glyph(s, 80, 25, U'\u255D');
    expect_colours(s, 1, 23, black, red);

    // Any key, Esc on its own too: the desktop comes back and a fresh
    // prompt opens, holding the name to be mended.
    s.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.wait_until([&] { return s.cell(1, 24).glyph == U'\u2502'; })) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.text_at(11, 11, 38), "Enter name of input file: nosuch.syx  ");
    expect_colours(s, 1, 25, black, blue);
    EXPECT_EQ(s.cursor_column(), 47);
    EXPECT_TRUE(pty::directory_entries(s.directory()).empty());
}

// Keys without a character, in every form a terminal sends them, never type
// one; the PC's glyphs typed as Unicode are characters of the name.
TEST(Prompt, KeysWithoutACharacterTypeNothing) {
    pty::Session s;
    ASSERT_TRUE(start_at_prompt(s));
    s.type("ab");
    s.key(VTERM_KEY_HOME);
    s.key(VTERM_KEY_LEFT);
    s.send_bytes("\033[1~");   // Home of another terminal type
    s.send_bytes("\033[99~");  // a sequence no terminal type knows
    s.send_bytes("\033[1;5Z");
    s.key(VTERM_KEY_UP);
    s.function_key(5);
    s.type("x", VTERM_MOD_ALT);
    s.type("\u2302");  // the PC's glyph of 127
    s.type("\u00E9");  // e acute, the PC's 0x82
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.text_at(37, 11, 5), "\u2302\u00E9ab ") << s.dump();
    EXPECT_EQ(s.cursor_column(), 39);

    // Backspace, sent as DEL, takes back the character before the cursor.
    s.key(VTERM_KEY_BACKSPACE);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.text_at(37, 11, 5), "\u2302ab  ");
    EXPECT_EQ(s.cursor_column(), 38);
    EXPECT_TRUE(s.running());
}

// Every way out gives the user's terminal back: the shell's screen with its
// cursor, the cursor shown, the modes as before, and no file left behind.
struct WayOut {
    const char* name;
    int signal_number;  // sent at the prompt; 0 for keys only
    const char* keys;   // typed at the prompt
    int exit_status;    // -1: ended by the signal
};

void PrintTo(const WayOut& way, std::ostream* out) {
    *out << way.name;
}

class Ending : public ::testing::TestWithParam<WayOut> {};

TEST_P(Ending, GivesTheTerminalBack) {
    const WayOut& way = GetParam();
    pty::Options options;
    options.earlier_screen = earlier_screen;
    pty::Session s(options);
    ASSERT_TRUE(start_at_prompt(s));

    if (way.signal_number != 0) {
        s.signal(way.signal_number);
    } else {
        s.type(way.keys);
        if (std::string(way.keys) == "\r") {
            ASSERT_TRUE(s.wait_for_text(24, "No input file selected")) << s.dump();
            ASSERT_TRUE(s.settle());
            s.type("q");
        }
    }
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();

    if (way.exit_status >= 0) {
        EXPECT_EQ(s.exit_signal(), 0);
        EXPECT_EQ(s.exit_status(), way.exit_status);
    } else {
        EXPECT_EQ(s.exit_signal(), way.signal_number);
    }
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.row_text(1).substr(0, 4), "$ ls");
    EXPECT_EQ(s.row_text(2).substr(0, 19), "notes.txt  patches ");
    EXPECT_EQ(s.row_text(3).substr(0, 13), "$ vellumtone ");
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cell(1, 1).background, -1);
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()))
        << "now " << pty::describe_modes(s.modes()) << ", before "
        << pty::describe_modes(s.modes_before_start());
    EXPECT_TRUE(pty::directory_entries(s.directory()).empty());
    EXPECT_EQ(s.error_output(), "");
}

INSTANTIATE_TEST_SUITE_P(WaysOut, Ending,
                         ::testing::Values(WayOut{"EmptyName", 0, "\r", 0},
                                           WayOut{"CtrlC", 0, "\x03", 128 + SIGINT},
                                           WayOut{"Sigterm", SIGTERM, "", 128 + SIGTERM},
                                           WayOut{"Sighup", SIGHUP, "", 128 + SIGHUP},
                                           WayOut{"Sigint", SIGINT, "", 128 + SIGINT},
                                           WayOut{"Sigquit", SIGQUIT, "", -1}),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                             return std::string(info.param.name);
                         });

// A terminal that goes away under the program ends it, at once and
// without spinning on the dead line, with the status of a hang-up.
TEST(Ending, ALostTerminalEndsTheProgram) {
    pty::Session s;
    ASSERT_TRUE(start_at_prompt(s));
    s.hang_up();
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.exit_signal(), 0);
    EXPECT_EQ(s.exit_status(), 128 + SIGHUP);
    EXPECT_LT(s.cpu_seconds(), 1.0);
}

TEST(Ending, ALineLostInTheMiddleOfAKeysBytesEndsTheProgram) {
    pty::Session s;
    ASSERT_TRUE(start_at_prompt(s));
    // The start of a sequence no key begins with, so the program itself
    // waits for the rest of it.
    s.send_bytes("\033[9");
    ASSERT_TRUE(s.wait_until([&] { return s.in_timed_wait(); }, 2000));
    s.hang_up();
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.exit_status(), 128 + SIGHUP);
    EXPECT_LT(s.cpu_seconds(), 1.0);
}

// A signal to end comes while the program waits for a dump file that gives
// no bytes (a named pipe that nobody writes to): the program ends with the
// signal's status, the terminal given back.
TEST(Ending, ASignalEndsTheProgramHeldUpInARead) {
    pty::Options options;
    options.earlier_screen = earlier_screen;
    options.environment = {pty::short_waiting_notice};
    pty::Session s(options);
    const std::string pipe = s.directory() + "/pipe.syx";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Held open at both ends, the pipe opens at once and its reads wait.
    const int held = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(start_at_prompt(s));
    s.type("pipe.syx\r");
    ASSERT_TRUE(s.wait_for_text(24, "Waiting for the input file pipe.syx")) << s.dump();
    s.signal(SIGTERM);
    ASSERT_TRUE(s.wait_exit(5000));
    ::close(held);
    EXPECT_EQ(s.exit_signal(), 0);
    EXPECT_EQ(s.exit_status(), 128 + SIGTERM);
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.row_text(1).substr(0, 4), "$ ls");
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
}

// A print file that is a named pipe whose reader goes away in the middle of
// the run: the write fails and the run says so, as for a full disk; the
// program goes on and, at its end, gives the terminal back.
TEST(Printing, APipeWhoseReaderGoesAwayIsAFailedWriteNotTheEnd) {
    pty::Options options;
    options.earlier_screen = earlier_screen;
    options.environment = {pty::short_waiting_notice};
    pty::Session s(options);
    // A bank of 32 singles with empty names: more sheets than the pipe holds.
    std::string bank = {'\xF0', '\x40', '\x00', '\x21', '\x00', '\x03', '\x00', '\x00'};
    bank += std::string(32 * 88, '\0') + '\xF7';
    const std::string bank_path = s.directory() + "/bank.syx";
    const int bank_fd = ::open(bank_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(bank_fd, 0);
    ASSERT_EQ(::write(bank_fd, bank.data(), bank.size()), static_cast<ssize_t>(bank.size()));
    ::close(bank_fd);
    const std::string pipe = s.directory() + "/printer.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);

    ASSERT_TRUE(start_at_prompt(s));
    s.type("bank.syx\r");
    ASSERT_TRUE(s.wait_for_text(2, "             A")) << s.dump();
    ASSERT_TRUE(s.settle());
    // Every name; Print, the device field on to File, one sheet to a page.
    s.function_key(10);
    s.type("\r \r     \r\r");
    ASSERT_TRUE(s.wait_until([&] { return s.dump().find("File name:") != std::string::npos; }))
        << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("printer.txt\r");
    ASSERT_TRUE(s.wait_for_text(24, "Waiting for the print file printer.txt")) << s.dump();
    ::close(reader);

    ASSERT_TRUE(s.wait_for_text(24, "Output could not be written completely")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_signal(), 0);
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.row_text(1).substr(0, 4), "$ ls");
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
    EXPECT_EQ(s.error_output(), "");
}

// Without a usable terminal the program says what is missing, draws
// nothing and ends at once.
struct Unusable {
    const char* name;
    bool input_not_a_terminal;
    const char* term;
    const char* message;
};

void PrintTo(const Unusable& situation, std::ostream* out) {
    *out << situation.name;
}

class NoTerminal : public ::testing::TestWithParam<Unusable> {};

const std::string long_type_text(5000, 'x');
const char* const long_type = long_type_text.c_str();

TEST_P(NoTerminal, SaysWhatIsMissingAndEnds) {
    const Unusable& situation = GetParam();
    pty::Options options;
    options.input_not_a_terminal = situation.input_not_a_terminal;
    options.term = situation.term;
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.exit_status(), 1);
    EXPECT_NE(s.error_output().find(situation.message), std::string::npos) << s.error_output();
    // Nothing of TERM reaches the terminal as a control byte.
    for (char byte : s.error_output()) {
        EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << s.error_output();
    }
    EXPECT_EQ(s.bytes_written(), 0u);
    EXPECT_LT(s.cpu_seconds(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, NoTerminal,
    ::testing::Values(
        Unusable{"InputNotATerminal", true, "xterm-256color", "standard input is not a terminal"},
        Unusable{"TermNotSet", false, "", "TERM is not set"},
        Unusable{"DumbTerminal", false, "dumb", "\"dumb\" cannot show a full screen"},
        Unusable{"UnknownType", false, "no-such-terminal", "\"no-such-terminal\" is not known"},
        // Its escape and bell as the screen's glyphs for them, as in file
        // names.
        Unusable{"TypeWithControlBytes", false, "\033]0;pwn\a\033[2J",
                 "the terminal type \"\u2190]0;pwn\u2022\u2190[2J\" is not known here"},
        // Too long for any description: unknown, named by its first 40
        // characters.
        Unusable{"TypeTooLongForAnyDescription", false, long_type,
                 "the terminal type \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" is not known "
                 "here"}),
    [](const ::testing::TestParamInfo<Unusable>& info) { return std::string(info.param.name); });

// A terminal smaller than the screen gets a notice instead; keys typed
// meanwhile are not acted on, and the screen comes back whole when the
// terminal is large enough again.
TEST(Size, ASmallTerminalShowsANoticeUntilItGrows) {
    pty::Session s;
    ASSERT_TRUE(start_at_banner(s));
    s.resize(20, 60);
    ASSERT_TRUE(s.wait_for_text(1, "Vellumtone needs a terminal")) << s.dump();
    ASSERT_TRUE(s.wait_for_text(4, "This one has 60 x 20."));
    s.type("x");
    ASSERT_TRUE(s.settle());
    s.resize(25, 80);
    ASSERT_TRUE(s.wait_for_text(9, "Vellumtone")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.text_at(34, 10, 11), "Version 1.0");
    expect_glyph(s, 80, 25, U'\u2518');
    EXPECT_EQ(s.cursor_column(), 18);
    EXPECT_EQ(s.cursor_row(), 14);
    EXPECT_TRUE(s.cursor_visible());

    // A larger terminal shows the screen at its top-left.
    s.resize(30, 100);
    ASSERT_TRUE(s.settle());
    expect_glyph(s, 80, 25, U'\u2518');
    EXPECT_EQ(s.text_at(35, 9, 10), "Vellumtone");
}

// Terminal types with eight colours show the bright colours as bold; the
// Linux console, which has no alternate screen, is cleared at the end.
TEST(TerminalTypes, EightColoursShowBrightAsBold) {
    pty::Options options;
    options.term = "xterm";
    pty::Session s(options);
    ASSERT_TRUE(start_at_prompt(s));
    s.type("nosuch.syx\r");
    ASSERT_TRUE(s.wait_for_text(24, "Could not open input file.")) << s.dump();
    ASSERT_TRUE(s.settle());
    const pty::Cell text = s.cell(28, 24);
    EXPECT_EQ(text.foreground, light_grey);
    EXPECT_EQ(text.background, red);
    EXPECT_TRUE(text.bold);
    expect_colours(s, 1, 23, black, red);
}

// With sixteen colours the bright ones are the terminal's own bright
// colours: the message bar's text is bright white, not bold light grey.
TEST(TerminalTypes, SixteenColoursShowBrightAsTheTerminalsBrightColours) {
    // The type is compiled for the run, as not every system has it: xterm
    // with colours 8 to 15 set as its bright ones (SGR 90 to 97, 100 to 107).
    const std::string types = pty::make_empty_directory();
    ASSERT_FALSE(types.empty());
    struct Removed {
        std::string path;
        ~Removed() { std::filesystem::remove_all(path); }
    } removed{types};
    {
        std::ofstream source(types + "/sixteen.ti");
        source << "xterm-16color|xterm with sixteen colours,\n"
                  "\tcolors#16, pairs#256,\n"
                  "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m,\n"
                  "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m,\n"
                  "\tuse=xterm,\n";
    }
    const std::string compile = "tic -o '" + types + "' '" + types + "/sixteen.ti'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
    pty::Options options;
    options.term = "xterm-16color";
    options.environment = {"TERMINFO=" + types};
    pty::Session s(options);
    ASSERT_TRUE(start_at_prompt(s));
    s.type("nosuch.syx\r");
    ASSERT_TRUE(s.wait_for_text(24, "Could not open input file.")) << s.dump();
    ASSERT_TRUE(s.settle());
    const pty::Cell text = s.cell(28, 24);
    EXPECT_EQ(text.foreground, bright_white);
    EXPECT_EQ(text.background, red);
    EXPECT_FALSE(text.bold);
    expect_colours(s, 1, 23, black, red);
}

// The ANSI type wraps at the margin without waiting there, so writing its
// bottom-right cell would scroll the screen. On a terminal taller than the
// screen that cell is below it: the frame's bottom-right corner is drawn.
TEST(TerminalTypes, BelowTheScreenTheCornerOfATypeThatScrollsAtItsLastCellIsDrawn) {
    pty::Options options;
    options.term = "ansi";
    options.rows = 30;
    pty::Session s(options);
    ASSERT_TRUE(start_at_banner(s));
    expect_glyph(s, 1, 25, U'\u2514');
    expect_glyph(s, 79, 25, U'\u2500');
    expect_glyph(s, 80, 25, U'\u2518');
    expect_colours(s, 80, 25, black, blue);
    expect_glyph(s, 80, 24, U'\u2502');
}

TEST(TerminalTypes, TheLinuxConsoleIsClearedAtTheEnd) {
    pty::Options options;
    options.term = "linux";
    options.earlier_screen = earlier_screen;
    pty::Session s(options);
    ASSERT_TRUE(start_at_prompt(s));
    s.type("\x03");
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.exit_status(), 128 + SIGINT);
    EXPECT_EQ(s.row_text(1), std::string(80, ' ')) << s.dump();
    EXPECT_EQ(s.row_text(25), std::string(80, ' '));
    EXPECT_EQ(s.cell(1, 1).background, -1);
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
}

// Waiting at the prompt is a blocking wait: the program sleeps in a poll
// without a time limit (settle sees to that at both ends of the window) and
// nothing wakes it, so it is never scheduled in between and no processor
// time goes by.
TEST(Idle, TheProgramUsesNoProcessorTimeWhileItWaits) {
    pty::Session s;
    ASSERT_TRUE(start_at_prompt(s));
    const double before = s.cpu_seconds_so_far();
    const long long switches = s.context_switches();
    ASSERT_GE(switches, 0);
    EXPECT_FALSE(s.wait_until([] { return false; }, 300));
    EXPECT_EQ(s.context_switches(), switches) << "the program woke while it waited";
    ASSERT_TRUE(s.settle());
    EXPECT_LT(s.cpu_seconds_so_far() - before, 0.05);
}

}  // namespace
