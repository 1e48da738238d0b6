// The built program on a real terminal against print targets that must never
// be written: the dump file and other plain files named as devices in the
// devices file, the program's own terminal named as a device, and the
// program's own descriptors (its wake pipe) named as the print file. Also the
// messages that say so: cut to fit the bar, and told whole on standard error
// once the terminal is given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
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
        EXPECT_EQ(bar_text(s), whole.size() <= 77 ? whole : whole.substr(0, 74) + "...");
        if (whole.size() > 77) told += "vellumtone: " + whole + "\n";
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

}  // namespace
