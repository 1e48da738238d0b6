// The console's writing rules, cell copies, state and key reading, checked
// against the cell store.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

using ConsoleWriting = ConsoleTest;

// The window and attribute are changed first, so the check fails if con_reset leaves either one
// behind. Each cell is a character byte followed by its attribute byte, hence the step of two.
TEST_F(ConsoleWriting, PowerOnStateIsBlankWholeScreen) {
    fill_pattern();
    con_set_attribute(0x4F);
    con_set_window(5, 5, 10, 10);
    con_reset();
    for (std::size_t i = 0; i < screen_bytes; i += 2) {
        ASSERT_EQ(screen_cells[i], 0x20) << "cell " << i / 2;
        ASSERT_EQ(screen_cells[i + 1], 0x07) << "cell " << i / 2;
    }
    TextState s = state();
    // In order: window left, top, right and bottom, current attribute, normal attribute, mode,
    // screen rows, screen columns, cursor column and cursor row.
    const std::array<std::uint8_t, 11> expected{1, 1, 80, 25, 0x07, 0x07, 3, 25, 80, 1, 1};
    EXPECT_EQ(std::memcmp(&s, expected.data(), expected.size()), 0);
}

// Window, attribute and cursor all get values that differ from power-on, so two swapped fields
// would show. The byte comparison also fixes the layout: TextState must keep these eleven bytes in
// this order without padding. The cursor is reported relative to the window, 3,2 here, not as a
// screen position.
TEST_F(ConsoleWriting, GetStateFillsElevenBytesInOrder) {
    con_set_window(5, 6, 20, 10);
    con_goto(3, 2);
    con_set_attribute(0x1E);
    TextState s = state();
    const std::array<std::uint8_t, 11> expected{5, 6, 20, 10, 0x1E, 0x07, 3, 25, 80, 3, 2};
    EXPECT_EQ(std::memcmp(&s, expected.data(), expected.size()), 0);
}

// A bad request is dropped whole, not clamped. The cursor is parked at 4,3, away from the corner,
// so a rejected con_set_window that still homed it would be noticed.
TEST_F(ConsoleWriting, WindowAndGotoIgnoreBadPlaces) {
    con_set_window(5, 6, 20, 10);
    con_goto(4, 3);
    // Off the screen or reversed: the window (and the cursor) stay.
    for (auto [l, t, r, b] : std::array<std::array<int, 4>, 6>{{{0, 1, 80, 25},
                                                                {1, 0, 80, 25},
                                                                {1, 1, 81, 25},
                                                                {1, 1, 80, 26},
                                                                {21, 6, 20, 10},
                                                                {5, 11, 20, 10}}}) {
        con_set_window(l, t, r, b);
        TextState s = state();
        EXPECT_EQ(
            (std::array<int, 6>{s.left, s.top, s.right, s.bottom, s.cursor_column, s.cursor_row}),
            (std::array<int, 6>{5, 6, 20, 10, 4, 3}))
            << l << "," << t << "," << r << "," << b;
    }
    // The window is 16 columns by 5 rows.
    for (auto [c, r] : std::array<std::array<int, 2>, 4>{{{0, 1}, {17, 1}, {1, 0}, {1, 6}}}) {
        // Window coordinates count from 1, so 0 is refused, and so are 17 and 6, each one past the
        // 16 columns (5 to 20) and 5 rows (6 to 10).
        con_goto(c, r);
        EXPECT_EQ(con_cursor_column(), 4) << c << "," << r;
        EXPECT_EQ(con_cursor_row(), 3) << c << "," << r;
    }
    // The far corner itself is a legal place: the limits are inclusive.
    con_goto(16, 5);
    EXPECT_EQ(con_cursor_column(), 16);
    EXPECT_EQ(con_cursor_row(), 5);
}

TEST_F(ConsoleWriting, WrapsAtRightEdgeAndScrollsOnlyTheWindow) {
    fill_pattern();
    const ScreenCells before = screen_cells;
    con_set_window(10, 5, 14, 6);  // 5 columns, 2 rows
    con_set_attribute(0x1E);
    con_write("ABCDEFGHIJKL");
    // "FGHIJ" filled the bottom row; the wrap after J scrolled "ABCDE" away and
    // brought in a blank row in the current attribute, where K and L went.
    EXPECT_EQ(text_at(10, 5, 5), "FGHIJ");
    EXPECT_EQ(text_at(10, 6, 5), "KL   ");
    // Both rows must carry 0x1E: the upper one because scrolling moves attributes along with
    // characters, the lower one because the new row is filled with the current attribute. The
    // pattern's own attributes run from 0x60 to 0x66, so a cell left untouched would fail.
    for (int column = 10; column <= 14; ++column) {
        EXPECT_EQ(attribute_at(column, 5), 0x1E);
        EXPECT_EQ(attribute_at(column, 6), 0x1E);
    }
    EXPECT_EQ(con_cursor_column(), 3);
    EXPECT_EQ(con_cursor_row(), 2);
    // Nothing outside the window changed.
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            if (column >= 10 && column <= 14 && (row == 5 || row == 6)) continue;
            std::size_t at = cell_offset(column, row);
            ASSERT_EQ(screen_cells[at], before[at]) << column << "," << row;
            ASSERT_EQ(screen_cells[at + 1], before[at + 1]) << column << "," << row;
        }
}

