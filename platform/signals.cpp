#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include "platform/stream.h"
#include "platform/test_delay.h"

namespace {

termios saved_modes{};
int saved_fd = -1;

char restore_bytes[256];
int restore_length = 0;
int restore_fd = -1;

int wake_pipe[2] = {-1, -1};

volatile sig_atomic_t pending_end = 0;
volatile sig_atomic_t pending_suspend = 0;
volatile sig_atomic_t pending_resume = 0;
volatile sig_atomic_t pending_resize = 0;

// A stack of its own for the crash handler, so that a stack overflow can
// still give the terminal back.
alignas(16) char crash_stack[64 * 1024];

void write_all(int fd, const char* bytes, int length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(length));
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<int>(n);
    }
}

void wake() {
    if (wake_pipe[1] < 0) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &byte, 1);
}

// Gives the user's terminal its display and modes back, and every serial
// port the program has open its settings (at once: output held up on a port
// does not hold the end).
void give_terminal_back() {
    if (restore_fd >= 0) write_all(restore_fd, restore_bytes, restore_length);
    if (saved_fd >= 0) ::tcsetattr(saved_fd, TCSADRAIN, &saved_modes);
    stream_restore_devices();
}

// Every signal whose default ends the process, and that the program neither
// acts on nor ignores: give the terminal back, then end as the signal does by
// default (the handler was reset on entry), so that the shell sees which one.
void on_fatal(int signal_number) {
    const int saved_errno = errno;
    give_terminal_back();
    errno = saved_errno;
    ::raise(signal_number);
}

// The signal that asked for the end, once one has.
volatile sig_atomic_t end_signal = 0;

// How long the orderly end may take to begin: the key wait acts on the
// request at once, but the program may be held up in a read or write that
// does not return (a named pipe that nobody feeds or drains). A second,
// which a test may shorten with VELLUMTONE_TEST_END_DEADLINE_MS
// (platform/test_delay.h), read when the handlers are installed. The
// handler arms it with setitimer, the call alarm makes, on the same timer.
constexpr int end_deadline_default_ms = 1000;
itimerval end_deadline{};

void on_event(int signal_number) {
    const int saved_errno = errno;
    switch (signal_number) {
        case SIGTSTP:
            pending_suspend = 1;
            break;
        case SIGCONT:
            pending_resume = 1;
            break;
        case SIGWINCH:
            pending_resize = 1;
            break;
        default:
            pending_end = 1;
            if (end_signal == 0) {
                end_signal = signal_number;
                ::setitimer(ITIMER_REAL, &end_deadline, nullptr);
            }
            break;
    }
    wake();
    errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    ::sigaction(signal_number, &action, nullptr);
}

// SIGALRM is the deadline of an orderly end that has not come in time: give
// the terminal back here and end with the status of a process ended by the
// signal that asked for the end. Sent from outside with no end under way, it
// is one more signal that ends the program by default.
void on_alarm(int signal_number) {
    if (end_signal != 0) {
        give_terminal_back();
        _exit(128 + end_signal);
    }
    install(SIGALRM, SIG_DFL, 0);
    on_fatal(signal_number);
}

// The signals that end the process by default, beyond those the program acts
// on (the end, suspend and resume signals), SIGALRM (the deadline), SIGPIPE
// and SIGXFSZ (ignored: the write fails instead). Those the program's own
// faults raise have their handlers from the start; the others, sent only
// from outside, with the real-time signals, are held (blocked) until the
// first frame is out and get their handlers then: one call holds them all,
// where a handler each takes a call of its own, and a signal sent meanwhile
// is acted on then, as if it came then.
constexpr int fault_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr int outside_signals[] = {SIGQUIT, SIGXCPU, SIGUSR1,   SIGUSR2, SIGVTALRM,
                                   SIGPROF, SIGPWR,  SIGSTKFLT, SIGIO};
bool outside_held = false;
sigset_t mask_before_hold;

// The signals held until the first frame.
sigset_t outside_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int outside : outside_signals) sigaddset(&set, outside);
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) sigaddset(&set, real_time);
    return set;
}

}  // namespace

int signals_save_terminal(int fd) {
    if (::tcgetattr(fd, &saved_modes) != 0) return -1;
    saved_fd = fd;
    return 0;
}

void signals_set_restore(const char* bytes, int out_fd) {
    std::size_t length = std::strlen(bytes);
    if (length > sizeof(restore_bytes)) length = sizeof(restore_bytes);
    std::memcpy(restore_bytes, bytes, length);
    restore_length = static_cast<int>(length);
    restore_fd = out_fd;
}

int signals_install() {
    const int deadline_ms =
        test_delay_ms("VELLUMTONE_TEST_END_DEADLINE_MS", end_deadline_default_ms);
    end_deadline.it_value.tv_sec = deadline_ms / 1000;
    end_deadline.it_value.tv_usec = deadline_ms % 1000 * 1000;
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;

    stack_t stack{};
    stack.ss_sp = crash_stack;
    stack.ss_size = sizeof(crash_stack);
    ::sigaltstack(&stack, nullptr);

    for (int fault : fault_signals) install(fault, on_fatal, SA_RESETHAND | SA_ONSTACK);
    if (!outside_held) {
        const sigset_t outside = outside_set();
        outside_held = ::sigprocmask(SIG_BLOCK, &outside, &mask_before_hold) == 0;
    }
    for (int event : {SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) {
        install(event, on_event, SA_RESTART);
    }
    install(SIGALRM, on_alarm, 0);
    // A print file that is a pipe whose reader has gone, or a file that grows
    // past the size limit (ulimit -f): the write fails and the output run
    // says so, instead of the signal ending the program with the terminal
    // taken over.
    install(SIGPIPE, SIG_IGN, 0);
    install(SIGXFSZ, SIG_IGN, 0);
    return 0;
}

void signals_install_rest() {
    if (!outside_held) return;
    for (int outside : outside_signals) install(outside, on_fatal, SA_RESETHAND | SA_ONSTACK);
    for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time)
        install(real_time, on_fatal, SA_RESETHAND | SA_ONSTACK);
    outside_held = false;
    ::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

int signals_end_signal() {
    return end_signal;
}

int signals_wake_fd() {
    return wake_pipe[0];
}

unsigned signals_take() {
    // Empty the pipe first: a signal that comes after this leaves both its
    // flag and a new byte, so it is seen now or wakes the next wait.
    char buffer[64];
    while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], buffer, sizeof(buffer)) > 0) {
    }
    // A flag is cleared only when it was seen set, so no event is lost.
    unsigned events = 0;
    auto take = [&events](volatile sig_atomic_t& flag, unsigned bit) {
        if (flag) {
            flag = 0;
            events |= bit;
        }
    };
    take(pending_end, signal_end);
    take(pending_suspend, signal_suspend);
    take(pending_resume, signal_resume);
    take(pending_resize, signal_resize);
    return events;
}

void signals_restore_modes() {
    if (saved_fd >= 0) ::tcsetattr(saved_fd, TCSADRAIN, &saved_modes);
}

void signals_stop_self() {
    // Stop the whole process group with the default action of SIGTSTP, as
    // the shell's job control expects: a wrapper that waits for the program
    // (make run, a script) stops with it, so the shell gets the terminal and
    // fg resumes them all. In an orphaned process group the kernel ignores
    // it instead.
    install(SIGTSTP, SIG_DFL, 0);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::kill(0, SIGTSTP);
    install(SIGTSTP, on_event, SA_RESTART);
}
