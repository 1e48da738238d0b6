// The painter with the strings of an xterm: worked cases counted by hand from
// the sequences, and random screens painted one over the other and replayed
// through libvterm, which must then show exactly the second.
#include "console/paint.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "console/terminal_io.h"

namespace {

std::string csi(int number, char final) {
    return "\033[" + std::to_string(number) + final;
}

PaintStrings xterm_strings() {
    PaintStrings s;
    s.move_to = [](int row, int column) {
        return "\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
    };
    s.column = [](int column) { return csi(column + 1, 'G'); };
    s.row = [](int row) { return csi(row + 1, 'd'); };
    s.right = [](int n) { return csi(n, 'C'); };
    s.left = [](int n) { return csi(n, 'D'); };
    s.down = [](int n) { return csi(n, 'B'); };
    s.up = [](int n) { return csi(n, 'A'); };
    s.erase = [](int n) { return csi(n, 'X'); };
    s.foreground = [](int c) { return c < 8 ? csi(30 + c, 'm') : csi(90 + c - 8, 'm'); };
    s.background = [](int c) { return c < 8 ? csi(40 + c, 'm') : csi(100 + c - 8, 'm'); };
    s.line_start = "\r";
    s.line_down = "\n";
    s.back = "\b";
    s.clear_line = "\033[K";
    s.clear_all = "\033[H\033[2J";
    s.reset = "\033(B\033[m";
    s.bold = "\033[1m";
    s.blink = "\033[5m";
    s.reverse = "\033[7m";
    s.standout = "\033[7m";
    s.underline = "\033[4m";
    s.enter_line_drawing = "\033(0";
    s.leave_line_drawing = "\033(B";
    s.show_cursor = "\033[?25h";
    s.hide_cursor = "\033[?25l";
    s.wrap_pending = true;
    s.erase_in_colour = true;
    return s;
}

PaintCell glyph(const std::string& utf8, Rendition rendition = {}) {
    PaintCell cell;
    std::copy(utf8.begin(), utf8.end(), cell.glyph.begin());
    cell.length = static_cast<std::uint8_t>(utf8.size());
    cell.rendition = rendition;
    return cell;
}

// A screen of 25 by 80 blanks in the terminal's rendition, and a state that
// knows the terminal shows just that, the cursor home.
struct Screen {
    std::vector<PaintCell> cells = std::vector<PaintCell>(25 * 80);
    PaintCell& at(int row, int column) {
        return cells[static_cast<std::size_t>(row * 80 + column)];
    }
};

PaintState cleared_state() {
    PaintState state(25, 80);
    state.cleared();
    state.cursor_shown = 1;
    return state;
}

TEST(Paint, OnlyTheChangedCellInOneRenditionSequence) {
    const PaintStrings s = xterm_strings();
    PaintState state = cleared_state();
    Screen screen;
    const Rendition yellow_on_blue{3, 4};
    screen.at(2, 10) = glyph("A", yellow_on_blue);
    EXPECT_EQ(paint_update(s, state, screen.cells, 2, 11, true), "\033[3;11H\033[33;44mA");
    // The rendition stays between updates: the next cell needs none.
    screen.at(2, 11) = glyph("B", yellow_on_blue);
    EXPECT_EQ(paint_update(s, state, screen.cells, 2, 12, true), "B");
    // Nothing changed: nothing sent, but the cursor's move.
    EXPECT_EQ(paint_update(s, state, screen.cells, 2, 10, true), "\b\b");
    // Bold cannot be turned off alone: a reset (without the character set
    // part of xterm's) and the colours again, in one sequence.
    screen.at(3, 0) = glyph("C", Rendition{3, 4, true});
    screen.at(3, 1) = glyph("D", yellow_on_blue);
    EXPECT_EQ(paint_update(s, state, screen.cells, 3, 2, true), "\r\n\033[1mC\033[0;33;44mD");
}

TEST(Paint, ShortGapsAreWrittenAgainLongOnesMovedOver) {
    const PaintStrings s = xterm_strings();
    PaintState state = cleared_state();
    Screen screen;
    screen.at(5, 10) = glyph("x");
    screen.at(5, 12) = glyph("y");
    screen.at(5, 40) = glyph("z");
    // The blank between x and y costs one byte, a move three; over the 27
    // cells before z the shortest move is to its column.
    EXPECT_EQ(paint_update(s, state, screen.cells, 5, 41, true), "\033[6;11Hx y\033[41Gz");
}

// A run of one cell is written out whole: no terminal's repeat is used.
TEST(Paint, RunsOfOneCellAreWrittenOut) {
    const PaintStrings s = xterm_strings();
    PaintState state = cleared_state();
    Screen screen;
    for (int column = 0; column < 40; ++column) screen.at(7, column) = glyph("=");
    EXPECT_EQ(paint_update(s, state, screen.cells, 8, 0, true),
              "\033[7B" + std::string(40, '=') + "\r\n");
}

TEST(Paint, BlanksInTheTerminalsOwnRenditionAreErased) {
    const PaintStrings s = xterm_strings();
    PaintState state = cleared_state();
    Screen screen;
    for (int column = 0; column < 80; ++column) screen.at(3, column) = glyph("z");
    paint_update(s, state, screen.cells, 0, 0, true);
    for (int column = 0; column < 80; ++column) screen.at(3, column) = PaintCell{};
    EXPECT_EQ(paint_update(s, state, screen.cells, 0, 0, true), "\n\n\n\033[K\033[3A");
}

// Blanks in a colour are erased in it only where the terminal erases in the
// background colour, and only in colours alone; otherwise they are written.
// Row 4 is to be 80 blanks, or 70 of them before "0123456789".
TEST(Paint, BlanksInAColourAreErasedWhereTheTerminalErasesInIt) {
    const Rendition blue{3, 4};
    const Rendition reverse{3, 4, false, false, true};
    const std::string ten = "0123456789";
    struct Case {
        const char* what;
        bool bce;
        bool right_edge;
        Rendition rendition;
        bool digits;
        std::string bytes;
    };
    const Case cases[] = {
        {"to the end of the row", true, true, blue, false, "\n\n\n\033[33;44m\033[K\033[3A"},
        {"a run, then the digits", true, true, blue, true,
         "\n\n\n\033[33;44m\033[70X\033[71G" + ten + "\r\033[3A"},
        {"no bce", false, true, blue, false,
         "\n\n\n\033[33;44m" + std::string(80, ' ') + "\r\033[3A"},
        {"reversed blanks", true, true, reverse, false,
         "\n\n\n\033[7;33;44m" + std::string(80, ' ') + "\r\033[3A"},
        // On a wider terminal the erase to the end would colour the columns
        // past the screen: the blanks are written.
        {"a wider terminal", true, false, blue, false,
         "\n\n\n\033[33;44m" + std::string(80, ' ') + "\r\033[3A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaintStrings s = xterm_strings();
        s.erase_in_colour = c.bce;
        PaintState state = cleared_state();
        state.right_edge = c.right_edge;
        Screen screen;
        for (int column = 0; column < 80; ++column) screen.at(3, column) = glyph(" ", c.rendition);
        if (c.digits)
            for (int k = 0; k < 10; ++k)
                screen.at(3, 70 + k) = glyph(ten.substr(k, 1), c.rendition);
        EXPECT_EQ(paint_update(s, state, screen.cells, 0, 0, true), c.bytes);
    }
}

// A screen mostly of one colour's blanks is cleared in that colour first,
// then only what differs from it is written; in the terminal's own colours
// and without bce, nothing is cleared.
TEST(Paint, AScreenMostlyOfOneColoursBlanksIsClearedInIt) {
    const Rendition blue{11, 4};
    Screen screen;
    for (PaintCell& cell : screen.cells) cell = glyph(" ", blue);
    screen.at(12, 40) = glyph("A", Rendition{0, 7});
    PaintStrings s = xterm_strings();
    PaintState state = cleared_state();
    EXPECT_EQ(paint_update(s, state, screen.cells, 0, 0, true),
              "\033[93;44m\033[H\033[2J\033[13;41H\033[30;47mA\r\033[1d");
    // Drawn over again with nothing changed, nothing is sent.
    EXPECT_EQ(paint_update(s, state, screen.cells, 0, 0, true), "");
    s.erase_in_colour = false;
    state = cleared_state();
    const std::string bytes = paint_update(s, state, screen.cells, 0, 0, true);
    EXPECT_EQ(bytes.find("\033[2J"), std::string::npos);
    EXPECT_GT(bytes.size(), 25u * 80u);
}

TEST(Paint, TheLastColumnWrapsOnlyWhereTheTerminalWaitsThere) {
    Screen screen;
    screen.at(0, 79) = glyph("a");
    screen.at(1, 0) = glyph("b");
    PaintStrings s = xterm_strings();
    PaintState state = cleared_state();
    EXPECT_EQ(paint_update(s, state, screen.cells, 1, 1, true), "\033[80Gab");
    // Without the pending wrap the cursor's place after the last column is
    // not known: an absolute move.
    s.wrap_pending = false;
    state = cleared_state();
    EXPECT_EQ(paint_update(s, state, screen.cells, 1, 1, true), "\033[80Ga\033[2;1Hb");
    // On a wider terminal the cursor goes on to column 81.
    s.wrap_pending = true;
    state = cleared_state();
    state.right_edge = false;
    EXPECT_EQ(paint_update(s, state, screen.cells, 1, 1, true), "\033[80Ga\r\nb");
    // Where writing the bottom-right cell would scroll, it is left alone.
    s.last_cell_scrolls = true;
    state = cleared_state();
    Screen corner;
    corner.at(24, 79) = glyph("x");
    EXPECT_EQ(paint_update(s, state, corner.cells, 0, 0, true), "");
}

// On a type that scrolls when its bottom-right cell is written, only that
// cell of the terminal is left alone: where the terminal goes on below or
// beside the painted screen, the screen's own bottom-right cell is written.
TEST(Paint, TheBottomRightCellIsWrittenWhereItIsNotTheTerminals) {
    struct Case {
        const char* what;
        bool right_edge;
        bool bottom_edge;
        std::string bytes;
    };
    const Case cases[] = {
        {"the terminal's own corner", true, true, ""},
        // Written from the top-left, by its address; after it the cursor's
        // place is not known (no pending wrap), so the way home is absolute.
        {"a taller terminal", true, false, "\033[25;80Hx\033[1;1H"},
        // The cursor goes on to column 81: back with a return and a row.
        {"a wider terminal", false, true, "\033[25;80Hx\r\033[1d"},
    };
    Screen corner;
    corner.at(24, 79) = glyph("x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaintStrings s = xterm_strings();
        s.wrap_pending = false;
        s.last_cell_scrolls = true;
        PaintState state = cleared_state();
        state.right_edge = c.right_edge;
        state.bottom_edge = c.bottom_edge;
        EXPECT_EQ(paint_update(s, state, corner.cells, 0, 0, true), c.bytes);
    }
}

TEST(Paint, LineDrawingIsEnteredAndLeftBlanksAsTheyAre) {
    const PaintStrings s = xterm_strings();
    PaintState state = cleared_state();
    Screen screen;
    PaintCell line = glyph("q");
    line.line_drawing = true;
    screen.at(0, 0) = line;
    screen.at(0, 2) = line;
    screen.at(0, 3) = glyph("A");
    EXPECT_EQ(paint_update(s, state, screen.cells, 0, 4, true), "\033(0q q\033(BA");
}

TEST(Paint, AForgottenScreenIsClearedAndDrawnWhole) {
    const PaintStrings s = xterm_strings();
    PaintState state = cleared_state();
    Screen screen;
    screen.at(0, 0) = glyph("A");
    paint_update(s, state, screen.cells, 0, 1, true);
    state.forget();
    EXPECT_EQ(paint_update(s, state, screen.cells, 0, 1, false),
              "\033(B\033[m\033(B\033[H\033[2JA\033[?25l");
}

// libvterm's screen as cells of the painter's kind, blanks and colours as
// it reads them.
struct Shown {
    char32_t glyph;
    int foreground, background;
    bool bold, blink, reverse, underline;
    bool operator==(const Shown&) const = default;
};

int colour_of(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return -1;
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

char32_t code_point(const PaintCell& cell) {
    const auto byte = [&](int i) { return static_cast<unsigned char>(cell.glyph[i]); };
    if (cell.length == 1) return byte(0);
    if (cell.length == 2) return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
}

// Random screens from a few glyphs and renditions, with runs and blank rows,
// each painted over the one before; libvterm, fed every byte, shows each in
// turn exactly, the cursor where it was asked to stand.
TEST(Paint, RandomScreensReplayExactlyInATerminalEmulator) {
    const PaintStrings s = xterm_strings();
    const std::vector<std::string> glyphs = {" ", " ", " ", "a", "Z", "\u2500", "\u2502", "\u00c7"};
    const std::vector<Rendition> renditions = {{},
                                               {3, 4},
                                               {0, 4},
                                               {11, 4},
                                               {0, 7, false, false},
                                               {1, 0, true},
                                               {-1, -1, false, true},
                                               {-1, -1, false, false, true},
                                               {-1, -1, false, false, false, false, true}};
    std::mt19937 random(18);
    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* vs = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(vs, 1);
    vterm_screen_reset(vs, 1);
    PaintState state(25, 80);  // nothing known: the first update clears
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::vector<PaintCell> screen(25 * 80);
        // Every fourth screen is mostly blanks in one colour, as a desktop.
        const bool desktop = round % 4 == 0;
        for (std::size_t i = 0; i < screen.size();) {
            // Runs of one cell, of up to 90 cells: some cross a row's end.
            const int length = 1 + static_cast<int>(random() % (random() % 4 == 0 ? 90 : 6));
            PaintCell cell =
                glyph(glyphs[random() % glyphs.size()], renditions[random() % renditions.size()]);
            if (desktop && random() % 10 < 8) cell = glyph(" ", renditions[3]);
            for (int n = 0; n < length && i < screen.size(); ++n) screen[i++] = cell;
        }
        const int row = static_cast<int>(random() % 25);
        const int column = static_cast<int>(random() % 80);
        const std::string bytes = paint_update(s, state, screen, row, column, true);
        vterm_input_write(vt, bytes.data(), bytes.size());
        for (int i = 0; i < 25 * 80; ++i) {
            VTermScreenCell got;
            vterm_screen_get_cell(vs, VTermPos{i / 80, i % 80}, &got);
            const PaintCell& want = screen[static_cast<std::size_t>(i)];
            const Shown shown{got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]),
                              colour_of(got.fg, true),
                              colour_of(got.bg, false),
                              got.attrs.bold != 0,
                              got.attrs.blink != 0,
                              got.attrs.reverse != 0,
                              got.attrs.underline != 0};
            const Rendition& r = want.rendition;
            const Shown wanted{code_point(want), r.foreground, r.background, r.bold,
                               r.blink,          r.reverse,    r.underline};
            ASSERT_EQ(shown, wanted) << "row " << i / 80 + 1 << ", column " << i % 80 + 1;
        }
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
        ASSERT_EQ(cursor.row, row);
        ASSERT_EQ(cursor.col, column);
    }
    vterm_free(vt);
}

