// The built program on terminals that are not 80x25 colour UTF-8 ones: 24
// rows, no colours, no UTF-8; and what every full-screen program does on any
// terminal: Ctrl-L, a cursor that is easy to see and given back.
#include <gnu/libc-version.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/terminal/pty_harness.h"

namespace {

const std::string earlier_screen = "$ ls\r\nnotes.txt  patches\r\n$ vellumtone\r\n";

// The bank of 32 singles of the examples, as bank.syx in the session's folder.
void copy_bank(const pty::Session& s) {
    std::filesystem::copy_file(VELLUMTONE_SOURCE_DIR "/examples/bank_singles.syx",
                               s.directory() + "/bank.syx");
}

::testing::AssertionResult start_at_banner(pty::Session& s) {
    if (!s.start()) return ::testing::AssertionFailure() << "cannot start";
    if (!s.wait_for_text(9, "Vellumtone") || !s.settle()) {
        return ::testing::AssertionFailure() << "no banner:\n" << s.dump();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult start_at_prompt(pty::Session& s) {
    if (auto started = start_at_banner(s); !started) return started;
    s.type("x");
    if (!s.wait_for_text(11, "Enter name of input file: ") || !s.settle()) {
        return ::testing::AssertionFailure() << "no prompt:\n" << s.dump();
    }
    return ::testing::AssertionSuccess();
}

// ...and on to the grid of bank.syx.
::testing::AssertionResult start_at_grid(pty::Session& s) {
    copy_bank(s);
    if (auto started = start_at_prompt(s); !started) return started;
    s.type("bank.syx\r");
    if (!s.wait_for_text(2, "             A") || !s.settle()) {
        return ::testing::AssertionFailure() << "no grid:\n" << s.dump();
    }
    return ::testing::AssertionSuccess();
}

// How a cell looks, whatever its glyph.
struct Look {
    int foreground;
    int background;
    bool bold;
    bool reverse;
    bool underline;
    bool blink;
    friend bool operator==(const Look&, const Look&) = default;
};

void PrintTo(const Look& look, std::ostream* out) {
    *out << "fg " << look.foreground << " bg " << look.background << (look.bold ? " bold" : "")
         << (look.reverse ? " reverse" : "") << (look.underline ? " underline" : "")
         << (look.blink ? " blink" : "");
}

Look look_at(const pty::Session& s, int column, int row) {
    const pty::Cell c = s.cell(column, row);
    return {c.foreground, c.background, c.bold, c.reverse, c.underline, c.blink};
}

// The grid puts slot n's name in screen column (n / 8) * 14 + 11, row n % 8 + 3.
int name_column(int slot) {
    return slot / 8 * 14 + 11;
}
int name_row(int slot) {
    return slot % 8 + 3;
}

// Whether the ten cells of the slot's name all look alike; the look.
Look name_look(const pty::Session& s, int slot) {
    const Look first = look_at(s, name_column(slot), name_row(slot));
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(look_at(s, name_column(slot) + i, name_row(slot)), first)
            << "slot " << slot << " cell " << i;
    }
    return first;
}

// Terminals without colours: a marked name, the message bar and a dialog
// look different from the desktop and from unmarked names.
class Monochrome : public ::testing::TestWithParam<const char*> {};

TEST_P(Monochrome, MarksBarsAndDialogsStandOut) {
    pty::Options options;
    options.term = GetParam();
    pty::Session s(options);
    ASSERT_TRUE(start_at_grid(s));
    const Look desktop = look_at(s, 5, 20);
    const Look unmarked = name_look(s, 0);
    s.type(" ");
    s.key(VTERM_KEY_DOWN);
    ASSERT_TRUE(s.settle());
    const Look marked = name_look(s, 0);
    EXPECT_NE(marked, unmarked);
    EXPECT_EQ(name_look(s, 1), unmarked);
    EXPECT_EQ(name_look(s, 8), unmarked);
    EXPECT_EQ(unmarked, desktop);
    // Neither colours nor anything but reverse video and bold.
    EXPECT_EQ(desktop.foreground, -1);
    EXPECT_EQ(marked.background, -1);
    EXPECT_TRUE(marked.reverse);

    // The destination dialog over the grid, its text and its frame.
    s.key(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.wait_until([&] { return s.dump().find("Output:") != std::string::npos; }))
        << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_NE(look_at(s, 40, 13), desktop) << s.dump();
    EXPECT_EQ(look_at(s, 5, 20), desktop);
    s.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.settle());
}

TEST_P(Monochrome, TheMessageBarStandsOut) {
    pty::Options options;
    options.term = GetParam();
    pty::Session s(options);
    ASSERT_TRUE(start_at_prompt(s));
    const Look desktop = look_at(s, 5, 20);
    const Look prompt = look_at(s, 40, 11);
    EXPECT_NE(prompt, desktop);
    s.type("nosuch.syx\r");
    ASSERT_TRUE(s.wait_for_text(24, "Could not open input file.")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_NE(look_at(s, 28, 24), desktop);  // the text
    EXPECT_NE(look_at(s, 3, 24), desktop);   // a blank of its row
    EXPECT_NE(look_at(s, 1, 23), desktop);   // its frame
    EXPECT_EQ(look_at(s, 5, 20), desktop);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Monochrome, ::testing::Values("vt100", "vt220", "xterm-mono"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

// A terminal whose type has no video attributes at all could not show a
// mark: the program says so and does not start.
TEST(Monochrome, ATerminalThatCannotShowMarksIsRefused) {
    pty::Options options;
    options.term = "vt52";
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.exit_status(), 1);
    EXPECT_NE(s.error_output().find("marked names need"), std::string::npos) << s.error_output();
    EXPECT_EQ(s.bytes_written(), 0u);
}

// The same run at 80x25 and at 80x24: after every step, rows 1 to 24 are the
// same, cell for cell, and so is the cursor.
TEST(Size, At24RowsEveryScreenIsTheFirst24RowsOf25) {
    pty::Options tall;
    pty::Options short_one;
    short_one.rows = 24;
    pty::Session s25(tall);
    pty::Session s24(short_one);
    copy_bank(s25);
    copy_bank(s24);
    ASSERT_TRUE(s25.start());
    ASSERT_TRUE(s24.start());

    struct Step {
        const char* what;
        std::function<void(pty::Session&)> keys;
    };
    const auto typing = [](const char* text) { return [text](pty::Session& s) { s.type(text); }; };
    const auto pressing = [](VTermKey key) { return [key](pty::Session& s) { s.key(key); }; };
    const Step steps[] = {
        {"the banner", [](pty::Session&) {}},
        {"the prompt", typing("x")},
        {"a name typed", typing("nosuch.syx")},
        {"the message", pressing(VTERM_KEY_ENTER)},
        {"the prompt again", typing("x")},
        {"the name cleared", pressing(VTERM_KEY_ESCAPE)},
        {"the grid", typing("bank.syx\r")},
        {"a mark", typing(" ")},
        {"the cursor moved", pressing(VTERM_KEY_RIGHT)},
        {"a second mark", typing(" ")},
        {"the dialog", pressing(VTERM_KEY_ENTER)},
        {"the first sheet", pressing(VTERM_KEY_ENTER)},
        {"the second sheet", typing(" ")},
    };
    for (const Step& step : steps) {
        step.keys(s25);
        step.keys(s24);
        ASSERT_TRUE(s25.settle()) << step.what;
        ASSERT_TRUE(s24.settle()) << step.what;
        ASSERT_TRUE(s24.running()) << step.what << "\n" << s24.dump();
        int differences = 0;
        for (int row = 1; row <= 24; ++row) {
            for (int column = 1; column <= 80; ++column) {
                if (!(s25.cell(column, row) == s24.cell(column, row)) && ++differences <= 3) {
                    ADD_FAILURE() << step.what << ": cell " << column << "," << row
                                  << " differs\n80x25:\n"
                                  << s25.dump() << "80x24:\n"
                                  << s24.dump();
                }
            }
        }
        EXPECT_EQ(differences, 0) << step.what;
        if (s25.cursor_row() <= 24) {
            EXPECT_EQ(s24.cursor_row(), s25.cursor_row()) << step.what;
            EXPECT_EQ(s24.cursor_column(), s25.cursor_column()) << step.what;
        }
        EXPECT_TRUE(s24.cursor_visible()) << step.what;
    }
    // The last key after the last sheet ends both runs alike.
    s25.type(" ");
    s24.type(" ");
    ASSERT_TRUE(s25.wait_exit(5000));
    ASSERT_TRUE(s24.wait_exit(5000));
    EXPECT_EQ(s24.exit_status(), s25.exit_status());
    EXPECT_FALSE(s24.alternate_screen());
}

// Smaller than 80x24 the notice says how to leave; Esc or q there ends the
// program as Ctrl-C does, the terminal given back.
struct Leaving {
    const char* name;
    int rows;
    int columns;
    const char* keys;
};

void PrintTo(const Leaving& leaving, std::ostream* out) {
    *out << leaving.name;
}

class Notice : public ::testing::TestWithParam<Leaving> {};

TEST_P(Notice, SaysHowToLeaveAndLeavesOnThatKey) {
    const Leaving& leaving = GetParam();
    pty::Options options;
    options.rows = leaving.rows;
    options.columns = leaving.columns;
    options.earlier_screen = earlier_screen;
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(5, "Esc or q quits.")) << s.dump();
    EXPECT_EQ(s.row_text(3).substr(0, 12), "and 24 rows.");
    ASSERT_TRUE(s.settle());
    // Other keys are not for the hidden screen, and do not end it.
    s.type("x ");
    ASSERT_TRUE(s.settle());
    EXPECT_TRUE(s.running());
    s.type(leaving.keys);
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_signal(), 0);
    // Esc and q are quit keys there; Ctrl-C ends as the interrupt would.
    EXPECT_EQ(s.exit_status(), std::string(leaving.keys) == "\x03" ? 128 + SIGINT : 0);
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.row_text(1).substr(0, 4), "$ ls");
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
}