// The wrap comes at once, not when the next character arrives. The y fills column 80 of row 25,
// the screen scrolls straight away, and so xy is found on row 24 with the cursor at the start of
// an empty row 25.
TEST_F(ConsoleWriting, LastCellOfTheScreenWrapsAndScrolls) {
    con_goto(79, 25);
    con_write("xy");
    EXPECT_EQ(text_at(79, 24, 2), "xy");
    EXPECT_EQ(text_at(1, 25, 80), std::string(80, ' '));
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 25);
}

// Carriage return changes only the column, line feed only the row, and backspace moves without
// erasing.
TEST_F(ConsoleWriting, ControlCodes) {
    con_set_window(11, 3, 30, 5);  // 20 columns, 3 rows
    con_set_attribute(0x40);
    con_write("abc\r");
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 1);
    con_write("\n\n");
    EXPECT_EQ(con_cursor_row(), 3);
    con_write("12\b");  // back one column over the 2
    EXPECT_EQ(con_cursor_column(), 2);
    // X replaces the 2 and leaves the cursor in column 3; two backspaces reach column 1 and the
    // other two do nothing, neither leaving the window nor going up a row.
    con_write("X\b\b\b\b");  // stops at the left edge
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(text_at(11, 5, 3), "1X ");
    EXPECT_EQ(text_at(11, 3, 3), "abc");

    // A line feed on the bottom row scrolls, keeping the column.
    con_goto(5, 3);
    con_write("\n");
    EXPECT_EQ(con_cursor_column(), 5);
    EXPECT_EQ(con_cursor_row(), 3);
    EXPECT_EQ(text_at(11, 4, 3), "1X ");
    EXPECT_EQ(text_at(11, 5, 20), std::string(20, ' '));
    EXPECT_EQ(attribute_at(11, 5), 0x40);

    // The bell rings, takes no cell, and the text after it is shown.
    con_goto(1, 1);
    con_write("p\aq");
    EXPECT_EQ(script.bells, 1);
    EXPECT_EQ(text_at(11, 3, 2), "pq");
    EXPECT_EQ(con_cursor_column(), 3);
}

// The exclamation mark in the first cell shows that the bell is skipped without taking a cell or
// stopping the rest of the text.
TEST_F(ConsoleWriting, BellWithoutDeviceIsSilent) {
    con_attach_device(nullptr);
    con_write("\a!");
    EXPECT_EQ(char_at(1, 1), '!');
    con_attach_device(scripted_device());
}

// Tab, form feed and escape have no effect as controls here; they take a cell like a letter, so
// nine bytes put the cursor in column 10. The length is passed explicitly because the first byte
// is zero.
TEST_F(ConsoleWriting, EveryOtherByteIsStoredAsItsGlyph) {
    const char bytes[] = {0, 1, 9, 12, 27, 127, '\x80', '\xC4', '\xFF'};
    con_write_bytes(bytes, sizeof bytes);
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        EXPECT_EQ(char_at(static_cast<int>(i) + 1, 1), static_cast<std::uint8_t>(bytes[i]));
    EXPECT_EQ(con_cursor_column(), 10);
}

TEST_F(ConsoleWriting, FormattedWriting) {
    // The zero given to %c lands in the middle of the result, so the output has to be written by
    // its length; stopping at a terminator would lose everything after the x. The expected string
    // is built with its length of 29 for the same reason.
    con_write_formatted("%5d|%14s|%c%c%c|%-3d|", 42, "Patch", 'x', 0, 'y', 7);
    EXPECT_EQ(text_at(1, 1, 29), std::string("   42|         Patch|x\0y|7  |", 29));
    // A result longer than any small buffer is written whole.
    con_goto(1, 2);
    // 301 characters from the start of row 2 fill rows 2 to 4 with 240, leaving 60 spaces and the
    // # on row 5, with the cursor in column 62.
    con_write_formatted("%300s#", "");
    EXPECT_EQ(text_at(1, 5, 61), std::string(60, ' ') + "#");
    EXPECT_EQ(con_cursor_column(), 62);
    EXPECT_EQ(con_cursor_row(), 5);
}

