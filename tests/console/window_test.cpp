// The window stack: opening and its failures, frames, closing several windows
// at once, centred lines and message pop-ups.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

using Windows = ConsoleTest;

// Gives the window's edges in screen columns and rows, then the cursor counted from the window's
// own corner, so that one comparison checks all six. A framed window opened at 3, 2, 7, 5 gives
// {4, 3, 6, 4, 1, 1}: the frame takes one cell on each side.
std::array<int, 6> window_and_cursor() {
    TextState s = state();
    return {s.left, s.top, s.right, s.bottom, s.cursor_column, s.cursor_row};
}

// Compares the bytes, so a field added to TextState is covered with no change here.
bool same_state(const TextState& a, const TextState& b) {
    return std::memcmp(&a, &b, sizeof(TextState)) == 0;
}

// The edges are screen columns and rows counted from 1, and all four belong to the window. Style 0
// has no frame.
struct Rectangle {
    int left, top, right, bottom, style;
};

TEST_F(Windows, BadRectanglesGiveNullAndChangeNothing) {
    // Each rectangle breaks one of three rules: its edges lie within 80 by 25, left and top do not
    // pass right and bottom, and a framed window is at least 3 by 3. {1, 10, 80, 11, 1} is only
    // two rows high and {5, 1, 6, 25, 2} two columns wide, so the frame would leave no text cell.
    const Rectangle bad[] = {
        {0, 1, 80, 25, 0}, {1, 1, 81, 25, 0},   {1, 1, 80, 26, 0},  {5, 1, 4, 25, 0},
        {1, 0, 80, 25, 0}, {1, 10, 80, 9, 0},   {-3, 1, 10, 25, 0}, {1, 10, 80, 11, 1},
        {5, 1, 6, 25, 2},  {10, 10, 10, 20, 1}, {1, 1, 80, 26, 1},
    };
    // The screen, the window, the attribute and the cursor all differ from their starting values,
    // so that a refused opening which reset any of them would show.
    fill_pattern();
    con_set_window(3, 3, 60, 20);
    con_set_attribute(0x1E);
    con_goto(7, 8);
    const ScreenCells cells = screen_cells;
    const TextState before = state();
    // The snapshots are taken once, before the loop: changes that build up over several refusals
    // would be found too.
    for (const Rectangle& r : bad) {
        EXPECT_EQ(open_window(r.left, r.top, r.right, r.bottom, 1, 0x40, r.style, 0x04), nullptr)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom << " style " << r.style;
        EXPECT_TRUE(same_state(state(), before));
        EXPECT_TRUE(screen_cells == cells);
        EXPECT_EQ(window_stack_top, nullptr);
    }
}

TEST_F(Windows, SmallestWindowsThatOpen) {
    // The counterparts of the bad rectangles at the limits: the whole screen, one row, one column
    // and a single cell without a frame, and 3 by 3 with one.
    const Rectangle good[] = {
        {1, 1, 80, 25, 0}, {1, 1, 80, 25, 1}, {1, 10, 80, 10, 0},
        {5, 1, 5, 25, 0},  {7, 7, 7, 7, 0},   {10, 10, 12, 12, 1},
    };
    for (const Rectangle& r : good) {
        // A null result is only recorded, and the loop goes on to the other sizes: close_window
        // takes null and does nothing. The stack must be empty again after each round.
        TextWindow* w = open_window(r.left, r.top, r.right, r.bottom, 1, 0x40, r.style, 0x04);
        EXPECT_NE(w, nullptr) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        close_window(w);
        EXPECT_EQ(window_stack_top, nullptr);
    }
}