INSTANTIATE_TEST_SUITE_P(Keys, Notice,
                         ::testing::Values(Leaving{"QAt80x23", 23, 80, "q"},
                                           Leaving{"EscAt79x24", 24, 79, "\x1b"},
                                           Leaving{"CtrlCAt60x20", 20, 60, "\x03"}),
                         [](const ::testing::TestParamInfo<Leaving>& info) {
                             return std::string(info.param.name);
                         });

// Flow control is off while the program runs: Ctrl-S reaches the program as
// a key of its own and never stops the terminal's output, so what is typed
// after it shows at once.
TEST(FlowControl, CtrlSDoesNotFreezeTheScreen) {
    pty::Session s;
    ASSERT_TRUE(start_at_prompt(s));
    const termios modes = s.modes();
    EXPECT_EQ(modes.c_iflag & IXON, 0u) << pty::describe_modes(modes);
    s.send_bytes("\x13");
    s.type("ab");
    ASSERT_TRUE(s.wait_for_text(11, "Enter name of input file: ab")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.cursor_column(), 39);
}

// All cells of the screen, for comparing two moments.
std::vector<pty::Cell> all_cells(const pty::Session& s) {
    std::vector<pty::Cell> cells;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) cells.push_back(s.cell(column, row));
    }
    return cells;
}

