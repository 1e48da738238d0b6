// The emulated PC colour text screen: 25 rows of 80 cells, two bytes a cell
// (character code, then attribute), row after row, as the PC's text buffer lays
// them out. This is the one cell store: the console writes into it, frames are
// drawn straight into it, cell rectangles are copied out of and back into it,
// and the terminal backend shows it. The program reaches single cells only
// through screen_put and screen_get, which alone know where a cell lies.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
constexpr std::size_t screen_bytes = screen_columns * screen_rows * 2;

// One cell: the character code and the attribute that colours it.
struct Cell {
    std::uint8_t character;
    std::uint8_t attribute;
    friend bool operator==(Cell, Cell) = default;
};

using ScreenCells = std::array<std::uint8_t, screen_bytes>;

// The whole store, for taking and putting back whole images of the screen
// (tests, fuzzers) in the PC's layout, and for the terminal's view, which
// shows it whole.
extern ScreenCells screen_cells;

// Byte offset of the cell at screen column `column`, row `row` (both from 1).
constexpr std::size_t cell_offset(int column, int row) {
    return static_cast<std::size_t>(row * 160 + column * 2 - 162);
}

// Whether screen column `column`, row `row` (from 1) is on the screen.
constexpr bool screen_contains(int column, int row) {
    return column >= 1 && column <= screen_columns && row >= 1 && row <= screen_rows;
}

// Writes the cell at screen column `column`, row `row`. A place off the
// screen is ignored: nothing is ever written outside the store. Defined
// here so that the loops over cells that call it are compiled with it.
inline void screen_put(int column, int row, Cell cell) {
    if (!screen_contains(column, row)) return;
    const std::size_t at = cell_offset(column, row);
    screen_cells[at] = cell.character;
    screen_cells[at + 1] = cell.attribute;
}
// The cell at screen column `column`, row `row`; a place off the screen
// reads as character 0 in attribute 0.
inline Cell screen_get(int column, int row) {
    if (!screen_contains(column, row)) return {0, 0};
    const std::size_t at = cell_offset(column, row);
    return {screen_cells[at], screen_cells[at + 1]};
}
