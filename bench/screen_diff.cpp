// How two screens differ: the cells that changed, and the cells an update
// wrote that no change asked for.
#include "bench/screen_diff.h"

#include <algorithm>
#include <string>

namespace bench {

// Blanks are the one kind of cell with room for a difference: a letter must match in character and
// in its whole pen, while two spaces may differ in bold, italic or blink and still look the same.
bool looks_same(const Cell& a, const Cell& b) {
    if (a == b) return true;
    if (a.character != U' ' || b.character != U' ') return false;
    if (a.pen.reverse != b.pen.reverse || a.pen.underline != b.pen.underline) return false;
    // Reversed, a blank shows its foreground; underlined, both colours.
    if (a.pen.reverse) return a.pen.foreground == b.pen.foreground;
    if (a.pen.underline && a.pen.foreground != b.pen.foreground) return false;
    return a.pen.background == b.pen.background;
}

// Cells are paired by index, so both snapshots must have the same size.
std::size_t changed_cells(const Snapshot& before, const Snapshot& after) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < after.cells.size(); ++i)
        if (!looks_same(before.cells[i], after.cells[i])) ++count;
    return count;
}

std::size_t excess_cells(const Snapshot& before, const Snapshot& after,
                         const std::vector<bool>& touched) {
    std::size_t count = 0;
    for (int row = 0; row < after.rows; ++row) {
        // An unchanged row keeps this empty span (first past the end, last at -1), so each touched
        // cell in it counts. With changes in columns 5 and 9 and columns 3 to 9 touched, 3 and 4
        // count, while 6 to 8 lie inside the span and do not.
        int first = after.columns;
        int last = -1;
        for (int column = 0; column < after.columns; ++column) {
            if (!looks_same(before.at(row, column), after.at(row, column))) {
                first = std::min(first, column);
                last = column;
            }
        }
        for (int column = 0; column < after.columns; ++column) {
            bool inside = column >= first && column <= last;
            if (touched[static_cast<std::size_t>(row * after.columns + column)] && !inside) ++count;
        }
    }
    return count;
}

}  // namespace bench
