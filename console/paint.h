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
#include <vector>

// A rendition as the terminal sets it. Colours are the terminal's numbers;
// -1 is the terminal's own colour.
struct Rendition {
    std::int16_t foreground = -1;
    std::int16_t background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool standout = false;
    bool underline = false;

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

// The terminal's strings the painter uses. An empty string or function: the
// terminal has no such string.
struct PaintStrings {
    std::function<std::string(int row, int column)> move_to;  // cup; needed
    std::function<std::string(int column)> column;            // hpa
    std::function<std::string(int row)> row;                  // vpa
    std::function<std::string(int count)> right;              // cuf
    std::function<std::string(int count)> left;               // cub
    std::function<std::string(int count)> down;               // cud
    std::function<std::string(int count)> up;                 // cuu
    std::function<std::string(int count)> erase;              // ech
    std::function<std::string(int colour)> foreground;        // setaf
    std::function<std::string(int colour)> background;        // setab
    std::string line_start;                                   // cr
    std::string line_down;   // cud1, where it goes straight down (not a new line)
    std::string back;        // cub1
    std::string clear_line;  // el
    std::string clear_all;   // clear: all blank, the cursor home
    std::string reset;       // sgr0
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
