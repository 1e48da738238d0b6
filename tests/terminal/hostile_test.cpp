// The built program against what can go wrong around it: signals of every
// kind, a file size limit, its own terminal named as the print file, a
// device or the dump file, the dump file and plain files named as devices,
// its own descriptors named as the print file, dump and print files that
// stop moving, and messages too long for the bar. Each time the user's
// terminal must come back whole: the normal screen, the cursor, the modes,
// the keypad, no mouse reporting and no title set by a patch name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/dumps.h"
#include "tests/terminal/pty_harness.h"

namespace {

const std::string earlier_screen = "$ ls\r\nnotes.txt  patches\r\n$ vellumtone\r\n";

pty::Options with_earlier_screen() {
    pty::Options options;
    options.earlier_screen = earlier_screen;
    return options;
}

// The same, with the bar of a long read up at once, for a test that waits
// for the bar, and a short wait after a lone Esc, as each key goes in a
// write of its own.
pty::Options with_earlier_screen_and_quick_read_bar() {
    pty::Options options = with_earlier_screen();
    options.environment.push_back(pty::short_read_notice);
    options.environment.push_back(pty::short_escape_delay);
    return options;
}

void write_dump(const pty::Session& s, const std::string& name, const dumps::Bytes& bytes) {
    const std::string path = s.directory() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

bool screen_shows(const pty::Session& s, const std::string& text) {
    return s.dump().find(text) != std::string::npos;
}

::testing::AssertionResult wait_for_screen(pty::Session& s, const std::string& text,
                                           int timeout_ms = 10000) {
    if (!s.wait_until([&] { return screen_shows(s, text); }, timeout_ms))
        return ::testing::AssertionFailure() << "never shown: " << text << "\n" << s.dump();
    if (!s.settle()) return ::testing::AssertionFailure() << "not settled\n" << s.dump();
    return ::testing::AssertionSuccess();
}

// Past the banner to the file prompt, then the dump file named.
::testing::AssertionResult open_dump(pty::Session& s, const std::string& name) {
    if (!s.start()) return ::testing::AssertionFailure() << "cannot start";
    if (auto shown = wait_for_screen(s, "Press any key"); !shown) return shown;
    s.type("x");
    if (auto shown = wait_for_screen(s, "Enter name of input file:"); !shown) return shown;
    s.type(name + "\r");
    return ::testing::AssertionSuccess();
}

// From the bank grid with every name marked (or a one-patch record's dialog
// when `grid` is false): Print, the device File, one sheet to a page, the
// file named.
::testing::AssertionResult print_to_file(pty::Session& s, const std::string& file,
                                         bool grid = true) {
    if (grid) s.function_key(10), s.type("\r");
    if (auto shown = wait_for_screen(s, "Per page : 1"); !shown) return shown;
    s.type(" \r     \r\r");
    if (auto shown = wait_for_screen(s, "File name:"); !shown) return shown;
    s.type(file + "\r");
    return ::testing::AssertionSuccess();
}

// The user's terminal after the end: the shell's screen and cursor, the modes
// of before, the keypad in its normal mode, no mouse reporting, no title.
void expect_terminal_given_back(pty::Session& s) {
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.row_text(1).substr(0, 4), "$ ls") << s.dump();
    EXPECT_EQ(s.row_text(3).substr(0, 13), "$ vellumtone ");
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()))
        << "now " << pty::describe_modes(s.modes()) << ", before "
        << pty::describe_modes(s.modes_before_start());
    EXPECT_FALSE(s.keypad_application_mode());
    EXPECT_FALSE(s.mouse_reporting());
    EXPECT_EQ(s.title(), "");
}

dumps::Bytes numbered_bank() {
    return dumps::single_bank(dumps::numbered_singles());
}

