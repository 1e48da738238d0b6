// The signals a terminal program must survive. Crashes, SIGQUIT and every
// other signal whose default is to end the process give the terminal (and
// any serial port's settings) back on the spot and then end the process as
// the signal would;
// the signals that ask for an orderly end, a suspend, a resume or a new
// window size only leave word for the key wait, which acts on it. An end
// asked for by a signal that has not come about within a second (the program
// held up in a read or write that does not return) is forced: the terminal
// is given back and the process ends with status 128 + the signal number.
// SIGPIPE and SIGXFSZ are ignored: a write to a pipe whose reader has gone,
// or past the file size limit, fails instead.
#pragma once

// What the handlers leave for the key wait; see signals_take.
constexpr unsigned signal_end = 1;      // SIGTERM, SIGHUP, SIGINT
constexpr unsigned signal_suspend = 2;  // SIGTSTP
constexpr unsigned signal_resume = 4;   // SIGCONT
constexpr unsigned signal_resize = 8;   // SIGWINCH

// Saves the modes of the terminal on `fd` as they are before the program
// changes them. Returns 0, or -1 when `fd` is not a terminal.
int signals_save_terminal(int fd);
// The bytes that put the terminal's display back (attributes off, cursor
// shown, keypad mode off, the normal screen); written to `out_fd` on a crash.
// Longer strings are cut to the room there is.
void signals_set_restore(const char* bytes, int out_fd);
// Installs every handler, but that the signals sent only from outside
// (SIGQUIT, SIGUSR1 and the like, the real-time ones) are held until
// signals_install_rest. Returns 0, or -1 when the wake-up pipe cannot be
// made.
int signals_install();
// Installs the handlers of the signals held, which are then acted on: once
// the first frame is out, before any wait and at the end. Does nothing the
// second time.
void signals_install_rest();
// The signal that asked for the end (SIGTERM, SIGHUP or SIGINT), or 0.
int signals_end_signal();
// A descriptor that becomes readable whenever a handler has left word.
int signals_wake_fd();
// The events left since the last call, as a set of the bits above.
unsigned signals_take();
// Puts back the terminal modes saved by signals_save_terminal.
void signals_restore_modes();
// Stops the process as a suspend from the keyboard would, and returns once
// it is continued (at once where job control cannot stop it).
void signals_stop_self();
