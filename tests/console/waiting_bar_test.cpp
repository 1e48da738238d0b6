// The bar that says what a stream keeps the program waiting for: the message
// bar's place and look, its words cut to the 77 characters that the bar
// shows.
#include <gtest/gtest.h>

#include <string>

#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

using WaitingBar = ConsoleTest;

TEST_F(WaitingBar, ItsWordsFitTheBar) {
    EXPECT_EQ(waiting_bar_text("the print device COM1"),
              "Waiting for the print device COM1; Esc cancels");
    EXPECT_EQ(waiting_bar_text(""), "Waiting for the output; Esc cancels");
    // "Waiting for " and "; Esc cancels" take 25 columns: a name of 52 fits
    // the 77 exactly, one longer is cut and ends in "...".
    const std::string fits = "the print file " + std::string(37, 'n');
    EXPECT_EQ(waiting_bar_text(fits.c_str()), "Waiting for " + fits + "; Esc cancels");
    const std::string longer = fits + "x";
    EXPECT_EQ(waiting_bar_text(longer.c_str()),
              "Waiting for " + fits.substr(0, 49) + "...; Esc cancels");
    EXPECT_EQ(waiting_bar_text(longer.c_str()).size(), 77u);
}

TEST_F(WaitingBar, StandsInTheMessageBarUntilTakenDown) {
    ASSERT_NE(open_window(1, 1, 80, 25, 1, 0x1E, 1, 0x10), nullptr);
    con_goto(3, 4);
    const ScreenCells before = screen_cells;
    show_waiting_bar("the input file pipe");
    const std::string text = "Waiting for the input file pipe; Esc cancels";
    // (78 - 44) / 2 + 1 = text-area column 18, screen column 19.
    EXPECT_EQ(text_at(1, 24, 80),
              std::string("\xBA") + std::string(17, ' ') + text + std::string(17, ' ') + "\xBA");
    EXPECT_EQ(text_at(1, 23, 2), "\xC9\xCD");
    EXPECT_EQ(text_at(79, 25, 2), "\xCD\xBC");
    EXPECT_EQ(attribute_at(19, 24), 0x4F);
    EXPECT_EQ(attribute_at(1, 23), 0x40);
    EXPECT_EQ(text_at(1, 22, 1), "\xB3") << "the row above the bar is untouched";
    hide_waiting_bar();
    EXPECT_TRUE(screen_cells == before);
    EXPECT_EQ(state().cursor_column, 3);
    EXPECT_EQ(state().cursor_row, 4);
}

}  // namespace
}  // namespace console_test