TEST_F(ConsoleWriting, SaveAndRestoreCellsInScreenLayout) {
    fill_pattern();
    const ScreenCells original = screen_cells;
    std::array<std::uint8_t, 4 * 3 * 2> saved{};
    con_set_window(40, 10, 50, 12);  // not the rectangle: copies ignore the window
    // Both corners are included, so columns 3 to 6 and rows 4 to 6 make 4 by 3 cells, or 24 bytes.
    con_save_cells(3, 4, 6, 6, saved.data());
    // Rows top to bottom, cells left to right, character then attribute.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            // For example, row 2, column 1 of the rectangle is at (2 * 4 + 1) * 2 = 18 in the
            // buffer.
            std::size_t at = static_cast<std::size_t>(row * 4 + column) * 2;
            std::size_t cell = cell_offset(3 + column, 4 + row);
            EXPECT_EQ(saved[at], original[cell]);
            EXPECT_EQ(saved[at + 1], original[cell + 1]);
        }
    // Blanking the screen in between lets the loop below tell restored cells from those the
    // restore must leave alone.
    con_reset();
    con_restore_cells(3, 4, 6, 6, saved.data());
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            std::size_t at = cell_offset(column, row);
            bool inside = column >= 3 && column <= 6 && row >= 4 && row <= 6;
            ASSERT_EQ(screen_cells[at], inside ? original[at] : 0x20) << column << "," << row;
            ASSERT_EQ(screen_cells[at + 1], inside ? original[at + 1] : 0x07);
        }
}

TEST_F(ConsoleWriting, CellCopiesStayInsideTheStore) {
    // A rectangle reaching off the screen copies its on-screen cells and keeps
    // the buffer layout; the cells off the screen are neither read nor written.
    std::array<std::uint8_t, 3 * 2 * 2> buffer{};
    buffer.fill(0xAB);
    con_restore_cells(79, 25, 81, 26, buffer.data());
    EXPECT_EQ(char_at(79, 25), 0xAB);
    EXPECT_EQ(char_at(80, 25), 0xAB);
    EXPECT_EQ(char_at(1, 25), 0x20);  // the cell a PC would reach for column 81 of row 24
    EXPECT_EQ(char_at(80, 24), 0x20);
    // Zeroing the buffer shows which slots the save fills: column 81 still owns bytes 4 and 5, but
    // they keep their zero.
    buffer.fill(0);
    con_save_cells(79, 25, 81, 26, buffer.data());
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(buffer[2], 0xAB);
    EXPECT_EQ(buffer[4], 0);
}

// Rectangles off each edge of the screen, and one past all four: every cell
// of the buffer that lies on the screen is copied out and back, cell by cell
// in the buffer's layout; those off the screen keep what the buffer held and
// the store outside the rectangle is untouched.
TEST_F(ConsoleWriting, CellCopiesOffEveryEdgeKeepTheBufferLayout) {
    struct Rectangle {
        int left, top, right, bottom;
    };
    const Rectangle rectangles[] = {
        {-2, 3, 4, 5},   {70, -1, 75, 2}, {77, 10, 84, 11}, {5, 23, 9, 28},
        {-1, 0, 82, 27}, {1, 1, 80, 25},  {0, 0, 0, 0},     {81, 5, 90, 6},
    };
    for (const Rectangle& r : rectangles) {
        SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + " to " +
                     std::to_string(r.right) + "," + std::to_string(r.bottom));
        fill_pattern();
        const ScreenCells original = screen_cells;
        const int width = r.right - r.left + 1;
        std::vector<std::uint8_t> buffer(
            static_cast<std::size_t>(width * (r.bottom - r.top + 1)) * 2, 0xEE);
        con_save_cells(r.left, r.top, r.right, r.bottom, buffer.data());
        auto buffer_at = [&](int column, int row) {
            return static_cast<std::size_t>((row - r.top) * width + (column - r.left)) * 2;
        };
        for (int row = r.top; row <= r.bottom; ++row)
            for (int column = r.left; column <= r.right; ++column) {
                const std::size_t at = buffer_at(column, row);
                const bool on = screen_contains(column, row);
                ASSERT_EQ(buffer[at], on ? screen_get(column, row).character : 0xEE)
                    << column << "," << row;
                ASSERT_EQ(buffer[at + 1], on ? screen_get(column, row).attribute : 0xEE);
            }
        for (std::uint8_t& byte : buffer) byte = static_cast<std::uint8_t>(byte ^ 0x5A);
        con_restore_cells(r.left, r.top, r.right, r.bottom, buffer.data());
        for (int row = 1; row <= 25; ++row)
            for (int column = 1; column <= 80; ++column) {
                const std::size_t at = cell_offset(column, row);
                const bool inside =
                    column >= r.left && column <= r.right && row >= r.top && row <= r.bottom;
                const std::uint8_t character = original[at], attribute = original[at + 1];
                ASSERT_EQ(screen_cells[at],
                          inside ? static_cast<std::uint8_t>(character ^ 0x5A) : character)
                    << column << "," << row;
                ASSERT_EQ(screen_cells[at + 1],
                          inside ? static_cast<std::uint8_t>(attribute ^ 0x5A) : attribute);
            }
    }
}

