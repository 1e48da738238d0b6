// The waiters of the program's streams and MIDI ports: while a stream
// cannot go on, or a port is waited for, the keyboard and the signals are
// watched as at a key wait; after a while the wait notice says what the
// program waits for a stream.
#include <poll.h>

#include <cerrno>
#include <chrono>

#include "console/key_reader.h"
#include "console/terminal.h"
#include "console/terminal_core.h"
#include "console/terminal_io.h"
#include "platform/signals.h"
#include "platform/test_delay.h"

namespace {

// What the stream waiter shows while a stream keeps the program waiting.
WaitNotice wait_notice{};

// How long a stream may keep the program waiting before the notice says
// so: a second, which a test may shorten with
// VELLUMTONE_TEST_WAITING_NOTICE_MS (platform/test_delay.h), read at the
// start.
constexpr int waiting_notice_default_ms = 1000;
int waiting_notice_ms = waiting_notice_default_ms;

// Acts on what a wait saw of the terminal (its entry `terminal` of the
// poll) and the signals: Ctrl-C, a signal to end, or the terminal lost end
// the program here as at any key wait. Whether Esc was among the keys; the
// keys are not for the wait and are dropped.
bool escape_seen(const pollfd& terminal) {
    terminal_handle_signals();
    key_reader_take_seen(terminal);
    bool escape = false;
    for (const KeyStroke& key : key_reader_keys())
        if (key.character == 27) escape = true;
    key_reader_keys().clear();
    return escape;
}

}  // namespace

void terminal_set_wait_notice(WaitNotice notice) {
    wait_notice = notice;
}

void stream_waiter_prepare() {
    waiting_notice_ms =
        test_delay_ms("VELLUMTONE_TEST_WAITING_NOTICE_MS", waiting_notice_default_ms);
}

StreamWait terminal_wait_for_stream(int fd, short events, const char* what) {
    if (!terminal_taken()) return StreamWait::give_up;
    // A wait before the first frame shows the screen taken, as it stands,
    // and acts on every signal.
    terminal_flush();
    signals_install_rest();
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    bool notice = false;
    StreamWait result = StreamWait::retry;
    for (;;) {
        int timeout = -1;
        if (!notice) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
            timeout = waited.count() >= waiting_notice_ms
                          ? 0
                          : waiting_notice_ms - static_cast<int>(waited.count());
            if (timeout == 0) {
                if (wait_notice.show != nullptr) wait_notice.show(what);
                terminal_present();
                notice = true;
                timeout = -1;
            }
        }
        pollfd watched[3] = {
            {fd, events, 0}, {terminal_input_fd, POLLIN, 0}, {signals_wake_fd(), POLLIN, 0}};
        if (::poll(watched, 3, timeout) < 0 && errno != EINTR) {
            result = StreamWait::give_up;
            break;
        }
        // Esc gives the stream up.
        if (escape_seen(watched[1])) {
            result = StreamWait::give_up;
            break;
        }
        // Ready, or ended or failed: the read or write itself tells which.
        if (watched[0].revents != 0) break;
    }
    if (notice) {
        if (wait_notice.hide != nullptr) wait_notice.hide();
        terminal_present();
    }
    return result;
}

PortResult terminal_wait_for_midi(int fd, short events, int timeout_ms) {
    if (!terminal_taken()) return PortResult::cancelled;
    signals_install_rest();
    terminal_present();
    pollfd watched[3] = {
        {fd, events, 0}, {terminal_input_fd, POLLIN, 0}, {signals_wake_fd(), POLLIN, 0}};
    if (::poll(watched, 3, timeout_ms) < 0 && errno != EINTR) return PortResult::cancelled;
    return escape_seen(watched[1]) ? PortResult::cancelled : PortResult::ok;
}