// Another program writes over the screen: colours, the line-drawing set, a
// moved cursor, the cursor hidden. Ctrl-L draws it all again, and the next
// mark lands on its name.
TEST(Redraw, CtrlLDrawsTheWholeScreenAgain) {
    pty::Session s;
    ASSERT_TRUE(start_at_banner(s));
    // At the banner, where any key goes on, Ctrl-L is not a key.
    s.type("l", VTERM_MOD_CTRL);
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.text_at(35, 9, 10), "Vellumtone");
    s.type("x");
    ASSERT_TRUE(s.wait_for_text(11, "Enter name of input file: "));
    copy_bank(s);
    s.type("bank.syx\r");
    ASSERT_TRUE(s.wait_for_text(2, "             A"));
    ASSERT_TRUE(s.settle());
    const std::vector<pty::Cell> grid = all_cells(s);
    const int column = s.cursor_column();
    const int row = s.cursor_row();

    s.write_from_elsewhere("\033[1;31;42m\033(0lqqk GARBAGE\033[?25l\033[12;30Hxx\r\n\n\n");
    ASSERT_TRUE(s.settle());
    ASSERT_NE(all_cells(s), grid) << "the garbage did not show";
    s.type("l", VTERM_MOD_CTRL);
    ASSERT_TRUE(s.settle());
    EXPECT_TRUE(all_cells(s) == grid) << s.dump();
    EXPECT_EQ(s.cursor_column(), column);
    EXPECT_EQ(s.cursor_row(), row);
    EXPECT_TRUE(s.cursor_visible());

    // The mark: A1's ten cells in dark grey on light grey, nothing else
    // changed.
    s.write_from_elsewhere("\033[20;60Hyy");
    s.type("l", VTERM_MOD_CTRL);
    s.type(" ");
    ASSERT_TRUE(s.settle());
    const std::vector<pty::Cell> marked = all_cells(s);
    for (int i = 0; i < 80 * 25; ++i) {
        const int cell_column = i % 80 + 1;
        const int cell_row = i / 80 + 1;
        const bool in_name = cell_row == 3 && cell_column >= 11 && cell_column <= 20;
        if (in_name) {
            EXPECT_EQ(marked[i].glyph, grid[i].glyph) << cell_column;
            EXPECT_EQ(marked[i].foreground, 8) << cell_column;
            EXPECT_EQ(marked[i].background, 7) << cell_column;
        } else {
            EXPECT_TRUE(marked[i] == grid[i]) << "cell " << cell_column << "," << cell_row;
        }
    }
}