// Every signal whose default ends the process, sent at the bank grid. Those
// that ask for an orderly end exit with 128 + the number; the others end the
// process as their default does, which the shell shows as 128 + the number
// too; the terminal is given back either way.
struct Sent {
    std::string name;
    int number;
    bool orderly;  // exits with 128 + number rather than dying of the signal
};

void PrintTo(const Sent& sent, std::ostream* out) {
    *out << sent.name;
}

std::vector<Sent> ending_signals() {
    std::vector<Sent> sent = {
        {"Sigterm", SIGTERM, true},  {"Sighup", SIGHUP, true},    {"Sigint", SIGINT, true},
        {"Sigquit", SIGQUIT, false}, {"Sigsegv", SIGSEGV, false}, {"Sigabrt", SIGABRT, false},
        {"Sigbus", SIGBUS, false},   {"Sigfpe", SIGFPE, false},   {"Sigill", SIGILL, false},
        {"Sigxcpu", SIGXCPU, false}, {"Sigtrap", SIGTRAP, false}, {"Sigsys", SIGSYS, false},
        {"Sigusr1", SIGUSR1, false}, {"Sigusr2", SIGUSR2, false}, {"Sigvtalrm", SIGVTALRM, false},
        {"Sigprof", SIGPROF, false}, {"Sigpwr", SIGPWR, false},   {"Sigstkflt", SIGSTKFLT, false},
        {"Sigio", SIGIO, false},     {"Sigalrm", SIGALRM, false},
    };
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n)
        sent.push_back({"Sigrtmin_plus_" + std::to_string(n - SIGRTMIN), n, false});
    return sent;
}

class SignalAtTheGrid : public ::testing::TestWithParam<Sent> {};

