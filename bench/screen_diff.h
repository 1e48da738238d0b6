// What a terminal screen shows, cell by cell, and the least number of bytes
// that any program needs to turn one such screen into another.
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

// Bytes of the shortest cursor position sequence to row and column (from 0):
// ESC [ H, ESC [ r H or ESC [ r ; c H.
std::size_t cup_bytes(int row, int column);
// Bytes of the shortest SGR that turns pen `from` into pen `to` (0 when equal),
// either by changing only what differs or by a reset followed by what is set.
std::size_t sgr_bytes(const Pen& from, const Pen& to);
// Bytes of the character in UTF-8.
std::size_t utf8_bytes(char32_t character);

// The least bytes that turn `before` into `after` on a terminal whose pen is
// `pen`: for every run of changed cells on a row one cursor position, the
// UTF-8 of each changed character, an SGR wherever the rendition changes, and
// at the end the cursor placed and its visibility set where they differ.
std::size_t ideal_bytes(const Snapshot& before, const Snapshot& after, const Pen& pen);

// The number of cells that differ between the two screens.
std::size_t changed_cells(const Snapshot& before, const Snapshot& after);

// Cells that an update wrote (`touched`, one flag per cell) outside the span
// from the first to the last changed cell of their row: work that no change
// asked for.
std::size_t excess_cells(const Snapshot& before, const Snapshot& after,
                         const std::vector<bool>& touched);

}  // namespace bench