TEST_F(ConsoleWriting, SetModeBlanksTheWholeScreenInTheNormalAttribute) {
    fill_pattern();
    con_set_window(5, 5, 20, 20);
    con_set_attribute(0x1E);
    con_goto(3, 3);
    // Unlike con_clear, this ignores both the window and the current attribute, and the state
    // afterwards equals the one after con_reset.
    con_set_mode(3);
    for (std::size_t i = 0; i < screen_bytes; i += 2) {
        ASSERT_EQ(screen_cells[i], 0x20);
        ASSERT_EQ(screen_cells[i + 1], 0x07);
    }
    TextState s = state();
    const std::array<std::uint8_t, 11> expected{1, 1, 80, 25, 0x07, 0x07, 3, 25, 80, 1, 1};
    EXPECT_EQ(std::memcmp(&s, expected.data(), expected.size()), 0);
}

// The pattern has only letters as characters, so a neighbour holding a space would mean that the
// clear had spilled over the left, right or lower edge. The cursor goes to the window's first
// cell.
TEST_F(ConsoleWriting, ClearBlanksOnlyTheWindow) {
    fill_pattern();
    con_set_window(3, 3, 5, 4);
    con_set_attribute(0x4F);
    con_goto(2, 2);
    con_clear();
    EXPECT_EQ(text_at(3, 3, 3), "   ");
    EXPECT_EQ(text_at(3, 4, 3), "   ");
    EXPECT_EQ(attribute_at(5, 4), 0x4F);
    EXPECT_NE(char_at(2, 3), 0x20);
    EXPECT_NE(char_at(6, 4), 0x20);
    EXPECT_NE(char_at(3, 5), 0x20);
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 1);
}

using ConsoleReadKey = ConsoleTest;

// A key without a character takes two reads: 0 first, then the scan code kept from the same key.
// Six reads therefore use up only four keys.
TEST_F(ConsoleReadKey, KeyWithoutCharacterGivesZeroThenItsScanCode) {
    keys({{'a', 0x1E}, left, {0, 0}, enter});
    EXPECT_EQ(con_read_key(), 'a');
    EXPECT_EQ(con_read_key(), 0);
    std::size_t taken = keys_taken();
    EXPECT_EQ(con_read_key(), 0x4B);
    EXPECT_EQ(keys_taken(), taken) << "the pending scan code came without taking a key";
    EXPECT_EQ(script.screens_at_wait.size(), 2u) << "the pending scan code came without a wait";
    // Character 0 with scan code 0: still 0, then 0.
    EXPECT_EQ(con_read_key(), 0);
    // That a scan code is pending must be remembered apart from its value. If 0 meant nothing
    // pending, this read would take the Enter and return 13.
    EXPECT_EQ(con_read_key(), 0);
    EXPECT_EQ(con_read_key(), 13);
    EXPECT_EQ(keys_taken(), 4u);
}

// Without the drop, the read after con_reset would return the scan code of F1 instead of taking
// Enter. The fixture's SetUp relies on this to keep a half-read key from reaching the next test.
TEST_F(ConsoleReadKey, ResetDropsThePendingScanCode) {
    keys({f1, enter});
    EXPECT_EQ(con_read_key(), 0);
    con_reset();
    EXPECT_EQ(con_read_key(), 13);
}

// With no device the read returns Enter's 13 at once, so a caller waiting for a key can go on.
TEST_F(ConsoleReadKey, NoDeviceReadsEnter) {
    con_attach_device(nullptr);
    EXPECT_EQ(con_read_key(), 13);
    con_attach_device(scripted_device());
}

}  // namespace
}  // namespace console_test