TEST_F(Windows, OneColumnWindowWritesDownTheColumn) {
    TextWindow* w = open_window(5, 3, 5, 6, 1, 0x1E, 0, 0);
    ASSERT_NE(w, nullptr);
    // In a window one column wide each character fills its row and the cursor wraps to the next.
    // Three letters fill rows 3 to 5 of the screen and leave the cursor on the window's fourth and
    // last row; a fourth letter would wrap past it and scroll.
    con_write("ABC");
    EXPECT_EQ(char_at(5, 3), 'A');
    EXPECT_EQ(char_at(5, 4), 'B');
    EXPECT_EQ(char_at(5, 5), 'C');
    EXPECT_EQ(attribute_at(5, 5), 0x1E);
    // The column to the right keeps its blank and attribute 0x07: the text wraps at the window's
    // edge and does not run on along the screen row.
    EXPECT_EQ(char_at(6, 3), 0x20);
    EXPECT_EQ(attribute_at(6, 3), 0x07);
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 4);
}

TEST_F(Windows, FrameStyles) {
    // The characters are box-drawing codes of code page 437. Style 1 has single lines, 2 double
    // lines, 3 double lines across and single ones down, 4 the reverse; 5 is style 1 with tees for
    // its top corners. One code serves both sides.
    struct Frame {
        int style;
        std::uint8_t top_left, top, top_right, side, bottom_left, bottom, bottom_right;
    };
    const Frame frames[] = {
        {1, 0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9},
        {2, 0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC},
        {3, 0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xCD, 0xBE},
        {4, 0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xC4, 0xBD},
        {5, 0xC2, 0xC4, 0xC2, 0xB3, 0xC0, 0xC4, 0xD9},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.style);
        // Every style starts from a reset console, since the checks beside the frame expect
        // blanks.
        con_reset();
        // Columns 3 to 7, rows 2 to 5; the frame attribute's low byte is used.
        TextWindow* w = open_window(3, 2, 7, 5, 1, 0x1E, f.style, 0x1204);
        ASSERT_NE(w, nullptr);
        // Five columns, 3 to 7, make two corners and three line characters.
        const std::string top{char(f.top_left), char(f.top), char(f.top), char(f.top),
                              char(f.top_right)};
        const std::string bottom{char(f.bottom_left), char(f.bottom), char(f.bottom),
                                 char(f.bottom), char(f.bottom_right)};
        const std::string middle{char(f.side), ' ', ' ', ' ', char(f.side)};
        EXPECT_EQ(text_at(3, 2, 5), top);
        EXPECT_EQ(text_at(3, 3, 5), middle);
        EXPECT_EQ(text_at(3, 4, 5), middle);
        EXPECT_EQ(text_at(3, 5, 5), bottom);
        // The frame's attribute must reach along the whole top and bottom rows, corners included;
        // the text attribute begins only inside.
        for (int column = 3; column <= 7; ++column) {
            EXPECT_EQ(attribute_at(column, 2), 0x04);
            EXPECT_EQ(attribute_at(column, 5), 0x04);
        }
        EXPECT_EQ(attribute_at(3, 3), 0x04);
        EXPECT_EQ(attribute_at(7, 4), 0x04);
        EXPECT_EQ(attribute_at(4, 3), 0x1E);
        EXPECT_EQ(char_at(2, 3), 0x20);  // nothing drawn outside
        EXPECT_EQ(char_at(8, 3), 0x20);
        // The current window is the inside of the frame, the cursor at its corner.
        EXPECT_EQ(window_and_cursor(), (std::array<int, 6>{4, 3, 6, 4, 1, 1}));
        close_window(w);
    }
}

TEST_F(Windows, ThreeByThreeFramedWindowHasOneTextCell) {
    TextWindow* w = open_window(10, 10, 12, 12, 1, 0x1E, 1, 0x04);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(window_and_cursor(), (std::array<int, 6>{11, 11, 11, 11, 1, 1}));
    // One character fills the area; the wrap after it scrolls the area blank.
    con_write("X");
    EXPECT_EQ(char_at(11, 11), 0x20);
    EXPECT_EQ(attribute_at(11, 11), 0x1E);
    // The scroll moved the text area alone: the frame around the one cell still stands.
    EXPECT_EQ(text_at(10, 10, 3), "\xDA\xC4\xBF");
    EXPECT_EQ(text_at(10, 11, 3), "\xB3 \xB3");
    EXPECT_EQ(text_at(10, 12, 3), "\xC0\xC4\xD9");
}

