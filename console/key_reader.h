// Reading the terminal's keys: the bytes it sends are read as they come,
// split into key strings and characters (input_split.h) and decoded into PC
// keystrokes (keymap.h), which wait here until the console takes them. The
// only waits are the escape delay while a key's string or a character is
// under way, and the blocking wait for input, a poll on the terminal and on
// the signal handlers' wake-up pipe: a program at a prompt uses no
// processor time.
#pragma once

#include <poll.h>

#include <deque>
#include <string>

#include "console/device.h"
#include "console/start_answers.h"

// What the terminal backend does for the keys that are not keystrokes, and
// when the terminal is lost (hung up, closed, at its end); `quit` and `lost`
// do not return.
struct KeyReaderActions {
    void (*quit)();     // Ctrl-C
    void (*suspend)();  // Ctrl-Z
    void (*redraw)();   // Ctrl-L
    void (*lost)();
    void (*answered)(const Answers& answers);  // the start question's answer has come
};

// Keeps the actions; the type's key strings (its own, then the common
// forms) are read from its terminfo when the first input is taken apart.
void key_reader_prepare(KeyReaderActions actions);
// Starts reading, with the answer to the start question awaited where
// `wait` says so: it is taken out of the keys wherever it comes among them,
// and `answered` is told of it.
void key_reader_begin(AnswerWait wait);
// Waits for the answer still awaited, at most `milliseconds`; what the
// terminal sends meanwhile is read as keys.
void key_reader_await_answer(int milliseconds);

// Reads everything the terminal has sent so far, waiting only while a key's
// string or an escape sequence is under way, for at most the escape delay.
void key_reader_read();
// Blocks until the terminal has input or a signal has left word.
void key_reader_wait();
// Reads what the terminal has sent where `watched` (a poll's entry for the
// terminal) says it has; a terminal lost is lost here too.
void key_reader_take_seen(const pollfd& watched);

// The keystrokes read and not yet taken, oldest first.
std::deque<KeyStroke>& key_reader_keys();
