// The built program on a real terminal against print targets that must never
// be written: the dump file and other plain files named as devices in the
// devices file, the program's own terminal named as a device, and the
// program's own descriptors (its wake pipe) named as the print file. Also the
// messages that say so: cut to fit the bar, and told whole on standard error
// once the terminal is given back.
#include <fcntl.h>
#include <gtest/gtest.h>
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

void write_dump(const pty::Session& s, const std::string& name, const dumps::Bytes& bytes) {
    std::ofstream out(s.directory() + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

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

bool screen_shows(const pty::Session& s, const std::string& text) {
    return s.dump().find(text) != std::string::npos;
}

::testing::AssertionResult wait_for_screen(pty::Session& s, const std::string& text) {
    if (!s.wait_until([&] { return screen_shows(s, text); }))
        return ::testing::AssertionFailure() << "never shown: " << text << "\n" << s.dump();
    if (!s.settle()) return ::testing::AssertionFailure() << "not settled\n" << s.dump();
    return ::testing::AssertionSuccess();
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

// The program's own terminal named as a device, by any of its names: the
// raw sheet never reaches the screen (a name that turns on mouse reporting
// stays a glyph), the line keeps its output processing, and the sheet is
// shown on the screen instead.
struct TerminalName {
    const char* name;
    const char* path;  // "": a link to the terminal's own /dev/pts path
};

void PrintTo(const TerminalName& name, std::ostream* out) {
    *out << name.name;
}

class OwnTerminalAsDevice : public ::testing::TestWithParam<TerminalName> {};

TEST_P(OwnTerminalAsDevice, IsRefusedAndTheSheetShownOnTheScreen) {
    pty::Options options;
    options.arguments = {"names.syx"};
    pty::Session s(options);
    write_dump(s, "names.syx", dumps::one_single(dumps::single_named("\x1b[?1000h\x07")));
    // The terminal's own /dev/pts name is known once it is open: a link made
    // then, which the program follows when it opens the port.
    const bool own_name = GetParam().path[0] == '\0';
    const std::string path = own_name ? s.directory() + "/terminal" : GetParam().path;
    write_devices(s, "LPT2 = " + path + "\n");
    ASSERT_TRUE(s.start());
    ASSERT_TRUE(wait_for_screen(s, "Output:"));
    if (own_name) ASSERT_EQ(::symlink(s.terminal_path().c_str(), path.c_str()), 0);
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

INSTANTIATE_TEST_SUITE_P(Names, OwnTerminalAsDevice,
                         ::testing::Values(TerminalName{"DevTty", "/dev/tty"},
                                           TerminalName{"DevStdout", "/dev/stdout"},
                                           TerminalName{"ProcSelfFd1", "/proc/self/fd/1"},
                                           TerminalName{"LinkToPtsPath", ""}),
                         [](const ::testing::TestParamInfo<TerminalName>& info) {
                             return std::string(info.param.name);
                         });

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
    pty::Session s(options);
    ASSERT_TRUE(s.start());
    const std::string whole = "Could not open input file. " + name + ": No such file or directory";
    ASSERT_GT(whole.size(), 77u);
    for (int shown = 0; shown < 2; ++shown) {
        ASSERT_TRUE(wait_for_screen(s, "Could not open input file."));
        EXPECT_EQ(s.text_at(2, 24, 78), whole.substr(0, 74) + "... ");
        EXPECT_EQ(s.error_output(), "");
        s.type("x");
        ASSERT_TRUE(wait_for_screen(s, "Enter name of input file:"));
        s.type("\x1b");  // cleared, then the same name again
        ASSERT_TRUE(s.settle());
        s.type(name + "\r");
    }
    ASSERT_TRUE(wait_for_screen(s, "Could not open input file."));
    s.type("x");
    ASSERT_TRUE(wait_for_screen(s, "Enter name of input file:"));
    s.type("\x1b");
    ASSERT_TRUE(s.settle());
    s.type(".\r");
    ASSERT_TRUE(wait_for_screen(s, "Could not open input file."));
    EXPECT_EQ(bar_text(s), "Could not open input file. .: Is a directory");
    s.type("x");
    ASSERT_TRUE(wait_for_screen(s, "Enter name of input file:"));
    s.type("\x1b");
    ASSERT_TRUE(s.settle());
    s.type("\r");
    ASSERT_TRUE(wait_for_screen(s, "No input file selected"));
    s.type("x");
    ASSERT_TRUE(s.wait_exit(5000)) << s.dump();
    EXPECT_EQ(s.exit_status(), 0);
    EXPECT_FALSE(s.alternate_screen());
    EXPECT_EQ(s.error_output(), "vellumtone: " + whole + "\n");
}

}  // namespace