TEST_F(Windows, WithoutClearTheWindowShowsWhatLayUnder) {
    // Both 0 and 2 leave the cells inside the frame as they were; the tests that expect a blank
    // area pass 1.
    for (int clear : {0, 2}) {
        SCOPED_TRACE(clear);
        fill_pattern();
        const ScreenCells under = screen_cells;
        TextWindow* w = open_window(10, 5, 20, 8, static_cast<std::uint8_t>(clear), 0x1E, 1, 0x04);
        ASSERT_NE(w, nullptr);
        for (int row = 6; row <= 7; ++row)
            for (int column = 11; column <= 19; ++column) {
                // A cell is two bytes, the character and then its attribute, and both must show
                // through. The loops cover the inside only, columns 11 to 19 and rows 6 and 7, as
                // the frame is drawn in either case.
                std::size_t at = cell_offset(column, row);
                EXPECT_EQ(screen_cells[at], under[at]);
                EXPECT_EQ(screen_cells[at + 1], under[at + 1]);
            }
        EXPECT_EQ(char_at(10, 5), 0xDA);
        EXPECT_EQ(char_at(20, 8), 0xD9);
        EXPECT_EQ(char_at(15, 8), 0xC4);
        // Writing goes in the window's attribute.
        con_write("z");
        EXPECT_EQ(char_at(11, 6), 'z');
        EXPECT_EQ(attribute_at(11, 6), 0x1E);
        // Closing takes back the frame and the written "z" as well, though the window was never
        // cleared.
        close_window(w);
        EXPECT_TRUE(screen_cells == under);
    }
}

TEST_F(Windows, ClosingAWindowClosesAllAboveItTopFirst) {
    fill_pattern();
    // The state that must come back once all three windows are closed, including the cursor away
    // from the corner.
    con_set_attribute(0x07);
    con_goto(4, 3);
    const ScreenCells screen_before = screen_cells;
    const TextState before = state();

    // Each window overlaps the ones opened before it, so the cells under B include part of A, and
    // those under C parts of both. Were A taken off first, closing B would put pieces of A back on
    // the screen; only the order C, B, A ends with the first picture.
    TextWindow* a = open_window(10, 5, 40, 15, 1, 0x1E, 1, 0x10);
    ASSERT_NE(a, nullptr);
    con_write("in A");
    TextWindow* b = open_window(20, 8, 50, 20, 1, 0x40, 0, 0);
    ASSERT_NE(b, nullptr);
    con_goto(5, 5);
    con_write("in B");
    TextWindow* c = open_window(1, 12, 80, 25, 2, 0x4F, 2, 0x40);  // over both, not cleared
    ASSERT_NE(c, nullptr);
    // An attribute changed while C is current belongs to C and must not outlive it.
    con_set_attribute(0x71);
    con_write("in C");

    close_window(a);
    EXPECT_EQ(window_stack_top, nullptr);
    EXPECT_TRUE(screen_cells == screen_before) << "the overlapping windows came off top first";
    EXPECT_TRUE(same_state(state(), before));

    // Handles of windows that were closed are no longer on the stack.
    TextWindow* d = open_window(30, 3, 60, 6, 1, 0x1E, 1, 0x04);
    ASSERT_NE(d, nullptr);
    con_goto(2, 2);
    const TextState in_d = state();
    const ScreenCells with_d = screen_cells;
    // The handles serve only to be looked for on the stack. If one equals d, closing it would
    // close the window that is open, so the check is left out then.
    if (b != d && c != d) {  // a freed record may be handed out again
        close_window(b);
        close_window(c);
    }
    // Null is on no stack either: d stays on top, with its cursor, attribute and cells unchanged.
    close_window(nullptr);
    EXPECT_EQ(window_stack_top, d);
    EXPECT_TRUE(same_state(state(), in_d));
    EXPECT_TRUE(screen_cells == with_d);
}

