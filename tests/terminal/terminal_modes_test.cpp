// The modes the program runs the terminal in, made from the user's.
#include "console/terminal_modes.h"

#include <gtest/gtest.h>
#include <termios.h>

namespace {

TEST(TerminalModes, TheProgramsModesFromTheUsers) {
    termios user{};
    user.c_lflag = ICANON | ECHO | ECHONL | ISIG | IEXTEN | ECHOE | TOSTOP;
    user.c_iflag = IXON | BRKINT | PARMRK | ICRNL | IXOFF | IUTF8;
    user.c_oflag = OPOST | ONLCR;
    user.c_cflag = CS8 | CREAD;
    user.c_cc[VMIN] = 0;
    user.c_cc[VTIME] = 5;
    user.c_cc[VINTR] = 3;
    const termios program = program_modes_of(user);
    // No line editing, echo, signal keys or extended input; output kept on
    // the interrupt keys; other local flags as they were.
    EXPECT_EQ(program.c_lflag, static_cast<tcflag_t>(ECHOE | TOSTOP | NOFLSH));
    // No flow control by the keys, no break or parity marks, CR stays CR.
    EXPECT_EQ(program.c_iflag, static_cast<tcflag_t>(IXOFF | IUTF8));
    // Output still processed, but a line feed is not a new line.
    EXPECT_EQ(program.c_oflag, static_cast<tcflag_t>(OPOST));
    EXPECT_EQ(program.c_cflag, user.c_cflag);
    // One byte at a time, with no timer.
    EXPECT_EQ(program.c_cc[VMIN], 1);
    EXPECT_EQ(program.c_cc[VTIME], 0);
    EXPECT_EQ(program.c_cc[VINTR], 3);
}

}  // namespace