// Inside GNU screen (STY set) erasing goes by screen's own colours whatever
// the type says, so the desktop's blue blanks are written there rather than
// erased: the same banner, in many more bytes.
TEST(Redraw, InsideGnuScreenBlanksInAColourAreWrittenNotErased) {
    pty::Session plain;
    ASSERT_TRUE(start_at_banner(plain));
    pty::Options options;
    options.environment = {"STY=4242.pts-3.host"};
    pty::Session screen(options);
    ASSERT_TRUE(start_at_banner(screen));
    EXPECT_TRUE(all_cells(screen) == all_cells(plain)) << screen.dump();
    const std::size_t erased = plain.bytes_written();
    const std::size_t written = screen.bytes_written();
    ASSERT_GT(erased, 0u);
    // Some twenty rows of 78 blanks, each about 68 bytes more when written.
    EXPECT_GT(written, erased + 1000) << erased << " and " << written << " bytes";
}

}  // namespace

// A bank whose first name holds glyphs beyond ASCII: e acute (0x82), a
// double corner (0xC9), the plus-minus sign (0xF1) and the smiley (0x01).
// (Not the degree sign, 0xF8: F8 to FF are MIDI real-time bytes, which the
// reader drops from a dump.)
void write_glyph_bank(const pty::Session& s) {
    std::string bank = {'\xF0', '\x40', '\x00', '\x21', '\x00', '\x03', '\x00', '\x00'};
    std::string patches(32 * 88, '\0');
    const std::string name =
        "\x82t\xC9\xF1\x01"
        "ABCDE";
    patches.replace(0, 10, name);
    bank += patches + '\xF7';
    std::FILE* file = std::fopen((s.directory() + "/bank.syx").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bank.data(), 1, bank.size(), file);
    std::fclose(file);
}

bool holds_eight_bit(const std::string& bytes) {
    for (char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) return true;
    }
    return false;
}