// A terminal's writes that take only part of what they are given: at most
// `most` bytes each; every call after the first `fails_after` fails (-1:
// none does).
struct ShortWrites {
    std::size_t most = 1;
    int fails_after = -1;
    int calls = 0;
    std::string taken;
};
ShortWrites short_writes;

ssize_t write_short(int, const void* bytes, std::size_t length) {
    ++short_writes.calls;
    if (short_writes.fails_after >= 0 && short_writes.calls > short_writes.fails_after) {
        errno = EIO;
        return -1;
    }
    const std::size_t n = std::min(length, short_writes.most);
    short_writes.taken.append(static_cast<const char*>(bytes), n);
    return static_cast<ssize_t>(n);
}

// An update written to a terminal whose writes each take only a few bytes
// arrives whole: what a write left is written by the next, in order, and a
// terminal emulator fed what arrived shows the whole screen.
TEST(Paint, AnUpdateWrittenInShortWritesArrivesWhole) {
    const PaintStrings s = xterm_strings();
    Screen screen;
    const Rendition blue{11, 4};
    for (PaintCell& cell : screen.cells) cell = glyph(" ", blue);
    for (int column = 0; column < 80; ++column) {
        screen.at(0, column) = glyph("\u2500", Rendition{0, 4});
        screen.at(24, column) = glyph(std::string(1, static_cast<char>('a' + column % 26)));
    }
    PaintState state(25, 80);
    const std::string frame = paint_update(s, state, screen.cells, 12, 40, true);
    for (std::size_t most : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        SCOPED_TRACE(most);
        short_writes = ShortWrites{};
        short_writes.most = most;
        EXPECT_TRUE(terminal_write_all(1, frame.data(), frame.size(), write_short));
        EXPECT_EQ(short_writes.taken.size(), frame.size());
        EXPECT_EQ(short_writes.taken, frame);
        EXPECT_EQ(static_cast<std::size_t>(short_writes.calls), (frame.size() + most - 1) / most);

        VTerm* vt = vterm_new(25, 80);
        vterm_set_utf8(vt, 1);
        VTermScreen* vs = vterm_obtain_screen(vt);
        vterm_screen_reset(vs, 1);
        vterm_input_write(vt, short_writes.taken.data(), short_writes.taken.size());
        VTermScreenCell corner;
        vterm_screen_get_cell(vs, VTermPos{24, 79}, &corner);
        EXPECT_EQ(corner.chars[0], static_cast<std::uint32_t>('a' + 79 % 26));
        VTermScreenCell top;
        vterm_screen_get_cell(vs, VTermPos{0, 79}, &top);
        EXPECT_EQ(top.chars[0], 0x2500u);
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
        EXPECT_EQ(cursor.row, 12);
        EXPECT_EQ(cursor.col, 40);
        vterm_free(vt);
    }
    // A write that fails ends the update, said so; no write is tried again.
    short_writes = ShortWrites{};
    short_writes.most = 7;
    short_writes.fails_after = 3;
    EXPECT_FALSE(terminal_write_all(1, frame.data(), frame.size(), write_short));
    EXPECT_EQ(short_writes.taken, frame.substr(0, 21));
    EXPECT_EQ(short_writes.calls, 4);
}

}  // namespace
