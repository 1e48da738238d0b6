// The terminal types' strings as the program asks for them: by name, with
// their parameters filled in (by the program itself in their commonest
// form, by the terminfo library in every other), their padding left out
// where asked.
#include "console/terminfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/terminal/pty_harness.h"

namespace {

// Reads the description of `type`, for a line that is no terminal.
void load(const char* type) {
    const int fd = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(fd, 0);
    bool no_database = true;
    ASSERT_TRUE(terminfo_load(type, fd, no_database)) << type;
    EXPECT_FALSE(no_database);
    ::close(fd);
}

TEST(Terminfo, AnUnknownTypeIsNoDescription) {
    const int fd = ::open("/dev/null", O_WRONLY);
    bool no_database = true;
    EXPECT_FALSE(terminfo_load("no-such-terminal-type", fd, no_database));
    EXPECT_FALSE(no_database);
    ::close(fd);
}

// A name far longer than any type's (the library would say that there is no
// database) is no description all the same.
TEST(Terminfo, ANameTooLongForAnyTypeIsNoDescription) {
    const int fd = ::open("/dev/null", O_WRONLY);
    for (std::size_t length : {256u, 5000u}) {
        bool no_database = true;
        EXPECT_FALSE(terminfo_load(std::string(length, 'x').c_str(), fd, no_database));
        EXPECT_FALSE(no_database) << length;
    }
    ::close(fd);
}

TEST(Terminfo, StringsFlagsAndNumbersByName) {
    load("xterm-256color");
    EXPECT_TRUE(terminfo_has("cup"));
    EXPECT_FALSE(terminfo_has("no-such-string"));
    EXPECT_FALSE(terminfo_has("colors")) << "a number is no string";
    EXPECT_EQ(terminfo_string("cup"), "\033[%i%p1%d;%p2%dH");
    EXPECT_EQ(terminfo_string("no-such-string"), "");
    EXPECT_EQ(terminfo_fill("cup", 4, 9), "\033[5;10H");
    EXPECT_EQ(terminfo_fill("no-such-string", 4, 9), "");
    EXPECT_EQ(terminfo_text("kcuu1"), "\033OA");
    EXPECT_TRUE(terminfo_flag("am"));
    EXPECT_FALSE(terminfo_flag("hz"));
    EXPECT_EQ(terminfo_number("colors"), 256);
    EXPECT_LT(terminfo_number("no-such-number"), 0);
}

TEST(Terminfo, PaddingLeftOut) {
    load("vt100");
    // clear=\E[H\E[J$<50>, cup=\E[%i%p1%d;%p2%dH$<5>
    EXPECT_EQ(terminfo_string("clear", Padding::left_out), "\033[H\033[J");
    EXPECT_EQ(terminfo_fill("cup", 0, 0, Padding::left_out), "\033[1;1H");
    EXPECT_EQ(terminfo_fill("cup", 23, 79, Padding::left_out), "\033[24;80H");
}

TEST(Terminfo, PreparedStringsFillInAsTheLibraryDoes) {
    const char* names[] = {"cup", "hpa", "vpa", "cuf",   "cub",
                           "cud", "cuu", "ech", "setaf", "setab"};
    const int numbers[] = {0, 1, 7, 9, 10, 23, 24, 79, 99, 100, 255};
    for (const char* type : {"xterm-256color", "vt100", "linux", "screen", "ansi"}) {
        load(type);
        for (const char* name : names) {
            const TerminfoParameters prepared(name);
            for (int first : numbers) {
                for (int second : {0, 5, 79}) {
                    EXPECT_EQ(prepared.fill(first, second), terminfo_fill(name, first, second))
                        << type << " " << name << " " << first << " " << second;
                }
            }
        }
    }
}

// Descriptions made for a test with tic, in a folder of their own that
// TERMINFO names while the test runs.
class MadeDescriptions : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = pty::make_empty_directory();
        ASSERT_FALSE(folder_.empty());
        std::ofstream(folder_ + "/types.src")
            << "padtest|padding everywhere,\n"
               "\tcup=\\E[%i%p1%d;%p2%dH$<1000>, clear=\\E[H\\E[2J$<2000/>,\n"
               "\tflash=\\E[?5h$<20/>\\E[?5l, bold=\\E[1m$<2.5*>, el=\\E[K$<0.5/>,\n"
               "pb-slow|padding rate 9600,\n"
               "\tpb#9600, use=padtest,\n"
               "pb-xon|padding rate 9600 and flow control,\n"
               "\txon, use=pb-slow,\n";
        const std::string command =
            "tic -o '" + folder_ + "' '" + folder_ + "/types.src' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ::setenv("TERMINFO", folder_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TERMINFO");
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string folder_;
};

std::string pause(int milliseconds) {
    return std::string(1, padding_mark) + static_cast<char>(milliseconds);
}

// Padding is never waited for while a string is prepared: it stands in the
// string as a pause, which is taken when the string is sent, at most
// longest_pause_ms. Padding the type does not mark as needed is sent only on
// a line without flow control at least as fast as the type's padding rate.
TEST_F(MadeDescriptions, PaddingIsAPauseInTheStringWithinItsBound) {
    struct Case {
        const char* type;
        speed_t speed;
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"padtest", B38400, "clear", "\033[H\033[2J" + pause(longest_pause_ms)},
        {"padtest", B38400, "flash", "\033[?5h" + pause(20) + "\033[?5l"},
        {"padtest", B38400, "el", "\033[K" + pause(1)},
        {"padtest", B38400, "bold", "\033[1m"},
        {"pb-slow", B38400, "bold", "\033[1m" + pause(3)},
        {"pb-slow", B9600, "bold", "\033[1m" + pause(3)},
        {"pb-slow", B4800, "bold", "\033[1m"},
        {"pb-xon", B38400, "bold", "\033[1m"},
        {"pb-xon", B38400, "flash", "\033[?5h" + pause(20) + "\033[?5l"},
    };
    for (const Case& c : cases) {
        load(c.type);
        terminfo_pad_for_line(c.speed);
        EXPECT_EQ(terminfo_string(c.name), c.bytes) << c.type << " " << c.name;
        EXPECT_EQ(terminfo_string(c.name, Padding::left_out), without_pauses(c.bytes));
    }
    load("padtest");
    EXPECT_EQ(terminfo_fill("cup", 4, 9), "\033[5;10H");
    EXPECT_EQ(TerminfoParameters("cup").fill(4, 9), "\033[5;10H");
    load("pb-slow");
    terminfo_pad_for_line(B38400);
    EXPECT_EQ(terminfo_fill("cup", 4, 9), "\033[5;10H" + pause(longest_pause_ms));
    EXPECT_EQ(TerminfoParameters("cup").fill(4, 9), "\033[5;10H" + pause(longest_pause_ms));
}

TEST(Terminfo, KeyStringsOfTheType) {
    load("xterm-256color");
    bool up = false;
    for (const TerminfoKey& key : terminfo_keys()) {
        EXPECT_EQ(key.name[0], 'k') << key.name;
        EXPECT_FALSE(key.bytes.data() == nullptr) << key.name;
        if (key.name == "kcuu1") {
            EXPECT_EQ(key.bytes, "\033OA");
            up = true;
        }
    }
    EXPECT_TRUE(up);
}

}  // namespace