TEST_F(Windows, ClosingTheTopWindowReturnsToTheWindowBelow) {
    TextWindow* desktop = open_window(1, 1, 80, 25, 1, 0x1E, 1, 0x10);
    ASSERT_NE(desktop, nullptr);
    // Moved off the corner, so that the cursor's return to 5, 6 shows that it was restored and not
    // merely set to the start of the window.
    con_goto(5, 6);
    const ScreenCells desktop_cells = screen_cells;

    TextWindow* prompt = open_window(10, 10, 70, 12, 1, 0x40, 1, 0x04);
    ASSERT_NE(prompt, nullptr);
    // Three rows with a frame leave one text row, 11, from column 11 to column 69.
    EXPECT_EQ(window_and_cursor(), (std::array<int, 6>{11, 11, 69, 11, 1, 1}));
    EXPECT_EQ(state().attribute, 0x40);
    close_window(prompt);

    EXPECT_EQ(window_stack_top, desktop);
    EXPECT_EQ(window_and_cursor(), (std::array<int, 6>{2, 2, 79, 24, 5, 6}));
    EXPECT_EQ(state().attribute, 0x1E);
    EXPECT_TRUE(screen_cells == desktop_cells);

    // The last window closed: the whole screen is current, as before it opened.
    close_window(desktop);
    EXPECT_EQ(window_stack_top, nullptr);
    EXPECT_EQ(window_and_cursor(), (std::array<int, 6>{1, 1, 80, 25, 1, 1}));
    EXPECT_EQ(state().attribute, 0x07);
}

// The first argument is the window sought, the second the one where the search begins. The search
// includes its start and goes only downwards: from c it finds c, b and a, but from b it does not
// find c. A null on either side gives 0.
TEST_F(Windows, FindWindowFollowsTheBelowLinks) {
    TextWindow* a = open_window(1, 1, 80, 25, 1, 0x1E, 1, 0x10);
    TextWindow* b = open_window(10, 10, 70, 12, 1, 0x40, 1, 0x04);
    TextWindow* c = open_window(17, 7, 62, 15, 1, 0x40, 1, 0x04);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(find_window(a, c), 1);
    EXPECT_EQ(find_window(b, c), 1);
    EXPECT_EQ(find_window(c, c), 1);
    EXPECT_EQ(find_window(c, b), 0);  // above the start
    EXPECT_EQ(find_window(a, nullptr), 0);
    EXPECT_EQ(find_window(nullptr, c), 0);
    EXPECT_EQ(find_window(nullptr, nullptr), 0);
}

using CenterLine = ConsoleTest;

TEST_F(CenterLine, BannerLinesInTheBannerWindow) {
    open_window(1, 1, 80, 25, 1, 0x1E, 1, 0x10);
    ASSERT_NE(open_window(17, 7, 62, 15, 1, 0x40, 1, 0x04), nullptr);
    const char* lines[] = {"Vellumtone", "Version 1.0", "a", "four", "twelve chars"};
    // The second argument is added to the cursor's row. The cursor stays on the row just written,
    // so 1 each time puts the five lines on rows 2 to 6, one below the other.
    for (const char* line : lines) center_line(line, 1);
    // Text area: screen columns 18 to 61, rows 8 to 14; the lines on its rows 2 to 6.
    EXPECT_EQ(text_at(18, 8, 44), std::string(44, ' '));
    // A row or column of the text area is 7 or 17 less than that of the screen. Ten characters
    // leave 34 of the 44 columns, 17 on each side.
    EXPECT_EQ(text_at(18, 9, 44), std::string(17, ' ') + "Vellumtone" + std::string(17, ' '));
    // The division drops the half: of the 33 blanks beside these eleven characters 16 stand on the
    // left and 17 on the right.
    EXPECT_EQ(text_at(34, 10, 11), "Version 1.0");  // (44 - 11) / 2 + 1 = column 17
    EXPECT_EQ(char_at(33, 10), ' ');
    EXPECT_EQ(char_at(39, 11), 'a');        // (44 - 1) / 2 + 1 = 22
    EXPECT_EQ(text_at(38, 12, 4), "four");  // (44 - 4) / 2 + 1 = 21
    EXPECT_EQ(text_at(34, 13, 12), "twelve chars");
    EXPECT_EQ(text_at(18, 14, 44), std::string(44, ' '));
    EXPECT_EQ(attribute_at(34, 10), 0x40);
    // The cursor stands just after the last text.
    EXPECT_EQ(con_cursor_column(), 17 + 12);
    EXPECT_EQ(con_cursor_row(), 6);
}

