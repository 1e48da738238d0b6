// Painting the terminal: the bytes that bring it from what it shows to what
// the screen holds, in the terminal's own strings (taken from its terminfo
// entry by the backend). Only the cells that differ are sent; the cursor
// goes the shortest way there (an absolute place, a relative move, a
// carriage return, or writing a short gap of unchanged cells again); a
// rendition is set in one sequence where the terminal's strings allow it and
// left as it is between updates; and runs of blanks are erased, in the
// terminal's own rendition or, where the terminal erases in the background
// colour, in a colour (a screen mostly of one colour's blanks is cleared in
// it first). Every cell ends as wanted, a blank's foreground too where the
// terminal keeps that of erased cells. Pure: nothing here writes to the
// terminal.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// A rendition as the terminal sets it. Colours are the terminal's numbers;
// -1 is the terminal's own colour. The attributes are bits of one byte, so
// that a cell takes 12 bytes: the painter holds two screens of cells and
// reads both at every update.
struct Rendition {
    std::int16_t foreground = -1;
    std::int16_t background = -1;
    bool bold : 1 = false;
    bool blink : 1 = false;
    bool reverse : 1 = false;
    bool standout : 1 = false;
    bool underline : 1 = false;

    bool operator==(const Rendition&) const = default;
};

// A cell as the terminal shows it: its glyph's bytes (in the terminal's
// character set, or one character of its line-drawing set) and rendition.
struct PaintCell {
    std::array<char, 4> glyph{' ', 0, 0, 0};
    std::uint8_t length = 1;
    bool line_drawing = false;
    Rendition rendition;

    // The glyph's four bytes compared at once: the painter compares every
    // cell of the screen at every update.
    bool operator==(const PaintCell& other) const {
        return std::bit_cast<std::uint32_t>(glyph) == std::bit_cast<std::uint32_t>(other.glyph) &&
               length == other.length && line_drawing == other.line_drawing &&
               rendition == other.rendition;
    }
    bool blank() const { return length == 1 && glyph[0] == ' '; }
};
static_assert(sizeof(PaintCell) == 12);

// A string of the terminal's that takes one or two numbers (a place, a
// count, a colour). Its commonest form is literal bytes around the numbers
// in decimal ("ESC [ row ; column H"): its length for any numbers is then
// known without making it, which lets the painter weigh many cursor moves
// for every one it sends. Any other form is made by a function. An empty
// one: the terminal has no such string.
class NumberString {
public:
    NumberString() = default;
    // Literal bytes around decimal numbers: `prefix` first `middle`, and
    // with two numbers second `suffix` after that; `offset` is added to each
    // number (1 for a string that counts from 1).
    static NumberString decimal(std::string prefix, std::string middle, std::string suffix,
                                int numbers, int offset);
    // A string made by `make` from the numbers: (int) or (int, int).
    template <typename Make>
    requires std::is_invocable_r_v<std::string, const Make&, int, int> ||
        std::is_invocable_r_v<std::string, const Make&, int>
        NumberString(Make make) {  // NOLINT: a function stands for the string
        if constexpr (std::is_invocable_r_v<std::string, const Make&, int, int>)
            make_ = std::move(make);
        else
            make_ = [make = std::move(make)](int first, int) { return make(first); };
    }

    explicit operator bool() const { return numbers_ > 0 || make_ != nullptr; }
    // The string for these numbers, its length, and the string added to `out`.
    std::string text(int first, int second = 0) const;
    std::size_t size(int first, int second = 0) const;
    void append_to(std::string& out, int first, int second = 0) const;

private:
    std::string prefix_, middle_, suffix_;
    int numbers_ = 0;  // 0: made by make_
    int offset_ = 0;
    std::size_t literal_size_ = 0;
    std::function<std::string(int, int)> make_;
};

// The terminal's strings the painter uses. An empty string: the terminal
// has no such string.
struct PaintStrings {
    NumberString move_to;     // cup (row, column); needed
    NumberString column;      // hpa
    NumberString row;         // vpa
    NumberString right;       // cuf
    NumberString left;        // cub
    NumberString down;        // cud
    NumberString up;          // cuu
    NumberString erase;       // ech
    NumberString foreground;  // setaf
    NumberString background;  // setab
    std::string line_start;   // cr
    std::string line_down;    // cud1, where it goes straight down (not a new line)
    std::string back;         // cub1
    std::string clear_line;   // el
    std::string clear_all;    // clear: all blank, the cursor home
    std::string reset;        // sgr0
    std::string bold;
    std::string blink;
    std::string reverse;
    std::string standout;
    std::string underline;
    std::string enter_line_drawing;  // smacs
    std::string leave_line_drawing;  // rmacs
    std::string show_cursor;
    std::string hide_cursor;
    bool wrap_pending = false;       // am and xenl: after the last column the next character wraps
    bool last_cell_scrolls = false;  // am without xenl: the bottom-right cell is not written
    bool erase_in_colour = false;    // bce: erased cells take the background colour
};

// What the terminal shows, as the last update left it.
struct PaintState {
    int rows = 0;
    int column_count = 0;
    std::vector<PaintCell> cells;  // row after row
    bool right_edge = true;        // the last column is the terminal's last
    bool bottom_edge = true;       // the last row is the terminal's last
    bool cells_known = false;      // false: the next update clears and draws everything
    int cursor_row = -1;           // -1: not known
    int cursor_column = -1;
    bool wrap_pending = false;  // the cursor waits at the last column
    bool rendition_known = false;
    Rendition rendition;
    bool line_drawing_known = false;
    bool line_drawing = false;
    int cursor_shown = -1;  // 1 shown, 0 hidden, -1 not known

    PaintState() = default;
    PaintState(int rows, int width)
        : rows(rows), column_count(width), cells(static_cast<std::size_t>(rows * width)) {}
    // Forgets everything: the next update starts from a cleared screen.
    void forget() {
        cells_known = false;
        cursor_row = cursor_column = -1;
        wrap_pending = false;
        rendition_known = line_drawing_known = false;
        cursor_shown = -1;
    }
    // A screen just cleared in the terminal's own rendition, the cursor home.
    void cleared() {
        for (PaintCell& cell : cells) cell = PaintCell{};
        cleared_but_cells();
    }
    // The same without a cell made or touched: `cells` is left empty, which
    // stands for a screen of blanks in the terminal's own rendition until an
    // update stores the cells it drew.
    void cleared_unstored() {
        cells.clear();
        cleared_but_cells();
    }
    // Whether every cell the terminal shows is stored; if not, the next
    // update draws over a screen of one cell value and stores what it drew.
    bool cells_stored() const { return cells_known && !cells.empty(); }

private:
    void cleared_but_cells() {
        cells_known = true;
        cursor_row = cursor_column = 0;
        wrap_pending = false;
        rendition_known = line_drawing_known = true;
        rendition = Rendition{};
        line_drawing = false;
    }
};

// The bytes that make the terminal show `wanted` (rows and columns as in
// `state`) with the cursor at `cursor_row`, `cursor_column` (from 0), shown
// or not; `state` then holds what the terminal shows.
std::string paint_update(const PaintStrings& strings, PaintState& state,
                         const std::vector<PaintCell>& wanted, int cursor_row, int cursor_column,
                         bool cursor_shown);
// The same, where `state` may take `wanted` itself as its cells rather than
// a copy, leaving `wanted` empty: it does where the update draws over a
// cleared screen, as it always does where the state's cells were not stored
// (see cells_stored).
std::string paint_update(const PaintStrings& strings, PaintState& state,
                         std::vector<PaintCell>&& wanted, int cursor_row, int cursor_column,
                         bool cursor_shown);
