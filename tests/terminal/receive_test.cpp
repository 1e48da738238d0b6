// F2 at the file prompt on a real terminal, against the stand-in K1 on a
// pseudo-terminal that a made-up /dev/snd names: the received dump saved and
// opened, Esc during the transfer, and the terminal given back on each way
// out.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "tests/batch/run_sheets.h"
#include "tests/midi/standin.h"
#include "tests/support/dumps.h"
#include "tests/terminal/pty_harness.h"

namespace {

using dumps::Bytes;

bool on_screen(const pty::Session& s, const std::string& text) {
    for (int row = 1; row <= 25; ++row)
        if (s.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

class ReceiveOnTerminal : public ::testing::Test {
protected:
    run_sheets::Folder system;  // the made-up /dev/snd and /proc/asound
    run_sheets::Folder memory;
    run_sheets::Folder logs;
    const std::string log = logs.path + "/log";
    const Bytes upper = dumps::single_bank(dumps::distinct_singles(10), 0x00);
    const Bytes lower = dumps::single_bank(dumps::distinct_singles(40), 0x20);
    const Bytes multis = dumps::multi_bank(dumps::numbered_multis());
    const std::string internal = memory.file("internal", dumps::join({upper, lower, multis}));

    // The system root with card 1's raw MIDI device at the stand-in's port.
    void plug_in(const std::string& port) {
        ASSERT_EQ(
            std::system(
                ("mkdir -p " + system.path + "/dev/snd " + system.path + "/proc/asound").c_str()),
            0);
        const std::string cards = " 1 [UMONE          ]: USB-Audio - UM-ONE\n";
        system.file("proc/asound/cards", Bytes(cards.begin(), cards.end()));
        ASSERT_EQ(::symlink(port.c_str(), (system.path + "/dev/snd/midiC1D0").c_str()), 0);
    }

    // The program's waits and pace in the conversation made short.
    pty::Options options(standin::Waits waits = standin::answers_come) const {
        pty::Options o;
        o.environment = standin::ShortWaits::environment(waits);
        o.environment.push_back("VELLUMTONE_TEST_SYSTEM_ROOT=" + system.path);
        return o;
    }

    // Starts the program, gets past the banner and opens the receive window.
    ::testing::AssertionResult open_receive(pty::Session& s) {
        if (!s.start()) return ::testing::AssertionFailure() << "cannot start";
        if (!s.wait_for_text(9, "Vellumtone") || !s.settle())
            return ::testing::AssertionFailure() << "no banner:\n" << s.dump();
        s.type("x");
        if (!s.wait_for_text(11, "Enter name of input file: ") || !s.settle())
            return ::testing::AssertionFailure() << "no prompt:\n" << s.dump();
        if (!on_screen(s, "F2 receive"))
            return ::testing::AssertionFailure() << "F2 not named:\n" << s.dump();
        s.function_key(2);
        if (!s.wait_for_text(9, "Receive from the instrument") || !s.settle())
            return ::testing::AssertionFailure() << "no receive window:\n" << s.dump();
        return ::testing::AssertionSuccess();
    }

    // From a message in the bar: a key closes it, the prompt comes back, and
    // an empty name there ends the program.
    static void end_from_a_message(pty::Session& s) {
        s.type("x");
        ASSERT_TRUE(s.wait_for_text(11, "Enter name of input file: ")) << s.dump();
        ASSERT_TRUE(s.settle());
        s.type("\r");  // an empty name: the end
        ASSERT_TRUE(s.wait_for_text(24, "No input file selected")) << s.dump();
        s.type("x");
        ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    }

    static void expect_terminal_given_back(pty::Session& s) {
        EXPECT_FALSE(s.alternate_screen());
        EXPECT_TRUE(s.cursor_visible());
        EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
    }
};

TEST_F(ReceiveOnTerminal, TheReceivedDumpIsSavedAndOpened) {
    // Its second reply corrupted: asked for again, the dump still exact.
    standin::StandIn k1({"--channel", "3", "--internal", internal, "--corrupt", "2"});
    ASSERT_FALSE(k1.port().empty());
    plug_in(k1.port());
    pty::Session s(options());
    ASSERT_TRUE(open_receive(s));
    // The port is the one found, with its card's name; channel auto,
    // internal memory.
    EXPECT_NE(s.row_text(11).find(system.path + "/dev/snd/midiC1D0  UM-ONE"), std::string::npos)
        << s.dump();
    EXPECT_NE(s.row_text(12).find("Channel: auto"), std::string::npos) << s.dump();
    EXPECT_NE(s.row_text(13).find("Memory:  internal"), std::string::npos) << s.dump();
    s.type("\r");
    ASSERT_TRUE(s.wait_until([&] { return on_screen(s, "SINGLE 01"); }, 20000)) << s.dump();
    ASSERT_TRUE(s.settle());
    const std::vector<std::string> names = standin::folder_names(s.directory());
    ASSERT_EQ(names.size(), 1u);
    const std::string& name = names.front();
    EXPECT_TRUE(name.starts_with("k1-") && name.ends_with(".syx") &&
                name.size() == std::string("k1-2027-01-03-101500.syx").size())
        << name;
    // Opened as if its name had been typed: the top row names it.
    EXPECT_NE(s.row_text(1).find(name + "  record 1 of 3"), std::string::npos) << s.dump();
    Bytes expected = dumps::join({upper, lower, multis});
    for (std::size_t head : {std::size_t{0}, upper.size(), upper.size() + lower.size()})
        expected[head + 2] = 2;  // channel 3
    const std::string saved = run_sheets::read_file(s.directory() + "/" + name);
    EXPECT_EQ(Bytes(saved.begin(), saved.end()), expected);
    s.type("c", VTERM_MOD_CTRL);
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    expect_terminal_given_back(s);
}

TEST_F(ReceiveOnTerminal, EscDuringTheTransferLeavesNoFile) {
    // The first block's reply (after the one that found the channel) stops
    // halfway: the transfer is under way.
    standin::StandIn k1({"--channel", "1", "--internal", internal, "--stall", "2", "--log", log});
    plug_in(k1.port());
    pty::Session s(options(standin::until_interrupted));
    ASSERT_TRUE(open_receive(s));
    s.type("\r");
    ASSERT_TRUE(standin::wait_for_text(log, "stalled reply 2", 10));
    ASSERT_TRUE(s.wait_until([&] { return on_screen(s, "internal singles IA-1 to ID-8: "); }))
        << s.dump();
    EXPECT_NE(s.row_text(25).find("Esc cancel"), std::string::npos) << s.dump();
    s.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.wait_until([&] {
        return on_screen(s, "Receive cancelled; no file was written");
    })) << s.dump();
    EXPECT_EQ(standin::folder_names(s.directory()), std::vector<std::string>{});
    // A key closes the message: the prompt again.
    ASSERT_NO_FATAL_FAILURE(end_from_a_message(s));
    expect_terminal_given_back(s);
    EXPECT_EQ(standin::folder_names(s.directory()), std::vector<std::string>{});
}

TEST_F(ReceiveOnTerminal, CtrlCDuringTheTransferGivesTheTerminalBack) {
    // The first block's reply stalled, as above.
    standin::StandIn k1({"--channel", "1", "--internal", internal, "--stall", "2", "--log", log});
    plug_in(k1.port());
    pty::Session s(options(standin::until_interrupted));
    ASSERT_TRUE(open_receive(s));
    s.type("\r");
    ASSERT_TRUE(standin::wait_for_text(log, "stalled reply 2", 10));
    s.type("c", VTERM_MOD_CTRL);
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 128 + 2);
    expect_terminal_given_back(s);
    EXPECT_EQ(standin::folder_names(s.directory()), std::vector<std::string>{});
    // The port was let go: no longer held exclusively.
    const int fd = ::open(k1.port().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    int held = 1;
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &held), 0);
    EXPECT_EQ(held, 0);
    ::close(fd);
}