// A folder with a locale of the Latin-1 character set in it, for LOCPATH;
// empty when this machine cannot make one. Making it takes localedef a fifth
// of a second, so it is made once in the build folder and kept there, in a
// folder named after the C library's version, whose format it is in: made
// in a folder of its own first, then moved to its place in one step, so that
// a test running at the same time finds it whole or not at all.
std::string latin1_locales() {
    const std::string locales =
        VELLUMTONE_BINARY_DIR "/test-locales/glibc-" + std::string(::gnu_get_libc_version());
    const std::string latin1 = locales + "/en_US.ISO-8859-1";
    std::error_code ignored;
    if (std::filesystem::exists(latin1 + "/LC_CTYPE", ignored)) return locales;
    std::filesystem::create_directories(locales, ignored);
    std::string making = locales + "/making.XXXXXX";
    if (::mkdtemp(making.data()) == nullptr) return "";
    const std::string command =
        "localedef -i en_US -f ISO-8859-1 '" + making + "/en_US.ISO-8859-1' >/dev/null 2>&1";
    // Where one was moved there meanwhile, it stays and this one goes.
    if (std::system(command.c_str()) == 0)
        std::filesystem::rename(making + "/en_US.ISO-8859-1", latin1, ignored);
    std::filesystem::remove_all(making, ignored);
    return std::filesystem::exists(latin1 + "/LC_CTYPE", ignored) ? locales : "";
}

struct GlyphCase {
    const char* name;
    const char* term;
    const char* lang;
    bool terminal_utf8;     // the terminal decodes UTF-8
    bool latin1;            // LANG is a Latin-1 locale made for the test
    const char32_t* shown;  // the first five cells of the name, as the terminal shows them
    char32_t message_corner;
};

void PrintTo(const GlyphCase& glyph_case, std::ostream* out) {
    *out << glyph_case.name;
}

class Glyphs : public ::testing::TestWithParam<GlyphCase> {};

