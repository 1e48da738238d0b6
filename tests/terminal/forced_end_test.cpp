// The forced end: a signal to end comes while the program is held up writing
// to a serial port that takes no more (here a pseudo-terminal nobody reads,
// its buffers full). The orderly end cannot begin, so after its deadline the
// handler ends the process itself, and it must put the port's settings back
// on the way out, at once and without waiting for the stuck output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/signals.h"
#include "platform/stream.h"

namespace {

// Waits up to `timeout_ms` for the child to end; its wait status, or -1.
int wait_status(pid_t child, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return status;
        if (std::chrono::steady_clock::now() > deadline) return -1;
        ::poll(nullptr, 0, 20);
    }
}

TEST(ForcedEnd, PutsASerialPortsSettingsBackWhileItsWriteIsStuck) {
    int master = -1;
    int port = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &port, name, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(port, &before), 0);
    ASSERT_TRUE(before.c_oflag & OPOST);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        ::close(ready[0]);
        // The deadline shortened from its second, as the tests may.
        ::setenv("VELLUMTONE_TEST_END_DEADLINE_MS", "50", 1);
        if (signals_install() != 0) _exit(120);
        Stream* stream = stream_open_device(name, nullptr, nullptr);
        if (stream == nullptr) _exit(121);
        ::close(ready[1]);  // the port is open, its output processing off
        // Far more than the line holds: the write waits in the kernel.
        const std::string page(4096, 'x');
        for (;;) stream_write(stream, page);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 0);
    ::close(ready[0]);
    termios during{};
    ASSERT_EQ(::tcgetattr(port, &during), 0);
    EXPECT_FALSE(during.c_oflag & OPOST);
    // Until the child is held up by the full line, sleeping in the kernel
    // (in a poll, or in the write itself).
    struct KillOnReturn {
        pid_t pid;
        ~KillOnReturn() {
            if (pid > 0) ::kill(pid, SIGKILL), ::waitpid(pid, nullptr, 0);
        }
    } guard{child};
    const auto held_up = [&] {
        char path[64];
        std::snprintf(path, sizeof(path), "/proc/%d/wchan", static_cast<int>(child));
        FILE* f = std::fopen(path, "r");
        char text[128] = {};
        if (f != nullptr) {
            if (std::fgets(text, sizeof(text), f) == nullptr) text[0] = 0;
            std::fclose(f);
        }
        const std::string wait = text;
        return wait.find("poll") != std::string::npos || wait.find("wait") != std::string::npos;
    };
    bool stuck = false;
    for (int i = 0; i < 250 && !(stuck = held_up()); ++i) ::poll(nullptr, 0, 20);
    ASSERT_TRUE(stuck) << "the child is not held up";

    ::kill(child, SIGTERM);
    const int status = wait_status(child, 5000);
    if (status != -1) guard.pid = -1;
    ASSERT_NE(status, -1) << "the forced end did not come";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
    termios after{};
    ASSERT_EQ(::tcgetattr(port, &after), 0);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    ::close(port);
    ::close(master);
}

// The signals sent only from outside are held from the install until the
// first frame is out, and acted on then: SIGUSR1 sent in between leaves
// the program running until signals_install_rest, which gives the terminal
// back (the restore bytes written) and ends the process by the signal. The
// program's own faults are never held, nor is the end signal.
TEST(HeldSignals, ASignalFromOutsideBeforeTheFirstFrameIsActedOnAfterIt) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        signals_set_restore("<given back>", out[1]);
        if (signals_install() != 0) _exit(120);
        sigset_t blocked;
        ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
        if (!sigismember(&blocked, SIGUSR1) || !sigismember(&blocked, SIGRTMIN + 3) ||
            !sigismember(&blocked, SIGQUIT))
            _exit(121);
        if (sigismember(&blocked, SIGSEGV) || sigismember(&blocked, SIGABRT) ||
            sigismember(&blocked, SIGTERM) || sigismember(&blocked, SIGWINCH))
            _exit(122);
        ::raise(SIGUSR1);
        if (::write(out[1], "<still running>", 15) != 15) _exit(123);
        signals_install_rest();
        _exit(124);  // not reached: the signal ends the process
    }
    ::close(out[1]);
    std::string heard;
    char bytes[64];
    for (ssize_t n; (n = ::read(out[0], bytes, sizeof bytes)) > 0;)
        heard.append(bytes, static_cast<std::size_t>(n));
    ::close(out[0]);
    const int status = wait_status(child, 5000);
    ASSERT_NE(status, -1) << "the child did not end";
    EXPECT_EQ(heard, "<still running><given back>");
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGUSR1);
}

}  // namespace