TEST_F(CenterLine, TextAsWideAsTheAreaAndOneLonger) {
    ASSERT_NE(open_window(17, 7, 62, 15, 1, 0x40, 1, 0x04), nullptr);
    const ScreenCells before = screen_cells;
    // One character too many, and the line is neither cut nor wrapped: nothing is written and the
    // cursor stays on row 1, so the next call still reaches row 2.
    center_line(std::string(45, 'L').c_str(), 1);
    EXPECT_TRUE(screen_cells == before);
    EXPECT_EQ(con_cursor_column(), 1);
    EXPECT_EQ(con_cursor_row(), 1);

    center_line(std::string(44, 'W').c_str(), 1);
    EXPECT_EQ(text_at(18, 9, 44), std::string(44, 'W'));
    EXPECT_EQ(con_cursor_column(), 1);  // the row filled and the cursor wrapped
    EXPECT_EQ(con_cursor_row(), 3);
}

TEST_F(CenterLine, RowOutsideTheTextAreaWritesNothing) {
    ASSERT_NE(open_window(17, 7, 62, 15, 1, 0x40, 1, 0x04), nullptr);
    con_goto(5, 4);
    const ScreenCells before = screen_cells;
    // Rows 8 and 11 are below the 7-row area though not below the window's
    // bottom screen row 15; row 0 is above it. None of them is written at the
    // cursor instead.
    for (int offset : {4, 7, -4}) {
        // The row is the cursor's row plus the offset: 4 + 4 = 8, 4 + 7 = 11 and 4 - 4 = 0. A
        // refused call must leave the cursor on row 4, or the next sum would start from another
        // row.
        center_line("lost", static_cast<std::int16_t>(offset));
        EXPECT_TRUE(screen_cells == before) << offset;
        EXPECT_EQ(con_cursor_column(), 5);
        EXPECT_EQ(con_cursor_row(), 4);
    }
    center_line("last", 3);  // row 7, the last of the area
    EXPECT_EQ(text_at(38, 14, 4), "last");
}

TEST_F(CenterLine, NoWindowOpenWritesNothing) {
    const ScreenCells before = screen_cells;
    // Offset 0 keeps the cursor's own row, which is on the screen, so it is the empty window stack
    // that must stop the text.
    center_line("nothing", 0);
    EXPECT_TRUE(screen_cells == before);
}

using Messages = ConsoleTest;

TEST_F(Messages, MessageBarWaitsForAKeyAndPutsTheScreenBack) {
    ASSERT_NE(open_window(1, 1, 80, 25, 1, 0x1E, 1, 0x10), nullptr);
    con_goto(3, 4);
    const ScreenCells before = screen_cells;
    const TextState state_before = state();
    keys({{'x', 0x2D}});
    show_message("Could not open input file.");
    // The script keeps a copy of the screen at each wait for a key. The bar is gone when
    // show_message returns, so its look is checked on that copy.
    ASSERT_EQ(script.screens_at_wait.size(), 1u);
    const ScreenCells& bar = script.screens_at_wait[0];
    // (78 - 26) / 2 + 1 = text-area column 27, screen column 28.
    EXPECT_EQ(text_at(bar, 1, 24, 80), std::string("\xBA") + std::string(26, ' ') +
                                           "Could not open input file." + std::string(26, ' ') +
                                           "\xBA");
    EXPECT_EQ(text_at(bar, 1, 23, 3), "\xC9\xCD\xCD");
    EXPECT_EQ(text_at(bar, 78, 25, 3), "\xCD\xCD\xBC");
    // The byte after the character is the attribute. The text and the blanks beside it share 0x4F,
    // the frame has 0x40.
    EXPECT_EQ(bar[cell_offset(28, 24) + 1], 0x4F);
    EXPECT_EQ(bar[cell_offset(2, 24) + 1], 0x4F);
    EXPECT_EQ(bar[cell_offset(1, 24) + 1], 0x40);
    EXPECT_EQ(bar[cell_offset(40, 25) + 1], 0x40);
    EXPECT_EQ(keys_taken(), 1u);
    EXPECT_TRUE(screen_cells == before);
    EXPECT_TRUE(same_state(state(), state_before));
}

