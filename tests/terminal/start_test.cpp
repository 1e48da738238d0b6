// The start on a real terminal emulator: the program asks the terminal what
// it shows and draws its first screen; keys typed meanwhile are the
// program's, whatever the terminal's description asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/terminal/pty_harness.h"

namespace {

bool question_asked(const pty::Session& s) {
    return s.output().find("\033[6n") != std::string::npos;
}

// Enter and Ctrl-\ typed while the terminal has still to answer are keys of
// the program's: Enter opens the file named, Ctrl-\ is no signal that ends
// the program.
TEST(StartQuestion, KeysTypedBeforeTheAnswerAreReadInTheProgramsModes) {
    pty::Options options;
    options.answers_held = true;
    pty::Session s(options);
    std::filesystem::copy_file(VELLUMTONE_SOURCE_DIR "/examples/bank_singles.syx",
                               s.directory() + "/bank.syx");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(s.wait_until([&] { return question_asked(s); })) << s.dump();
    // Ctrl-\ leaves the banner as any key does; then the name and Enter.
    s.send_bytes(
        "\x1c"
        "bank.syx\r");
    s.send_held_answers();
    ASSERT_TRUE(s.wait_for_text(2, "             A")) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_TRUE(s.running());
    EXPECT_EQ(s.exit_signal(), 0);
    s.type("\x1b");
    ASSERT_TRUE(s.wait_for_text(24, "Patch printing aborted")) << s.dump();
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_signal(), 0);
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
}

}  // namespace
