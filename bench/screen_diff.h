// What a terminal screen shows, cell by cell, and how two such screens
// differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// A colour as a terminal holds it: the default, a palette index 0 to 255, or
// a direct colour (rgb_flag | 0xRRGGBB).
constexpr int colour_default = -1;
constexpr int rgb_flag = 0x1000000;

// The rendition that SGR sets.
struct Pen {
    int foreground = colour_default;
    int background = colour_default;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;

    bool operator==(const Pen&) const = default;
};

struct Cell {
    char32_t character = U' ';
    Pen pen;

    bool operator==(const Cell&) const = default;
};

// Whether two cells look the same on the screen: a blank shows only its
// background (its foreground too where it is reversed or underlined), so
// blanks that differ only in what does not show look the same.
bool looks_same(const Cell& a, const Cell& b);

struct Snapshot {
    int rows = 0;
    int columns = 0;
    std::vector<Cell> cells;  // row after row
    int cursor_row = 0;       // from 0
    int cursor_column = 0;    // from 0
    bool cursor_visible = true;

    Snapshot() = default;
    Snapshot(int rows, int columns)
        : rows(rows), columns(columns), cells(static_cast<std::size_t>(rows * columns)) {}
    Cell& at(int row, int column) {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
    const Cell& at(int row, int column) const {
        return cells[static_cast<std::size_t>(row * columns + column)];
    }
};

// The number of cells that look different on the two screens.
std::size_t changed_cells(const Snapshot& before, const Snapshot& after);

// Cells that an update wrote (`touched`, one flag per cell) outside the span
// from the first to the last changed cell of their row: work that no change
// asked for.
std::size_t excess_cells(const Snapshot& before, const Snapshot& after,
                         const std::vector<bool>& touched);

}  // namespace bench