// The bar shows up to 77 characters: a text reaching the row's last cell
// would wrap and scroll the one-row area blank. A longer message shows its
// first 74 characters and "...", from the bar's first column, and is kept
// whole (in UTF-8), once, for the end of the program.
TEST_F(Messages, MessagesTooLongForTheBarShowTheirStartAndAreKeptWhole) {
    struct Case {
        std::string text;
        std::string shown;  // the bar's 78 columns
        bool cut;
    };
    // 92 characters, of which the cut at 74 keeps the opening 27 and 47 of the "n". The byte 0x82,
    // é in code page 437, lies beyond the cut and can be seen only in the kept text.
    const std::string long_name = "Could not open input file. " + std::string(60, 'n') + "\x82.syx";
    const Case cases[] = {
        {std::string(77, 'M'), std::string(77, 'M') + " ", false},
        {std::string(78, 'M'), std::string(74, 'M') + "... ", true},
        {std::string(120, 'M'), std::string(74, 'M') + "... ", true},
        {long_name, long_name.substr(0, 74) + "... ", true},
    };
    // The list may already hold messages from earlier in the run, so the new ones are counted from
    // its present size.
    const std::size_t before = messages_cut_short().size();
    std::size_t cut = 0;
    // The second round shows the same texts again: they must look the same on the bar but add
    // nothing to the kept list.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text.size());
            // A fresh script for each message, so that the one wait and the one key counted below
            // are its own.
            script = Script{};
            keys({enter});
            show_message(c.text.c_str());
            ASSERT_EQ(script.screens_at_wait.size(), 1u) << "the bar waits for a key";
            const ScreenCells& bar = script.screens_at_wait[0];
            EXPECT_EQ(text_at(bar, 2, 24, 78), c.shown);
            EXPECT_EQ(bar[cell_offset(2, 24) + 1], 0x4F);
            EXPECT_EQ(text_at(bar, 1, 23, 3), "\xC9\xCD\xCD") << "the frame stands";
            EXPECT_EQ(keys_taken(), 1u);
            if (round == 0 && c.cut) ++cut;
        }
    }
    // Each cut message once, whole, in the order shown; é as UTF-8.
    const std::vector<std::string>& kept = messages_cut_short();
    // Stops the test if the count is wrong, before the indexing below could pass the end of the
    // list.
    ASSERT_EQ(kept.size(), before + cut) << "a message shown twice is kept once";
    EXPECT_EQ(kept[before], std::string(78, 'M'));
    EXPECT_EQ(kept[before + 1], std::string(120, 'M'));
    EXPECT_EQ(kept[before + 2],
              "Could not open input file. " + std::string(60, 'n') + "\xC3\xA9.syx");
}

TEST_F(Messages, KeyWithoutCharacterDismissesAndItsScanCodeComesNext) {
    keys({f1});
    show_message("No input file selected");
    EXPECT_EQ(window_stack_top, nullptr);
    // A key without a character is read in two steps, first 0 and then its scan code. The bar
    // takes the 0 and goes; the scan code is left for the next read, and the two reads together
    // use up one key.
    EXPECT_EQ(con_read_key(), 0x3B);
    EXPECT_EQ(keys_taken(), 1u);
}

}  // namespace
}  // namespace console_test
