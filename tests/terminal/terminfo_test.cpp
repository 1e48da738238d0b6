// The terminal types' strings as the program asks for them: by name, with
// their parameters filled in (by the program itself in their commonest
// form, by the terminfo library in every other), their padding left out
// where asked.
#include "console/terminfo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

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
