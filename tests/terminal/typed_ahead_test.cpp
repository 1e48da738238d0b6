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

// Keys typed while the terminal has still to answer the program's question
// at the start are kept, in order, whether they came before the answer or
// after it.
TEST(TypedAhead, KeysTypedBeforeTheTerminalAnswersAreKeptInOrder) {
    pty::Session s;
    ASSERT_TRUE(s.start());
    // Nothing of the program's output is taken in yet, so the emulator has
    // not answered: these keys are on the line ahead of its answer.
    s.send_bytes("xab");
    // Taking in the question answers it; one more key comes after that.
    ASSERT_TRUE(s.wait_until([&] { return s.output().find("\033[6n") != std::string::npos; }));
    s.send_bytes("c");
    ASSERT_TRUE(s.wait_for_text(11, "Enter name of input file: ")) << s.dump();
    ASSERT_TRUE(s.settle());
    // "x" left the banner; the rest is the name, the cursor after it.
    EXPECT_EQ(s.text_at(11, 11, 32), "Enter name of input file: abc   ") << s.dump();
    EXPECT_EQ(s.cursor_column(), 40);
    EXPECT_EQ(s.cursor_row(), 11);
}

}  // namespace