// The terminal is asked at the start whether it shows UTF-8. One that does
// gets the glyphs as UTF-8 whatever the locale; one that does not never gets
// a UTF-8 byte: frames in its line-drawing set (double lines as single
// ones), the letters a Latin-1 locale has as its own bytes, ASCII for the
// rest.
TEST_P(Glyphs, GoOutAsTheTerminalCanShowThem) {
    const GlyphCase& c = GetParam();
    pty::Options options;
    options.term = c.term;
    options.lang = c.lang;
    options.utf8 = c.terminal_utf8;
    if (c.latin1) {
        const std::string locales = latin1_locales();
        if (locales.empty()) GTEST_SKIP() << "localedef cannot make Latin-1";
        options.environment.push_back("LOCPATH=" + locales);
    }
    // The answer is held back until the first screen has been drawn, by
    // what the locale says.
    options.answers_held = true;
    pty::Session t(options);
    write_glyph_bank(t);
    ASSERT_TRUE(start_at_banner(t));
    const std::size_t answered_at = t.output().size();
    ASSERT_TRUE(t.send_held_answers());
    ASSERT_TRUE(t.settle());
    t.type("x");
    ASSERT_TRUE(t.wait_for_text(11, "Enter name of input file: ")) << t.dump();
    t.type("bank.syx\r");
    ASSERT_TRUE(t.wait_for_text(2, "             A")) << t.dump();
    ASSERT_TRUE(t.settle());
    // The desktop's single frame, drawn with the line-drawing set or UTF-8.
    EXPECT_EQ(static_cast<unsigned>(t.cell(1, 1).glyph), 0x250Cu) << t.dump();
    EXPECT_EQ(static_cast<unsigned>(t.cell(80, 25).glyph), 0x2518u);
    if (!c.latin1) {
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(static_cast<unsigned>(t.cell(11 + i, 3).glyph),
                      static_cast<unsigned>(c.shown[i]))
                << "cell " << i << "\n"
                << t.dump();
        }
    }
    t.type("\x1b");
    ASSERT_TRUE(t.wait_for_text(24, "Patch printing aborted")) << t.dump();
    ASSERT_TRUE(t.settle());
    EXPECT_EQ(static_cast<unsigned>(t.cell(1, 23).glyph), static_cast<unsigned>(c.message_corner));

    // What went out after the answer: before it, a terminal that does not
    // show UTF-8 under a UTF-8 locale may have got the first screen in it.
    ASSERT_NE(t.output().find("\xC3\xA9\033[6n"), std::string::npos);
    const std::string output = t.output().substr(answered_at);
    if (c.terminal_utf8) {
        EXPECT_TRUE(pty::holds_utf8(output));
    } else {
        // The frames above came through the line-drawing set, then.
        EXPECT_FALSE(pty::holds_utf8(output));
    }
    if (c.latin1) {
        // Latin-1's e acute and plus-minus sign, as their own bytes.
        EXPECT_NE(output.find('\xE9'), std::string::npos);
        EXPECT_NE(output.find('\xB1'), std::string::npos);
    } else if (!c.terminal_utf8) {
        EXPECT_FALSE(holds_eight_bit(output));
    }
    t.type("x");
    ASSERT_TRUE(t.wait_exit(5000));
    EXPECT_EQ(t.exit_status(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Glyphs,
    ::testing::Values(GlyphCase{"CLocaleWithoutUtf8", "xterm-color", "C", false, false,
                                U"et\u250C\u00B1?", U'\u250C'},
                      GlyphCase{"Utf8LocaleOnAVt220WithoutUtf8", "vt220", "C.UTF-8", false, false,
                                U"et\u250C\u00B1?", U'\u250C'},
                      GlyphCase{"CLocaleOnAUtf8Terminal", "xterm-256color", "C", true, false,
                                U"\u00E9t\u2554\u00B1\u263A", U'\u2554'},
                      GlyphCase{"Utf8LocaleOnAUtf8Terminal", "xterm-256color", "C.UTF-8", true,
                                false, U"\u00E9t\u2554\u00B1\u263A", U'\u2554'},
                      GlyphCase{"Latin1", "xterm-color", "en_US.ISO-8859-1", false, true, U"",
                                U'\u250C'}),
    [](const ::testing::TestParamInfo<GlyphCase>& info) { return std::string(info.param.name); });

// The cursor is a steady block while the program runs, and the terminal's
// cursor as it was before comes back on the way out, a crash's too.
struct ShapeCase {
    const char* name;
    const char* set_before;  // DECSCUSR written before the start; empty for none
    int shape;
    bool blinks;
    int signal_number;  // 0: Ctrl-C at the prompt
};

void PrintTo(const ShapeCase& shape, std::ostream* out) {
    *out << shape.name;
}

class CursorShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(CursorShape, IsASteadyBlockAndGivenBack) {
    const ShapeCase& c = GetParam();
    pty::Options options;
    options.earlier_screen = earlier_screen + c.set_before;
    pty::Session s(options);
    ASSERT_EQ(s.cursor_shape(), c.shape);
    ASSERT_EQ(s.cursor_blinks(), c.blinks);
    ASSERT_TRUE(start_at_prompt(s));
    EXPECT_EQ(s.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_FALSE(s.cursor_blinks());
    if (c.signal_number != 0) {
        s.signal(c.signal_number);
    } else {
        s.type("\x03");
    }
    ASSERT_TRUE(s.wait_exit(5000));
    EXPECT_EQ(s.cursor_shape(), c.shape);
    EXPECT_EQ(s.cursor_blinks(), c.blinks);
    EXPECT_TRUE(s.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CursorShape,
    ::testing::Values(ShapeCase{"TheTerminalsOwn", "", VTERM_PROP_CURSORSHAPE_BLOCK, true, 0},
                      ShapeCase{"SteadyBar", "\033[6 q", VTERM_PROP_CURSORSHAPE_BAR_LEFT, false, 0},
                      ShapeCase{"BlinkingUnderline", "\033[3 q", VTERM_PROP_CURSORSHAPE_UNDERLINE,
                                true, 0},
                      ShapeCase{"SteadyBarAfterSigterm", "\033[6 q",
                                VTERM_PROP_CURSORSHAPE_BAR_LEFT, false, SIGTERM},
                      ShapeCase{"SteadyBarAfterACrash", "\033[6 q", VTERM_PROP_CURSORSHAPE_BAR_LEFT,
                                false, SIGQUIT}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });
