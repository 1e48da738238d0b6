// The painter with the strings of an xterm: worked cases counted by hand from
// the sequences, and random screens painted one over the other and replayed
// through libvterm, which must then show exactly the second.
#include "console/paint.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "console/terminal_io.h"
#include "console/terminfo.h"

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

// A terminal's number strings told apart by their length: for every number
// the length worked out from the literal pieces is that of the bytes made,
// and so is that of a string made by a function.
TEST(Paint, ANumberStringsLengthIsThatOfItsBytes) {
    const NumberString place = NumberString::decimal("\033[", ";", "H", 2, 1);
    const NumberString column = NumberString::decimal("\033[", "G", "", 1, 1);
    const NumberString count = NumberString::decimal("\033[", "C", "ignored", 1, 0);
    const NumberString made = [](int n) { return std::string(static_cast<std::size_t>(n), '*'); };
    struct Case {
        int first, second;
        std::string place, column, count;
    };
    const Case cases[] = {
        {0, 0, "\033[1;1H", "\033[1G", "\033[0C"},
        {8, 9, "\033[9;10H", "\033[9G", "\033[8C"},
        {9, 99, "\033[10;100H", "\033[10G", "\033[9C"},
        {99, 998, "\033[100;999H", "\033[100G", "\033[99C"},
        {999, 1000, "\033[1000;1001H", "\033[1000G", "\033[999C"},
        {12345, 6, "\033[12346;7H", "\033[12346G", "\033[12345C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(place.text(c.first, c.second), c.place);
        EXPECT_EQ(place.size(c.first, c.second), c.place.size());
        EXPECT_EQ(column.text(c.first, c.second), c.column);
        EXPECT_EQ(column.size(c.first), c.column.size());
        EXPECT_EQ(count.text(c.first), c.count);
        EXPECT_EQ(count.size(c.first), c.count.size());
        std::string out = "<";
        place.append_to(out, c.first, c.second);
        EXPECT_EQ(out, "<" + c.place);
        EXPECT_EQ(made.size(c.first % 50), static_cast<std::size_t>(c.first % 50));
    }
    EXPECT_FALSE(NumberString());
    EXPECT_EQ(NumberString().size(5), 0u);
    EXPECT_EQ(NumberString().text(5), "");
    EXPECT_TRUE(made);
    EXPECT_TRUE(count);
}

// The strings of several kinds of terminal, for the moves below.
PaintStrings xterm_pieces() {
    PaintStrings s = xterm_strings();
    s.move_to = NumberString::decimal("\033[", ";", "H", 2, 1);
    s.column = NumberString::decimal("\033[", "G", "", 1, 1);
    s.row = NumberString::decimal("\033[", "d", "", 1, 1);
    s.right = NumberString::decimal("\033[", "C", "", 1, 0);
    s.left = NumberString::decimal("\033[", "D", "", 1, 0);
    s.down = NumberString::decimal("\033[", "B", "", 1, 0);
    s.up = NumberString::decimal("\033[", "A", "", 1, 0);
    s.erase = NumberString::decimal("\033[", "X", "", 1, 0);
    return s;
}

// A VT100: no absolute column or row, and an address that pads (made by a
// function, as the padding keeps it from the literal form).
PaintStrings vt100_strings() {
    PaintStrings s = xterm_pieces();
    s.move_to = [](int row, int column) {
        return "\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H" +
               std::string{padding_mark, 5};
    };
    s.column = {};
    s.row = {};
    s.erase = {};
    return s;
}

// A terminal with addresses only, and one with no carriage return, no
// relative count to the right and a long line feed.
PaintStrings address_only_strings() {
    PaintStrings s = xterm_pieces();
    s.column = s.row = s.right = s.left = s.down = s.up = {};
    s.line_start = s.line_down = s.back = "";
    return s;
}
PaintStrings odd_strings() {
    PaintStrings s = xterm_pieces();
    s.line_start = "";
    s.right = {};
    s.line_down = "\033D";
    s.back = "\033[D";
    return s;
}

// The move from where the cursor stands to a cell, as the painter chooses
// it, made here the long way: every way the strings offer is made whole,
// the column first and then the row, and the first of the shortest is
// taken, an absolute address before all others.
std::string shortest_move(const PaintStrings& s, int from_row, int from_column, bool pending,
                          int row, int column) {
    if (!pending && from_row == row && from_column == column) return "";
    if (pending && row == from_row + 1 && column == 0) return "";
    std::string best = s.move_to.text(row, column);
    std::vector<std::string> across;
    if (!pending && from_column == column) across.emplace_back();
    if (!s.line_start.empty()) {
        if (column == 0)
            across.push_back(s.line_start);
        else if (s.right)
            across.push_back(s.line_start + s.right.text(column));
    }
    if (s.column) across.push_back(s.column.text(column));
    if (!pending && column > from_column && s.right)
        across.push_back(s.right.text(column - from_column));
    if (!pending && column < from_column) {
        if (s.left) across.push_back(s.left.text(from_column - column));
        if (!s.back.empty() && from_column - column <= 4) {
            std::string backs;
            for (int i = column; i < from_column; ++i) backs += s.back;
            across.push_back(backs);
        }
    }
    std::vector<std::string> along;
    if (from_row == row) along.emplace_back();
    if (row > from_row) {
        if (!s.line_down.empty() && row - from_row <= 4) {
            std::string downs;
            for (int i = from_row; i < row; ++i) downs += s.line_down;
            along.push_back(downs);
        }
        if (s.down) along.push_back(s.down.text(row - from_row));
    }
    if (row < from_row && s.up) along.push_back(s.up.text(from_row - row));
    if (s.row) along.push_back(s.row.text(row));
    for (const std::string& h : across)
        for (const std::string& v : along)
            if (h.size() + v.size() < best.size()) best = h + v;
    return best;
}

// From every cell of a small screen (and from its last column with a wrap
// pending) to every other, one letter written there: the painter's bytes
// are the shortest move and the letter, or the blanks between rewritten
// where they are shorter still, for each kind of terminal.
TEST(Paint, EveryMoveIsTheFirstOfTheShortestTheStringsOffer) {
    struct Kind {
        const char* name;
        PaintStrings strings;
    };
    const Kind kinds[] = {
        {"xterm, strings made by functions", xterm_strings()},
        {"xterm, literal pieces", xterm_pieces()},
        {"vt100", vt100_strings()},
        {"addresses only", address_only_strings()},
        {"no carriage return", odd_strings()},
    };
    constexpr int rows = 12;
    constexpr int columns = 14;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (int from = 0; from < rows * columns + rows; ++from) {
            // Past the cells: the last column of each row, a wrap pending.
            const bool pending = from >= rows * columns;
            const int from_row = pending ? from - rows * columns : from / columns;
            const int from_column = pending ? columns - 1 : from % columns;
            for (int to = 0; to < rows * columns; ++to) {
                const int row = to / columns;
                const int column = to % columns;
                PaintState state(rows, columns);
                state.cleared();
                state.right_edge = false;  // the cursor goes on past the last column
                state.cursor_shown = 1;
                state.cursor_row = from_row;
                state.cursor_column = from_column;
                state.wrap_pending = pending;
                std::vector<PaintCell> wanted(rows * columns);
                wanted[static_cast<std::size_t>(to)] = glyph("x");
                std::string want =
                    shortest_move(kind.strings, from_row, from_column, pending, row, column) + "x";
                const int gap = column - from_column;
                if (!pending && row == from_row && gap > 0 && gap <= 8 &&
                    static_cast<std::size_t>(gap) < want.size() - 1)
                    want = std::string(static_cast<std::size_t>(gap), ' ') + "x";
                ASSERT_EQ(paint_update(kind.strings, state, wanted, row, column + 1, true), want)
                    << "from row " << from_row << " column " << from_column
                    << (pending ? " (wrap pending)" : "") << " to row " << row << " column "
                    << column;
            }
        }
    }
}

// Random screens one after the other give the same bytes whether the
// terminal's strings are literal pieces or made by functions.
TEST(Paint, LiteralPiecesAndFunctionsGiveTheSameBytes) {
    const PaintStrings made = xterm_strings();
    const PaintStrings pieces = xterm_pieces();
    const std::vector<std::string> glyphs = {" ", " ", "a", "\u2500", "\u00c7"};
    const std::vector<Rendition> renditions = {{}, {3, 4}, {11, 4}, {1, 0, true}, {-1, 2}};
    std::mt19937 random(7);
    PaintState made_state(25, 80);
    PaintState pieces_state(25, 80);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<PaintCell> screen(25 * 80);
        for (std::size_t i = 0; i < screen.size();) {
            const int length = 1 + static_cast<int>(random() % (random() % 4 == 0 ? 90 : 6));
            const PaintCell cell =
                glyph(glyphs[random() % glyphs.size()], renditions[random() % renditions.size()]);
            for (int n = 0; n < length && i < screen.size(); ++n) screen[i++] = cell;
        }
        const int row = static_cast<int>(random() % 25);
        const int column = static_cast<int>(random() % 80);
        const std::string bytes = paint_update(made, made_state, screen, row, column, true);
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(paint_update(pieces, pieces_state, screen, row, column, true), bytes);
    }
}

// A screen of any size, filled and written in by rows.
struct Canvas {
    int rows, columns;
    std::vector<PaintCell> cells;
    Canvas(int rows, int columns, PaintCell fill = {})
        : rows(rows), columns(columns), cells(static_cast<std::size_t>(rows * columns), fill) {}
    PaintCell& at(int row, int column) {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    void text(int row, int column, const std::string& letters, Rendition rendition = {}) {
        for (std::size_t k = 0; k < letters.size(); ++k)
            at(row, column + static_cast<int>(k)) = glyph(letters.substr(k, 1), rendition);
    }
    void blanks(int row, int column, int count, Rendition rendition) {
        for (int k = 0; k < count; ++k) at(row, column + k) = glyph(" ", rendition);
    }
    // A frame of the line-drawing set around the given rows and columns.
    void frame(int top, int left, int bottom, int right, Rendition rendition) {
        auto line = [&](int row, int column, char letter) {
            at(row, column) = glyph(std::string(1, letter), rendition);
            at(row, column).line_drawing = true;
        };
        for (int column = left + 1; column < right; ++column) {
            line(top, column, 'q');
            line(bottom, column, 'q');
        }
        for (int row = top + 1; row < bottom; ++row) {
            line(row, left, 'x');
            line(row, right, 'x');
        }
        line(top, left, 'l');
        line(top, right, 'k');
        line(bottom, left, 'm');
        line(bottom, right, 'j');
    }
};

void expect_same_state(const PaintState& got, const PaintState& want) {
    EXPECT_EQ(got.cells, want.cells);
    EXPECT_EQ(got.cells_known, want.cells_known);
    EXPECT_EQ(got.cursor_row, want.cursor_row);
    EXPECT_EQ(got.cursor_column, want.cursor_column);
    EXPECT_EQ(got.wrap_pending, want.wrap_pending);
    EXPECT_EQ(got.rendition_known, want.rendition_known);
    EXPECT_EQ(got.rendition, want.rendition);
    EXPECT_EQ(got.line_drawing_known, want.line_drawing_known);
    EXPECT_EQ(got.line_drawing, want.line_drawing);
    EXPECT_EQ(got.cursor_shown, want.cursor_shown);
}

// A screen drawn whole over a cleared one, whose cells the state does not
// hold (a first frame, a screen forgotten, a new size), gives the same bytes
// and leaves the same state whether the wanted cells are handed over or
// copied, as a state that holds every cleared cell does; and so does the
// next update after it. Each screen is drawn on every kind of terminal.
TEST(Paint, AScreenDrawnWholeIsTheSameWithoutItsCellsStored) {
    const Rendition desktop{7, 4};
    const Rendition bar{0, 7};
    const Rendition window{15, 1};
    const Rendition green{0, 2};
    struct Case {
        const char* what;
        bool bce;
        bool xenl;  // false: the bottom-right cell scrolls (am without xenl)
        bool right_edge;
        bool bottom_edge;
        int rows;
        Canvas screen;
        int cursor_row, cursor_column;
    };
    std::vector<Case> cases;
    {
        // Shade everywhere, so that no colour clear helps.
        Canvas c(25, 80, glyph("\u2591", desktop));
        c.blanks(0, 0, 80, bar);
        c.text(0, 2, "File  Edit  Sheet", bar);
        c.frame(3, 10, 15, 60, window);
        for (int row = 4; row < 15; ++row) c.blanks(row, 11, 49, window);
        c.text(5, 13, "Patch A-1 Piano", Rendition{14, 1, true});
        c.text(24, 0, "F1 Help", bar);
        cases.push_back(
            {"a first frame with frames and colours", true, true, true, true, 25, c, 5, 13});
    }
    {
        Canvas c(25, 80, glyph(" ", desktop));
        c.frame(2, 5, 8, 40, window);
        c.text(4, 7, "Vellumtone", window);
        // Runs of other blanks: in the terminal's own colours, in green,
        // each before text and to the end of the row.
        c.blanks(12, 0, 20, Rendition{});
        c.text(12, 20, "own", Rendition{});
        c.blanks(13, 30, 50, Rendition{});
        c.blanks(14, 3, 12, green);
        c.text(14, 15, "green", green);
        c.blanks(15, 60, 20, green);
        cases.push_back({"mostly one colour's blanks", true, true, true, true, 25, c, 0, 0});
        cases.push_back({"the same without bce", false, true, true, true, 25, c, 0, 0});
    }
    {
        // Letters everywhere but runs of blanks that stand before text and
        // at the ends of rows, in the terminal's colours and in green.
        Canvas c(25, 80, glyph("x"));
        for (int row = 2; row < 22; row += 4) {
            c.blanks(row, 5, 30, green);
            c.blanks(row, 50, 30, green);
            c.blanks(row + 1, 10, 6, green);
            c.blanks(row + 2, 0, 80, Rendition{});
            c.blanks(row + 3, 40, 40, Rendition{});
        }
        cases.push_back({"runs of blanks to erase", true, true, true, true, 25, c, 24, 0});
    }
    {
        Canvas c(25, 80);
        c.text(24, 0, std::string(80, 'z'), bar);
        c.text(23, 79, "y");
        cases.push_back(
            {"the bottom-right cell without xenl", true, false, true, true, 25, c, 23, 0});
        cases.push_back({"the same on a taller terminal", true, false, true, false, 25, c, 23, 0});
    }
    {
        Canvas c(25, 80, glyph(" ", desktop));
        c.text(0, 70, "0123456789", bar);
        c.blanks(1, 60, 20, green);
        c.text(24, 79, "w");
        cases.push_back({"a wider terminal", true, true, false, true, 25, c, 10, 10});
    }
    {
        // Every row written to its last column: the cursor waits there for
        // the next row's first cell.
        Canvas c(24, 80);
        for (int row = 0; row < 24; ++row)
            c.text(row, 0, std::string(80, static_cast<char>('a' + row)));
        c.blanks(7, 0, 80, Rendition{});
        cases.push_back({"a pending wrap, 24 rows", true, true, true, true, 24, c, 23, 79});
    }
    const struct {
        const char* name;
        PaintStrings strings;
    } kinds[] = {
        {"xterm, strings made by functions", xterm_strings()},
        {"xterm, literal pieces", xterm_pieces()},
        {"vt100", vt100_strings()},
        {"addresses only", address_only_strings()},
        {"no carriage return", odd_strings()},
    };
    // The states whose cells are not stored, and how each was left.
    enum class Start { forgotten, new_size, cleared };
    const struct {
        const char* what;
        Start start;
    } starts[] = {{"forgotten", Start::forgotten},
                  {"a new size", Start::new_size},
                  {"just cleared", Start::cleared}};

    for (const auto& kind : kinds) {
        for (const Case& c : cases) {
            PaintStrings s = kind.strings;
            s.erase_in_colour = c.bce;
            s.wrap_pending = c.xenl;
            s.last_cell_scrolls = !c.xenl;
            const int columns = 80;
            // The next update: a word, a run of blanks, an erased row end
            // and the bottom row changed.
            Canvas next = c.screen;
            next.text(2, 10, "UPDATE", Rendition{3, 4});
            next.blanks(10, 20, 12, Rendition{});
            next.blanks(11, 30, 50, Rendition{});
            next.text(c.rows - 1, 70, "0123456789");
            for (const auto& start : starts) {
                SCOPED_TRACE(std::string(kind.name) + "; " + c.what + "; " + start.what);
                auto unstored = [&] {
                    PaintState state;
                    state.rows = c.rows;
                    state.column_count = columns;
                    state.right_edge = c.right_edge;
                    state.bottom_edge = c.bottom_edge;
                    if (start.start == Start::forgotten) {
                        // Cells of an earlier screen, stored and then forgotten.
                        state = PaintState(c.rows, columns);
                        state.right_edge = c.right_edge;
                        state.bottom_edge = c.bottom_edge;
                        state.cleared();
                        Canvas earlier(c.rows, columns, glyph("#", green));
                        paint_update(s, state, earlier.cells, 0, 0, true);
                        state.forget();
                    } else if (start.start == Start::cleared) {
                        state.cleared_unstored();
                        state.cursor_shown = 1;
                    }
                    EXPECT_FALSE(state.cells_stored());
                    return state;
                };
                // The reference: every cell of the cleared screen stored,
                // after the bytes that clear a screen not known.
                PaintState stored(c.rows, columns);
                stored.right_edge = c.right_edge;
                stored.bottom_edge = c.bottom_edge;
                stored.cleared();
                stored.cursor_shown = 1;
                std::string want;
                if (start.start != Start::cleared) {
                    want = s.reset + s.leave_line_drawing + s.clear_all;
                    stored.cursor_shown = -1;
                }
                ASSERT_TRUE(stored.cells_stored());
                want +=
                    paint_update(s, stored, c.screen.cells, c.cursor_row, c.cursor_column, true);
                EXPECT_EQ(stored.cells, c.screen.cells);

                PaintState copied = unstored();
                EXPECT_EQ(
                    paint_update(s, copied, c.screen.cells, c.cursor_row, c.cursor_column, true),
                    want);
                expect_same_state(copied, stored);

                PaintState taken = unstored();
                std::vector<PaintCell> handed = c.screen.cells;
                EXPECT_EQ(
                    paint_update(s, taken, std::move(handed), c.cursor_row, c.cursor_column, true),
                    want);
                EXPECT_TRUE(handed.empty());
                expect_same_state(taken, stored);

                const std::string next_bytes =
                    paint_update(s, stored, next.cells, c.cursor_row, c.cursor_column, false);
                EXPECT_EQ(stored.cells, next.cells);
                EXPECT_EQ(paint_update(s, copied, next.cells, c.cursor_row, c.cursor_column, false),
                          next_bytes);
                expect_same_state(copied, stored);
                EXPECT_EQ(paint_update(s, taken, next.cells, c.cursor_row, c.cursor_column, false),
                          next_bytes);
                expect_same_state(taken, stored);
            }
        }
    }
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

// Bytes held for the next write go out in that write, before its own bytes,
// and not before: on a socket that keeps each write apart, the first frame
// arrives in one piece with the bytes that took the screen.
TEST(TerminalWrite, BytesHeldForTheNextWriteGoOutInItFirst) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    const int saved = dup(terminal_output_fd);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(ends[0], terminal_output_fd), terminal_output_fd);
    auto next_write = [&]() -> std::string {
        pollfd ready{ends[1], POLLIN, 0};
        if (poll(&ready, 1, 0) != 1) return "(nothing)";
        char bytes[256];
        const ssize_t n = read(ends[1], bytes, sizeof bytes);
        return n < 0 ? "(failed)" : std::string(bytes, static_cast<std::size_t>(n));
    };
    terminal_write_with_next("\033[?1049h");
    terminal_write_with_next("\033[6n");
    const std::string nothing_yet = next_write();
    terminal_write("frame");
    const std::string first = next_write();
    const std::string after = next_write();
    terminal_write("next");
    const std::string plain = next_write();
    terminal_write_with_next("held");
    terminal_flush();
    const std::string flushed = next_write();
    terminal_flush();
    const std::string flushed_again = next_write();
    dup2(saved, terminal_output_fd);
    close(saved);
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(nothing_yet, "(nothing)");
    EXPECT_EQ(first, "\033[?1049h\033[6nframe");
    EXPECT_EQ(after, "(nothing)");
    EXPECT_EQ(plain, "next");
    EXPECT_EQ(flushed, "held");
    EXPECT_EQ(flushed_again, "(nothing)");
}

}  // namespace