TEST_P(SignalAtTheGrid, GivesTheTerminalBackAndEndsWithItsStatus) {
    const Sent& sent = GetParam();
    pty::Session s(with_earlier_screen());
    write_dump(s, "bank.syx", numbered_bank());
    ASSERT_TRUE(open_dump(s, "bank.syx"));
    ASSERT_TRUE(wait_for_screen(s, "SINGLE 32"));
    s.signal(sent.number);
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    if (sent.orderly) {
        EXPECT_EQ(s.exit_signal(), 0);
        EXPECT_EQ(s.exit_status(), 128 + sent.number);
    } else {
        EXPECT_EQ(s.exit_signal(), sent.number);
    }
    expect_terminal_given_back(s);
    EXPECT_EQ(s.error_output(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, SignalAtTheGrid, ::testing::ValuesIn(ending_signals()),
                         [](const ::testing::TestParamInfo<Sent>& info) {
                             return info.param.name;
                         });

// A print file that outgrows the file size limit (ulimit -f): the write
// fails and the run says so, as for a full disk; the program goes on.
TEST(FileSizeLimit, APrintFilePastTheLimitIsAFailedWriteThatIsReported) {
    pty::Options options = with_earlier_screen();
    options.file_size_limit = 2048;
    pty::Session s(options);
    write_dump(s, "bank.syx", numbered_bank());
    ASSERT_TRUE(open_dump(s, "bank.syx"));
    ASSERT_TRUE(wait_for_screen(s, "SINGLE 32"));
    ASSERT_TRUE(print_to_file(s, "sheets.txt"));
    ASSERT_TRUE(wait_for_screen(s, "Output could not be written completely"));
    EXPECT_TRUE(s.running());
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_signal(), 0);
    EXPECT_EQ(s.exit_status(), 0);
    expect_terminal_given_back(s);
    struct stat st {};
    ASSERT_EQ(::stat((s.directory() + "/sheets.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 2048);
}

// The program's own terminal named as the print file, by any of its names:
// refused, and the sheets shown on the screen, where the control bytes of
// the names are glyphs. Names that would turn on mouse reporting and set the
// window title never reach the terminal.
struct TerminalName {
    const char* name;
    const char* path;  // "" for the terminal's own /dev/pts path
};

void PrintTo(const TerminalName& name, std::ostream* out) {
    *out << name.name;
}

// Every name of the program's own terminal, and each case's name.
const auto terminal_names =
    ::testing::Values(TerminalName{"DevTty", "/dev/tty"}, TerminalName{"DevStdout", "/dev/stdout"},
                      TerminalName{"ProcSelfFd1", "/proc/self/fd/1"}, TerminalName{"PtsPath", ""});

std::string terminal_case_name(const ::testing::TestParamInfo<TerminalName>& info) {
    return info.param.name;
}

class OwnTerminalAsPrintFile : public ::testing::TestWithParam<TerminalName> {};

TEST_P(OwnTerminalAsPrintFile, IsRefusedAndTheNameAskedForAgain) {
    pty::Session s(with_earlier_screen());
    write_dump(s, "names.syx",
               dumps::join({dumps::one_single(dumps::single_named("\x1b[?1000h\x07")),
                            dumps::one_single(dumps::single_named("\x1b]2;PWN\x07"))}));
    ASSERT_TRUE(open_dump(s, "names.syx"));
    const std::string path = GetParam().path[0] != '\0' ? GetParam().path : s.terminal_path();
    // On the screen ESC is its glyph; BEL rings, as the console writes it.
    for (const char* name : {"\u2190[?1000h ", "\u2190]2;PWN "}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(print_to_file(s, path, false));
        ASSERT_TRUE(wait_for_screen(s, "Print file is the terminal"));
        s.type("x");
        ASSERT_TRUE(wait_for_screen(s, "File name: " + path)) << "the name not asked for again";
        s.type("\x1b\r");  // cleared, and empty: the sheets on the screen
        ASSERT_TRUE(wait_for_screen(s, "Sources")) << "no sheet on the screen";
        EXPECT_TRUE(screen_shows(s, name)) << s.dump();
        EXPECT_FALSE(s.mouse_reporting());
        s.type("x");
    }
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    expect_terminal_given_back(s);
    EXPECT_EQ(s.error_output(), "");
}

INSTANTIATE_TEST_SUITE_P(Names, OwnTerminalAsPrintFile, terminal_names, terminal_case_name);

// A terminal is no dump file: its bytes are the user's keys.
TEST(OwnTerminalAsDumpFile, IsRefusedAsAFileThatDoesNotOpen) {
    pty::Options options = with_earlier_screen();
    // Each key goes in a write of its own: an Esc is never the start of more.
    options.environment.push_back(pty::short_escape_delay);
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(wait_for_screen(s, "Press any key"));
    s.type("x");
    for (std::string name :
         {std::string("/dev/tty"), std::string("/dev/stdin"), s.terminal_path()}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(wait_for_screen(s, "Enter name of input file:"));
        s.type(name + "\r");
        ASSERT_TRUE(wait_for_screen(s, "Could not open input file."));
        // The keys still reach the program, not a read of the terminal: the
        // message goes, and Esc clears the name that came back.
        s.type("x");
        ASSERT_TRUE(wait_for_screen(s, "Enter name of input file:"));
        s.type("\x1b");
        ASSERT_TRUE(s.settle());
    }
    s.type("\r");
    ASSERT_TRUE(wait_for_screen(s, "No input file selected"));
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    expect_terminal_given_back(s);
}

// A dump file or a print file that stops moving: a named pipe held open at
// both ends by the test, so that it neither gives nor takes bytes. After a
// while (a second, shortened here) a bar says what the program waits for;
// Esc gives the file up, and Ctrl-C ends the program, as everywhere.
struct Stall {
    const char* name;
    bool print;        // the print file stalls, not the dump file
    const char* keys;  // typed once the bar is shown
};

void PrintTo(const Stall& stall, std::ostream* out) {
    *out << stall.name;
}

class StalledFile : public ::testing::TestWithParam<Stall> {};

TEST_P(StalledFile, LeavesTheKeyboardWorking) {
    const Stall& stall = GetParam();
    pty::Options options = with_earlier_screen();
    // Each key goes in a write of its own: an Esc is never the start of more.
    options.environment = {pty::short_waiting_notice, pty::short_escape_delay};
    pty::Session s(options);
    write_dump(s, "bank.syx", numbered_bank());
    const std::string pipe = s.directory() + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int held = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    // The print pipe takes one page; the program's writes then wait.
    ASSERT_GE(::fcntl(held, F_SETPIPE_SZ, 4096), 0);

    if (stall.print) {
        ASSERT_TRUE(open_dump(s, "bank.syx"));
        ASSERT_TRUE(wait_for_screen(s, "SINGLE 32"));
        ASSERT_TRUE(print_to_file(s, "pipe"));
        ASSERT_TRUE(wait_for_screen(s, "Waiting for the print file pipe; Esc cancels"));
    } else {
        ASSERT_TRUE(open_dump(s, "pipe"));
        ASSERT_TRUE(wait_for_screen(s, "Waiting for the input file pipe; Esc cancels"));
    }
    // Waiting uses no processor time: the program sleeps in a poll.
    const double cpu_before = s.cpu_seconds_so_far();
    s.type(stall.keys);
    if (std::string(stall.keys) == "\x1b") {
        ASSERT_TRUE(wait_for_screen(
            s, stall.print ? "Output could not be written completely" : "Reading stopped"));
        EXPECT_FALSE(screen_shows(s, "File doesn't match MIDIEX format."));
        EXPECT_FALSE(screen_shows(s, "Waiting for"));
        s.type("x");
        if (!stall.print) {
            // A file without a record gives the prompt again; no name ends.
            ASSERT_TRUE(wait_for_screen(s, "Enter name of input file:"));
            s.type("\r");
            ASSERT_TRUE(wait_for_screen(s, "No input file selected"));
            s.type("x");
        }
    }
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    ::close(held);
    EXPECT_EQ(s.exit_signal(), 0);
    // Ctrl-C ends the program as the interrupt it stands for would.
    EXPECT_EQ(s.exit_status(), std::string(stall.keys) == "\x03" ? 128 + SIGINT : 0);
    EXPECT_LT(s.cpu_seconds() - cpu_before, 0.5);
    expect_terminal_given_back(s);
    EXPECT_EQ(s.error_output(), "");
}

// The bar of a wait has the message bar's width: a long name is cut there,
// "Esc cancels" still shown, where the whole text would leave it empty.
TEST(StalledFile, WithALongNameShowsItsStartAndHowToCancel) {
    pty::Options options = with_earlier_screen();
    options.environment = {pty::short_waiting_notice};
    pty::Session s(options);
    const std::string name = std::string(45, 'p');
    const std::string pipe = s.directory() + "/" + name;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int held = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(open_dump(s, name));
    const std::string shown =
        "Waiting for the input file " + name.substr(0, 34) + "...; Esc cancels";
    ASSERT_EQ(shown.size(), 77u);
    ASSERT_TRUE(wait_for_screen(s, shown));
    EXPECT_EQ(s.text_at(2, 24, 78), shown + " ");
    s.type("\x03");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    ::close(held);
    EXPECT_EQ(s.exit_status(), 128 + SIGINT);
    expect_terminal_given_back(s);
}

// A dump file that never ends and never makes the program wait (a device
// such as /dev/zero): the read goes on, yet Esc still gives the file up, and
// Ctrl-C ends the program.
class EndlessFile : public ::testing::TestWithParam<const char*> {};

TEST_P(EndlessFile, LeavesTheKeyboardWorking) {
    const std::string keys = GetParam();
    pty::Session s(with_earlier_screen_and_quick_read_bar());
    ASSERT_TRUE(open_dump(s, "/dev/zero"));
    // Well into the read: the program is busy, not waiting, and has read
    // far more than any dump file holds.
    ASSERT_TRUE(s.wait_until([&] { return s.bytes_read() > (4 << 20); }, 10000));
    // Meanwhile a bar says how far it has read; a device has no size to
    // read it against.
    ASSERT_TRUE(s.wait_until([&] { return screen_shows(s, "Reading /dev/zero: "); }, 10000))
        << s.dump();
    EXPECT_TRUE(screen_shows(s, " MiB; Esc stops")) << s.dump();
    EXPECT_FALSE(screen_shows(s, " of ")) << s.dump();
    s.type(keys);
    if (keys == "\x1b") {
        ASSERT_TRUE(wait_for_screen(s, "Reading stopped"));
        EXPECT_FALSE(screen_shows(s, "File doesn't match MIDIEX format."));
        s.type("x");
        ASSERT_TRUE(wait_for_screen(s, "Enter name of input file:"));
        s.type("\r");
        ASSERT_TRUE(wait_for_screen(s, "No input file selected"));
        s.type("x");
    }
    const bool ended = s.wait_exit(5000);
    if (!ended) s.signal(SIGKILL);
    ASSERT_TRUE(ended) << s.dump();
    EXPECT_EQ(s.exit_signal(), 0);
    EXPECT_EQ(s.exit_status(), keys == "\x03" ? 128 + SIGINT : 0);
    expect_terminal_given_back(s);
    EXPECT_EQ(s.error_output(), "");
}

// A huge regular file (4 GiB with nothing in it but zeros): the bar tells
// how far the read has come of the file's size, Esc stops it at once and
// says so, and the prompt comes back for another file.
TEST(HugeFile, TellsItsProgressAndStopsAtEsc) {
    pty::Session s(with_earlier_screen_and_quick_read_bar());
    const std::string path = s.directory() + "/z.syx";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);
    ::close(fd);
    ASSERT_TRUE(open_dump(s, "z.syx"));
    ASSERT_TRUE(s.wait_until([&] { return screen_shows(s, " of 4,096 MiB; Esc stops"); }, 10000))
        << s.dump();
    EXPECT_TRUE(screen_shows(s, "Reading z.syx: ")) << s.dump();
    s.type("\x1b");
    ASSERT_TRUE(wait_for_screen(s, "Reading stopped"));
    EXPECT_FALSE(screen_shows(s, "Esc stops"));
    EXPECT_FALSE(screen_shows(s, "File doesn't match MIDIEX format."));
    // Stopped: far from the end of the file.
    EXPECT_LT(s.bytes_read(), 2LL << 30);
    s.type("x");
    ASSERT_TRUE(wait_for_screen(s, "Enter name of input file:"));
    s.type("\r");
    ASSERT_TRUE(wait_for_screen(s, "No input file selected"));
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    expect_terminal_given_back(s);
}

// A regular file is read from the disk once: the count of its records for
// the top row ("of 1") and the walk share the bytes held in memory. The
// file is 16 MiB of other bytes before its bank.
TEST(LargeFile, IsReadOnceForItsCountAndItsRecords) {
    pty::Session s(with_earlier_screen());
    dumps::Bytes file(16 << 20, 0x11);
    const dumps::Bytes bank = numbered_bank();
    file.insert(file.end(), bank.begin(), bank.end());
    write_dump(s, "big.syx", file);
    ASSERT_TRUE(open_dump(s, "big.syx"));
    ASSERT_TRUE(wait_for_screen(s, "big.syx  record 1 of 1", 20000));
    EXPECT_LT(s.bytes_read(), static_cast<long long>(file.size()) * 3 / 2);
}

// A file larger than what is held in memory is walked as it is read, with
// no count of its records: the top row says "record 1" without "of".
TEST(LargeFile, BeyondWhatIsHeldShowsTheRecordWithoutACount) {
    pty::Session s(with_earlier_screen());
    const std::string path = s.directory() + "/huge.syx";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const dumps::Bytes bank = numbered_bank();
    const off_t at = 65LL << 20;  // zeros before it, as a hole
    ASSERT_EQ(::pwrite(fd, bank.data(), bank.size(), at), static_cast<ssize_t>(bank.size()));
    ::close(fd);
    ASSERT_TRUE(open_dump(s, "huge.syx"));
    ASSERT_TRUE(wait_for_screen(s, "huge.syx  record 1 ", 20000));
    EXPECT_FALSE(screen_shows(s, "record 1 of")) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(EscAndCtrlC, EndlessFile, ::testing::Values("\x1b", "\x03"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == 27 ? "Esc" : "CtrlC");
                         });

INSTANTIATE_TEST_SUITE_P(
    EscAndCtrlC, StalledFile,
    ::testing::Values(Stall{"DumpEsc", false, "\x1b"}, Stall{"DumpCtrlC", false, "\x03"},
                      Stall{"PrintEsc", true, "\x1b"}, Stall{"PrintCtrlC", true, "\x03"}),
    [](const ::testing::TestParamInfo<Stall>& info) { return std::string(info.param.name); });

// The user's devices file, under the HOME the harness gives the program.
void write_devices(const pty::Session& s, const std::string& text) {
    const std::string folder = s.directory() + "/.config/vellumtone";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/devices") << text;
}

std::size_t file_size(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// In the dialog: Print, the device `spaces` presses after LPT1, one sheet to
// a page.
void print_to_device(pty::Session& s, int spaces) {
    s.type(" \r" + std::string(static_cast<std::size_t>(spaces), ' ') + "\r\r");
}

// A message as the bar shows it: whole up to 77 characters, else its first
// 74 and "...".
std::string fitted(const std::string& whole) {
    return whole.size() <= 77 ? whole : whole.substr(0, 74) + "...";
}

// What standard error holds at the end for messages shown: the whole text of
// each that the bar cut.
std::string told_at_end(const std::string& whole) {
    return whole.size() <= 77 ? "" : "vellumtone: " + whole + "\n";
}

// The bar's text row, without the blanks that centre it.
std::string bar_text(const pty::Session& s) {
    std::string row = s.text_at(2, 24, 78);
    const std::size_t first = row.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// A devices file's path naming the dump file (a symbolic link to it, its own
// path, a hard link) or another plain file: refused, the file as it was, the
// sheet shown on the screen instead; the whole message on standard error at
// the end where the bar had to cut it, and nothing there before the end.
TEST(DevicePaths, NamingTheDumpFileOrAPlainFileAreRefusedAndLeftAsTheyWere) {
    pty::Options options;
    options.arguments = {"brass.syx", "brass.syx", "brass.syx", "brass.syx"};
    pty::Session s(options);
    write_dump(s, "brass.syx", dumps::one_single(dumps::single_named("BRASS     ")));
    const std::string dump = s.directory() + "/brass.syx";
    const std::size_t dump_size = file_size(dump);
    ASSERT_GT(dump_size, 0u);
    ASSERT_EQ(::symlink(dump.c_str(), (s.directory() + "/alias.syx").c_str()), 0);
    ASSERT_EQ(::link(dump.c_str(), (s.directory() + "/hard.syx").c_str()), 0);
    const std::string notes = s.directory() + "/notes.txt";
    std::ofstream(notes) << "notes\n";
    struct Port {
        const char* name;
        int spaces;
        std::string path;
        const char* why;
    };
    const std::vector<Port> ports = {
        {"LPT1", 0, s.directory() + "/alias.syx", "it is the input file"},
        {"LPT2", 1, dump, "it is the input file"},
        {"LPT3", 2, s.directory() + "/hard.syx", "it is the input file"},
        {"COM1", 3, notes, "it is a file, not a device"},
    };
    std::string devices;
    for (const Port& port : ports) devices += std::string(port.name) + " = " + port.path + "\n";
    write_devices(s, devices);

    ASSERT_TRUE(s.start());
    std::string told;
    for (const Port& port : ports) {
        SCOPED_TRACE(port.name);
        ASSERT_TRUE(wait_for_screen(s, "Output:"));
        const std::string whole = std::string("Could not access the printer ") + port.name + " (" +
                                  port.path + "): " + port.why;
        print_to_device(s, port.spaces);
        ASSERT_TRUE(wait_for_screen(s, "Could not access the printer " + std::string(port.name)));
        EXPECT_EQ(bar_text(s), fitted(whole));
        told += told_at_end(whole);
        EXPECT_EQ(s.error_output(), "") << "told before the end";
        s.type("x");
        ASSERT_TRUE(wait_for_screen(s, "BRASS")) << "the sheet is not on the screen";
        EXPECT_EQ(file_size(dump), dump_size);
        EXPECT_EQ(file_size(notes), 6u);
        s.type("x");  // the pause: on to the next file named
    }
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_EQ(s.error_output(), told);
}

// The program's own terminal named as a device, by any of its names (its
// /dev/pts name through a link made once the terminal is open): the raw
// sheet never reaches the screen (a name that turns on mouse reporting stays
// a glyph), the line keeps its output processing, and the sheet is shown on
// the screen instead.
class OwnTerminalAsDevice : public ::testing::TestWithParam<TerminalName> {};

TEST_P(OwnTerminalAsDevice, IsRefusedAndTheSheetShownOnTheScreen) {
    pty::Options options;
    options.arguments = {"names.syx"};
    pty::Session s(options);
    write_dump(s, "names.syx", dumps::one_single(dumps::single_named("\x1b[?1000h\x07")));
    const bool own_name = GetParam().path[0] == '\0';
    const std::string path = own_name ? s.directory() + "/terminal" : GetParam().path;
    write_devices(s, "LPT2 = " + path + "\n");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(wait_for_screen(s, "Output:"));
    if (own_name) {
        ASSERT_EQ(::symlink(s.terminal_path().c_str(), path.c_str()), 0);
    }
    print_to_device(s, 1);
    ASSERT_TRUE(wait_for_screen(s, "Could not access the printer"));
    const std::string whole =
        "Could not access the printer LPT2 (" + path + "): it is the terminal";
    EXPECT_EQ(bar_text(s), fitted(whole));
    EXPECT_TRUE(s.modes().c_oflag & OPOST) << "the terminal's output processing was turned off";
    s.type("x");
    ASSERT_TRUE(wait_for_screen(s, "Sources")) << "no sheet on the screen";
    EXPECT_TRUE(screen_shows(s, "\u2190[?1000h ")) << s.dump();
    EXPECT_FALSE(s.mouse_reporting());
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_TRUE(pty::same_modes(s.modes(), s.modes_before_start()));
    EXPECT_EQ(s.error_output(), told_at_end(whole));
}

INSTANTIATE_TEST_SUITE_P(Names, OwnTerminalAsDevice, terminal_names, terminal_case_name);

// The descriptors above 2 of the running program that are pipes: its own
// (the harness hands it none but its standard streams).
std::vector<int> own_pipes(pid_t pid) {
    std::vector<int> pipes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const int fd = std::stoi(entry.path().filename().string());
        std::error_code failed;
        const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
        if (fd > 2 && !failed && target.rfind("pipe:", 0) == 0) pipes.push_back(fd);
    }
    return pipes;
}

// The program's own pipe (its signal wake pipe) named as the print file,
// as /dev/fd/N or /proc/self/fd/N: refused and the name asked for again,
// never a run that reports success while its output is gone; the keys and
// the end by Ctrl-C still work as before.
TEST(OwnDescriptorAsPrintFile, IsRefusedAndTheNameAskedForAgain) {
    pty::Options options;
    options.arguments = {"brass.syx"};
    // Each key goes in a write of its own: an Esc is never the start of more.
    options.environment.push_back(pty::short_escape_delay);
    pty::Session s(options);
    write_dump(s, "brass.syx", dumps::one_single(dumps::single_named("BRASS     ")));
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(wait_for_screen(s, "Output:"));
    const std::vector<int> pipes = own_pipes(s.pid());
    ASSERT_FALSE(pipes.empty()) << "the program holds no pipe of its own";
    s.type(" \r     \r\r");
    for (int fd : pipes) {
        for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
            const std::string name = prefix + std::to_string(fd);
            SCOPED_TRACE(name);
            ASSERT_TRUE(wait_for_screen(s, "File name:"));
            s.type(name + "\r");
            ASSERT_TRUE(wait_for_screen(s, "Print file is in use by the program itself"));
            s.type("x");
            ASSERT_TRUE(wait_for_screen(s, "File name: " + name)) << "not asked for again";
            s.type("\x1b");  // cleared
            ASSERT_TRUE(s.settle());
        }
    }
    s.type("\r");  // empty: the sheet on the screen
    ASSERT_TRUE(wait_for_screen(s, "BRASS"));
    s.type("\x03");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 130);
    EXPECT_FALSE(s.alternate_screen());
}

// A message too long for the bar shows its start and "..."; its whole text,
// once however often it was shown, reaches standard error only after the
// end. A folder given as the dump file is named with why.
TEST(LongMessages, ShowTheirStartAndAreToldWholeAfterTheEnd) {
    const std::string name = std::string(60, 'n') + ".syx";
    pty::Options options;
    options.arguments = {name};
    // Each key goes in a write of its own: an Esc is never the start of more.
    options.environment.push_back(pty::short_escape_delay);
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    // After the message's key: the prompt, cleared, and a name typed.
    auto type_at_prompt = [&s](const std::string& typed) {
        s.type("x");
        if (auto shown = wait_for_screen(s, "Enter name of input file:"); !shown) return shown;
        s.type("\x1b");
        if (!s.settle()) return ::testing::AssertionFailure() << "not settled";
        s.type(typed + "\r");
        return wait_for_screen(
            s, typed.empty() ? "No input file selected" : "Could not open input file.");
    };
    const std::string whole = "Could not open input file. " + name + ": No such file or directory";
    ASSERT_GT(whole.size(), 77u);
    ASSERT_TRUE(wait_for_screen(s, "Could not open input file."));
    for (int shown = 0; shown < 3; ++shown) {
        EXPECT_EQ(s.text_at(2, 24, 78), whole.substr(0, 74) + "... ");
        EXPECT_EQ(s.error_output(), "");
        ASSERT_TRUE(type_at_prompt(name));  // the same name again
    }
    ASSERT_TRUE(type_at_prompt("."));
    EXPECT_EQ(bar_text(s), "Could not open input file. .: Is a directory");
    ASSERT_TRUE(type_at_prompt(""));
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_EQ(s.error_output(), "vellumtone: " + whole + "\n");
}

// A dump file's name in a message is shown as the screen shows names: its
// control characters as "?", so that a name given on the command line can
// neither set the window's title nor clear the screen.
TEST(LongMessages, NameTheFileWithItsControlCharactersShownSafely) {
    pty::Options options = with_earlier_screen();
    options.arguments = {"\x1b]2;PWN\x07\x1b[2J.syx"};
    options.environment.push_back(pty::short_escape_delay);
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(wait_for_screen(s, "Could not open input file."));
    EXPECT_EQ(bar_text(s),
              "Could not open input file. ?]2;PWN??[2J.syx: No such file or directory");
    EXPECT_EQ(s.title(), "");
    s.type("x");
    ASSERT_TRUE(wait_for_screen(s, "Enter name of input file:"));
    s.type("\x1b");
    ASSERT_TRUE(s.settle());
    s.type("\r");
    ASSERT_TRUE(wait_for_screen(s, "No input file selected"));
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    expect_terminal_given_back(s);
    EXPECT_EQ(s.error_output(), "");
}

}  // namespace
