/*
 * Holds the screen's bytes, all zero at the start, and checks each place before working out its
 * offset.
 */
#include "console/screen.h"

ScreenCells screen_cells{};

void screen_put(int column, int row, Cell cell) {
    if (!screen_contains(column, row)) return;
    // Column 80, row 25 gives 4000 + 160 - 162 = 3998, so the attribute lands on the last byte,
    // 3999.
    const std::size_t at = cell_offset(column, row);
    screen_cells[at] = cell.character;
    screen_cells[at + 1] = cell.attribute;
}

Cell screen_get(int column, int row) {
    if (!screen_contains(column, row)) return {0, 0};
    const std::size_t at = cell_offset(column, row);
    return {screen_cells[at], screen_cells[at + 1]};
}
