// Keys typed ahead: while keys are already waiting the program takes them
// without showing the screen in between, so a burst of them costs the
// terminal one update, of the screen as it stands after the last.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/terminal/pty_harness.h"

namespace {

TEST(TypedAhead, ABurstOfKeysCostsOneUpdate) {
    pty::Session s;
    std::filesystem::copy_file(VELLUMTONE_SOURCE_DIR "/examples/bank_singles.syx",
                               s.directory() + "/bank.syx");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_for_text(9, "Vellumtone"));
    ASSERT_TRUE(s.settle());

    // Any key leaves the banner; the name and Enter open the bank; three
    // moves down and a mark: all in one write, so all are waiting at once.
    long before = s.write_calls();
    ASSERT_GE(before, 0);
    s.send_bytes("xbank.syx\r\033OB\033OB\033OB ");
    ASSERT_TRUE(s.wait_for_text(2, "             A"));
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.write_calls() - before, 1);
    // The screen is that after the last key: A4 marked (light grey), A3
    // not.
    EXPECT_EQ(s.cell(11, 6).background, 7) << s.dump();
    EXPECT_NE(s.cell(11, 5).background, 7) << s.dump();
    const int row = s.cursor_row();

    // And once more at the grid: each key after the other, each its update.
    before = s.write_calls();
    s.send_bytes("\033OB");
    ASSERT_TRUE(s.settle());
    s.send_bytes("\033OB");
    ASSERT_TRUE(s.settle());
    EXPECT_EQ(s.write_calls() - before, 2);
    EXPECT_EQ(s.cursor_row(), row + 2);
}

}  // namespace
