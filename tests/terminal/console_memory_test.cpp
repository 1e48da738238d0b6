// Which terminals have a Linux console's screen memory to keep.
#include "console/console_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ConsoleMemory, PathOfEachConsole) {
    struct Case {
        const char* tty;
        const char* path;
    };
    const Case cases[] = {
        {"/dev/tty1", "/dev/vcsa1"},
        {"/dev/tty12", "/dev/vcsa12"},
        // Not a virtual console: a pseudo-terminal, a serial line, the
        // controlling terminal's alias, a name cut short.
        {"/dev/pts/3", ""},
        {"/dev/ttyS0", ""},
        {"/dev/tty", ""},
        {"/dev/tty1a", ""},
        {"tty1", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(console_memory_path(c.tty), c.path) << (c.tty != nullptr ? c.tty : "null");
}

TEST(ConsoleMemory, NothingIsKeptOfAPseudoTerminal) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int peer = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(peer, 0);
    ConsoleMemory memory = console_memory_save(peer);
    ::close(peer);
    ::close(master);
    EXPECT_EQ(memory.fd, -1);
    EXPECT_TRUE(memory.bytes.empty());
    console_memory_restore(memory);
    EXPECT_EQ(memory.fd, -1);
}

}  // namespace
