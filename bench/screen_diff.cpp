// The least bytes between two screens: the yardstick every update is held to.
#include "bench/screen_diff.h"

#include <algorithm>
#include <string>

namespace bench {

namespace {

std::size_t decimal_digits(int value) {
    return std::to_string(value).size();
}

// SGR parameters that select a foreground (base 30) or background (base 40).
std::size_t colour_parameter_bytes(int colour, int base) {
    if (colour == colour_default) return 2;  // 39 or 49
    if (colour >= rgb_flag) {                // 38;2;r;g;b
        int rgb = colour - rgb_flag;
        return 5 + decimal_digits((rgb >> 16) & 0xFF) + decimal_digits((rgb >> 8) & 0xFF) +
               decimal_digits(rgb & 0xFF);
    }
    if (colour < 8) return 2;                    // 30-37, 40-47
    if (colour < 16) return base == 30 ? 2 : 3;  // 90-97, 100-107
    return 5 + decimal_digits(colour);           // 38;5;n
}

// Bytes of ESC [ p1 ; p2 ... m for parameters of the given lengths.
std::size_t sgr_sequence_bytes(const std::vector<std::size_t>& parameters) {
    std::size_t total = 3;  // ESC [ ... m
    for (std::size_t i = 0; i < parameters.size(); ++i) total += parameters[i] + (i > 0 ? 1 : 0);
    return total;
}

// Parameters that set on a reset terminal everything of `pen` that differs
// from the default rendition.
std::vector<std::size_t> set_parameters(const Pen& pen) {
    std::vector<std::size_t> parameters;
    if (pen.bold) parameters.push_back(1);
    if (pen.italic) parameters.push_back(1);
    if (pen.underline) parameters.push_back(1);
    if (pen.blink) parameters.push_back(1);
    if (pen.reverse) parameters.push_back(1);
    if (pen.foreground != colour_default)
        parameters.push_back(colour_parameter_bytes(pen.foreground, 30));
    if (pen.background != colour_default)
        parameters.push_back(colour_parameter_bytes(pen.background, 40));
    return parameters;
}

}  // namespace

std::size_t cup_bytes(int row, int column) {
    if (row == 0 && column == 0) return 3;
    if (column == 0) return 3 + decimal_digits(row + 1);
    return 4 + decimal_digits(row + 1) + decimal_digits(column + 1);
}

std::size_t sgr_bytes(const Pen& from, const Pen& to) {
    if (from == to) return 0;
    // Change only what differs: each flag on (1 digit) or off (2 digits).
    std::vector<std::size_t> changes;
    auto flag = [&](bool was, bool now) {
        if (was != now) changes.push_back(now ? 1 : 2);
    };
    flag(from.bold, to.bold);
    flag(from.italic, to.italic);
    flag(from.underline, to.underline);
    flag(from.blink, to.blink);
    flag(from.reverse, to.reverse);
    if (from.foreground != to.foreground)
        changes.push_back(colour_parameter_bytes(to.foreground, 30));
    if (from.background != to.background)
        changes.push_back(colour_parameter_bytes(to.background, 40));
    std::size_t incremental = sgr_sequence_bytes(changes);

    // Or reset first: ESC [ m alone, or ESC [ 0 ; ... m, or the reset folded
    // into an empty first parameter: ESC [ ; ... m.
    std::vector<std::size_t> reset = set_parameters(to);
    reset.insert(reset.begin(), 0);
    std::size_t from_reset = reset.size() == 1 ? 3 : sgr_sequence_bytes(reset);
    return std::min(incremental, from_reset);
}

std::size_t utf8_bytes(char32_t character) {
    if (character < 0x80) return 1;
    if (character < 0x800) return 2;
    if (character < 0x10000) return 3;
    return 4;
}

std::size_t ideal_bytes(const Snapshot& before, const Snapshot& after, const Pen& pen) {
    std::size_t total = 0;
    Pen current = pen;
    // Where the cursor stands after the last run written, when known.
    int cursor_row = -1;
    int cursor_column = -1;
    for (int row = 0; row < after.rows; ++row) {
        for (int column = 0; column < after.columns;) {
            if (before.at(row, column) == after.at(row, column)) {
                ++column;
                continue;
            }
            total += cup_bytes(row, column);
            while (column < after.columns && !(before.at(row, column) == after.at(row, column))) {
                const Cell& cell = after.at(row, column);
                total += sgr_bytes(current, cell.pen);
                current = cell.pen;
                total += utf8_bytes(cell.character);
                ++column;
            }
            // After the last column the cursor waits at the margin: unknown.
            cursor_row = column < after.columns ? row : -1;
            cursor_column = column < after.columns ? column : -1;
        }
    }
    bool cursor_moved =
        before.cursor_row != after.cursor_row || before.cursor_column != after.cursor_column;
    bool cursor_there = cursor_row == after.cursor_row && cursor_column == after.cursor_column;
    bool cells_written = total > 0;
    if (cells_written ? !cursor_there : cursor_moved)
        total += cup_bytes(after.cursor_row, after.cursor_column);
    if (before.cursor_visible != after.cursor_visible) total += 6;  // ESC [ ? 2 5 h / l
    return total;
}

std::size_t changed_cells(const Snapshot& before, const Snapshot& after) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < after.cells.size(); ++i)
        if (!(before.cells[i] == after.cells[i])) ++count;
    return count;
}

std::size_t excess_cells(const Snapshot& before, const Snapshot& after,
                         const std::vector<bool>& touched) {
    std::size_t count = 0;
    for (int row = 0; row < after.rows; ++row) {
        int first = after.columns;
        int last = -1;
        for (int column = 0; column < after.columns; ++column) {
            if (!(before.at(row, column) == after.at(row, column))) {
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
