// The emulated PC colour text screen: 25 rows of 80 cells, two bytes a cell
// (character code, then attribute), row after row, as the PC's text buffer lays
// them out. This is the one cell store: the console writes into it, frames are
// drawn straight into it, cell rectangles are copied out of and back into it,
// and the terminal backend shows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
constexpr std::size_t screen_bytes = screen_columns * screen_rows * 2;

using ScreenCells = std::array<std::uint8_t, screen_bytes>;

extern ScreenCells screen_cells;

// Byte offset of the cell at screen column `column`, row `row` (both from 1).
constexpr std::size_t cell_offset(int column, int row) {
    return static_cast<std::size_t>(row * 160 + column * 2 - 162);
}
