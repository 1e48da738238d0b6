#include "console/key_reader.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/input_split.h"
#include "console/keymap.h"
#include "console/terminal_io.h"
#include "console/terminfo.h"
#include "platform/signals.h"
#include "platform/test_delay.h"

namespace {

// How long the rest of a key's string or an escape sequence begun is waited
// for. A test whose keys never arrive in pieces may shorten it with
// VELLUMTONE_TEST_ESCAPE_DELAY_MS (platform/test_delay.h).
constexpr int escape_delay_default_ms = 25;
int escape_delay_ms = escape_delay_default_ms;

KeyReaderActions actions{};
KeyDecoder decoder;
// The keys read and not yet taken; made at the first key, so that the
// start makes no block for it.
std::deque<KeyStroke>& pending_keys() {
    static std::deque<KeyStroke> keys;
    return keys;
}
// What the terminal sent and is not yet taken apart into keys, the state of
// the splitting, and the strings of the terminal's keys.
std::string input_bytes;
InputSplitter splitter;
constinit std::vector<KeySequence> key_sequences;
bool key_sequences_made = false;
// The answer to the start question, while it is awaited.
AnswerWait answer_wait;

// Waits up to `milliseconds` for the terminal to have bytes to read. A
// terminal hung up or at its end has none: the key wait finds it lost.
bool input_within(int milliseconds) {
    pollfd terminal{terminal_input_fd, POLLIN, 0};
    if (::poll(&terminal, 1, milliseconds) <= 0) return false;
    if (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    int queued = 0;
    return ::ioctl(terminal_input_fd, FIONREAD, &queued) == 0 && queued > 0;
}

void act_on(const KeyEvent& event) {
    switch (event.kind) {
        case KeyEvent::Kind::key:
            pending_keys().push_back(event.stroke);
            break;
        case KeyEvent::Kind::quit:
            actions.quit();
            break;
        case KeyEvent::Kind::suspend:
            actions.suspend();
            break;
        case KeyEvent::Kind::redraw:
            actions.redraw();
            break;
    }
}

// Takes in what the terminal has already sent, without waiting.
void take_sent_bytes() {
    for (;;) {
        pollfd terminal{terminal_input_fd, POLLIN, 0};
        if (::poll(&terminal, 1, 0) <= 0 || !(terminal.revents & POLLIN)) return;
        int queued = 0;
        if (::ioctl(terminal_input_fd, FIONREAD, &queued) != 0 || queued <= 0) return;
        char bytes[4096];
        const ssize_t n = ::read(terminal_input_fd, bytes,
                                 std::min(sizeof(bytes), static_cast<std::size_t>(queued)));
        if (n <= 0) return;
        input_bytes.append(bytes, static_cast<std::size_t>(n));
    }
}

// Takes the start question's answer out of the bytes at hand once it has
// come whole; the rest of an answer under way is waited for, for at most the
// escape delay.
void hear_answer() {
    if (!answer_wait.awaited) return;
    if (answer_under_way(input_bytes) && input_within(escape_delay_ms)) take_sent_bytes();
    Answers answers;
    if (take_answers(answer_wait, input_bytes, answers)) actions.answered(answers);
}

// The strings of the terminal's keys are its own from terminfo (those the
// PC keyboard has no key for among them, so that they are not taken for an
// Esc and letters), then the common forms of the cursor and function keys.
// They are put together when the first bytes come to be taken apart, which
// is after the first frame.
const std::vector<KeySequence>& terminal_key_sequences() {
    if (!key_sequences_made) {
        const std::vector<TerminfoKey> keys = terminfo_keys();
        std::vector<KeyString> own;
        own.reserve(keys.size());
        for (const TerminfoKey& key : keys) own.push_back({key.bytes, key_of_capability(key.name)});
        key_sequences = key_table(own);
        key_sequences_made = true;
    }
    return key_sequences;
}

// The next unit of input from the bytes at hand: a key's string, or a
// character in the locale's character set. A key's string or a character
// begun is waited for, each further byte for at most the escape delay.
// False when there are no bytes.
bool next_unit(TerminalInput& input) {
    bool waited_out = false;
    for (;;) {
        hear_answer();
        // No bytes: no unit, and no need yet of the key strings.
        if (input_bytes.empty()) return false;
        const InputPiece piece =
            split_input(splitter, terminal_key_sequences(), input_bytes, waited_out);
        if (piece.kind == InputPiece::Kind::none) return false;
        if (piece.kind == InputPiece::Kind::unit) {
            input_bytes.erase(0, piece.length);
            input = piece.input;
            return true;
        }
        const std::size_t had = input_bytes.size();
        if (input_within(escape_delay_ms)) take_sent_bytes();
        waited_out = input_bytes.size() == had;
    }
}

}  // namespace

// Reads everything the terminal has sent so far. It waits only while a
// key's string or an escape sequence is under way, for at most the escape
// delay.
void key_reader_read() {
    for (;;) {
        take_sent_bytes();
        TerminalInput input{};
        if (!next_unit(input)) {
            const int patience = key_decoder_patience(decoder, escape_delay_ms);
            if (patience < 0) return;
            if (patience > 0 && input_within(patience)) continue;
            input = quiet();
        }
        KeyEvent events[2];
        const int count = key_decoder_feed(decoder, input, events);
        for (int i = 0; i < count; ++i) act_on(events[i]);
    }
}

// Blocks until the terminal has input or a signal has left word; the
// terminal lost ends the program.
void key_reader_wait() {
    pollfd watched[2] = {{terminal_input_fd, POLLIN, 0}, {signals_wake_fd(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, -1);
    if (ready < 0) {
        if (errno == EINTR) return;
        actions.lost();
    }
    if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) actions.lost();
    if (watched[0].revents & POLLIN) {
        // Readable with nothing to read is the end of the input.
        int queued = 0;
        if (::ioctl(terminal_input_fd, FIONREAD, &queued) != 0 || queued == 0) actions.lost();
    }
}

// Takes in what the terminal has sent while `watched` (its entry for the
// terminal) says so; the terminal lost ends the program, as at the key wait.
void key_reader_take_seen(const pollfd& watched) {
    if (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) actions.lost();
    if (watched.revents & POLLIN) {
        int queued = 0;
        if (::ioctl(terminal_input_fd, FIONREAD, &queued) != 0 || queued == 0) actions.lost();
        key_reader_read();
    }
}

void key_reader_prepare(KeyReaderActions reader_actions) {
    actions = reader_actions;
    escape_delay_ms = test_delay_ms("VELLUMTONE_TEST_ESCAPE_DELAY_MS", escape_delay_default_ms);
    key_sequences_made = false;
}

void key_reader_begin(AnswerWait wait) {
    answer_wait = wait;
    input_bytes.clear();
    splitter = InputSplitter{};
}

void key_reader_await_answer(int milliseconds) {
    for (int waited = 0; answer_wait.awaited && waited < milliseconds; waited += 10) {
        take_sent_bytes();
        hear_answer();
        if (answer_wait.awaited) input_within(10);
    }
}

std::deque<KeyStroke>& key_reader_keys() {
    return pending_keys();
}