// A port that cannot be opened is told in the message bar as every message
// is: whole where it fits, else its start and "...", and then whole on
// standard error once the program has ended.
TEST_F(ReceiveOnTerminal, APortThatCannotBeOpenedIsToldAsEveryMessageIs) {
    plug_in(system.path + "/unplugged");
    pty::Session s(options());
    ASSERT_TRUE(open_receive(s));
    s.type("\r");
    ASSERT_TRUE(s.wait_until([&] { return on_screen(s, "/dev/snd/midiC1D0: no such"); }))
        << s.dump();
    const std::string whole = system.path +
                              "/dev/snd/midiC1D0: no such MIDI port (is the interface plugged "
                              "in? --ports lists them)";
    ASSERT_GT(whole.size(), 77u);
    std::string bar = s.text_at(2, 24, 78);
    bar.erase(bar.find_last_not_of(' ') + 1);
    bar.erase(0, bar.find_first_not_of(' '));
    EXPECT_EQ(bar, whole.substr(0, 74) + "...") << s.dump();
    ASSERT_NO_FATAL_FAILURE(end_from_a_message(s));
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_EQ(s.error_output(), "vellumtone: " + whole + "\n");
    expect_terminal_given_back(s);
}

TEST_F(ReceiveOnTerminal, EscInTheWindowAndSilenceGoBackToThePrompt) {
    standin::StandIn k1({"--silent"});
    plug_in(k1.port());
    pty::Session s(options(standin::nothing_answers));
    ASSERT_TRUE(open_receive(s));
    // F1 lists the window's keys; a key closes the list.
    s.function_key(1);
    ASSERT_TRUE(s.wait_until([&] {
        return on_screen(s, "Keys of the receive from the instrument");
    })) << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("x");
    ASSERT_TRUE(s.wait_until([&] { return !on_screen(s, "Keys of the receive"); })) << s.dump();
    ASSERT_TRUE(s.settle());
    EXPECT_NE(s.row_text(9).find("Receive from the instrument"), std::string::npos) << s.dump();
    s.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(s.wait_for_text(11, "Enter name of input file: ")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.function_key(2);
    ASSERT_TRUE(s.wait_for_text(9, "Receive from the instrument")) << s.dump();
    ASSERT_TRUE(s.settle());
    // Channel 1, so that the silence is told without the search.
    s.key(VTERM_KEY_DOWN);
    s.type(" ");
    s.type("\r");
    ASSERT_TRUE(s.wait_until([&] { return on_screen(s, "No answer from the K1"); }, 15000))
        << s.dump();
    EXPECT_EQ(standin::folder_names(s.directory()), std::vector<std::string>{});
    s.type("x");
    ASSERT_TRUE(s.wait_for_text(11, "Enter name of input file: ")) << s.dump();
    s.type("\r");
    ASSERT_TRUE(s.wait_for_text(24, "No input file selected")) << s.dump();
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    expect_terminal_given_back(s);
}

// A receive that fails tells the reason in the bar, whole where it fits:
// no blanks and no "..." after it.
TEST_F(ReceiveOnTerminal, AFailedReplyIsToldWholeInTheBar) {
    standin::StandIn k1({"--channel", "1", "--internal", internal, "--corrupt", "1", "--corrupt",
                         "2", "--corrupt", "3", "--corrupt", "4"});
    plug_in(k1.port());
    pty::Session s(options());
    ASSERT_TRUE(open_receive(s));
    s.key(VTERM_KEY_DOWN);
    s.type(" ");
    s.type("\r");
    const std::string told = "internal singles IA-1 to ID-8: checksum wrong: IA-1 (asked 4 times)";
    ASSERT_TRUE(s.wait_for_text(24, told, 15000)) << s.dump();
    EXPECT_EQ(s.row_text(24).find("..."), std::string::npos) << s.dump();
    // After the text, blanks up to the frame alone.
    std::string after = s.row_text(24);
    after.erase(0, after.find(told) + told.size());
    std::erase(after, ' ');
    EXPECT_EQ(after, "\u2551") << s.dump();
    EXPECT_EQ(standin::folder_names(s.directory()), std::vector<std::string>{});
    s.type("x");
    ASSERT_TRUE(s.wait_for_text(11, "Enter name of input file: ")) << s.dump();
    s.type("\r");
    ASSERT_TRUE(s.wait_for_text(24, "No input file selected")) << s.dump();
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    expect_terminal_given_back(s);
}

// The file the dump is saved as is there already (one for each second of
// the next half minute, so that whichever second the receive ends in, its
// name is taken): N keeps it and goes back to the prompt, Y replaces it.
TEST_F(ReceiveOnTerminal, AnExistingFileIsReplacedOnlyAfterTheQuestion) {
    standin::StandIn k1({"--channel", "1", "--internal", internal});
    plug_in(k1.port());
    pty::Session s(options());
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    for (int second = 0; second < 30; ++second) {
        const std::time_t then = now + second;
        std::tm local{};
        ::localtime_r(&then, &local);
        char name[40];
        std::strftime(name, sizeof(name), "k1-%Y-%m-%d-%H%M%S.syx", &local);
        scenario::write_file(s.directory() + "/" + name, Bytes{1, 2, 3});
        taken.push_back(name);
    }
    ASSERT_TRUE(open_receive(s));
    s.type("\r");
    ASSERT_TRUE(s.wait_for_text(24, "File exists. Overwrite? (Y/N)", 15000)) << s.dump();
    s.type("n");
    ASSERT_TRUE(s.wait_for_text(11, "Enter name of input file: ")) << s.dump();
    for (const std::string& name : taken)
        EXPECT_EQ(run_sheets::read_file(s.directory() + "/" + name), "\x01\x02\x03") << name;
    EXPECT_EQ(standin::folder_names(s.directory()).size(), taken.size());
    ASSERT_TRUE(s.settle());

    s.function_key(2);
    ASSERT_TRUE(s.wait_for_text(9, "Receive from the instrument")) << s.dump();
    ASSERT_TRUE(s.settle());
    s.type("\r");
    ASSERT_TRUE(s.wait_for_text(24, "File exists. Overwrite? (Y/N)", 15000)) << s.dump();
    s.type("y");
    ASSERT_TRUE(s.wait_until([&] { return on_screen(s, "SINGLE 01"); })) << s.dump();
    int replaced = 0;
    for (const std::string& name : taken)
        if (run_sheets::read_file(s.directory() + "/" + name).size() == 8091) ++replaced;
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(standin::folder_names(s.directory()).size(), taken.size());
    s.type("c", VTERM_MOD_CTRL);
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    expect_terminal_given_back(s);
}

}  // namespace
