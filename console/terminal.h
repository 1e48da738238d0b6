// The terminal backend: the only code that draws on and reads from the real
// terminal. It shows the emulated text screen and turns the terminal's input
// into PC keystrokes, through the console's device.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "console/device.h"
#include "platform/midi_port.h"
#include "platform/stream.h"

// Takes over the terminal on standard input and output: the user's locale
// (with UTF-8 characters where it can), the alternate screen, raw keys, no
// echo. Returns 0, or 1 after saying on standard error why the terminal
// cannot be used (standard input or output not a terminal, TERM not set or
// "dumb", an unknown type, no cursor addressing), the terminal as it was.
int terminal_start();

// The keyboard and bell of the terminal, for con_attach_device. Waiting for
// a key first shows the screen as it now is.
const ConsoleDevice* terminal_device();

// What the key wait calls when the program has to end: SIGTERM, SIGHUP or
// SIGINT arrived, Ctrl-C was pressed, or the terminal went away. It is not
// expected to return; without one the process ends through process_end.
void terminal_set_shutdown(void (*handler)());

// The waiter of the program's streams (stream_set_waiter): while a dump,
// print or device stream cannot go on, the keyboard still works. Ctrl-C and
// the signals to end end the program as at any key wait, Esc gives the
// stream up, and after a second a bar says what the program waits for
// ("Waiting for the print device COM1; Esc cancels") until the wait is over.
StreamWait terminal_wait_for_stream(int fd, short events, const char* what);

// The waiter of a MIDI port (midi_set_waiter): shows the screen as it is,
// then waits up to `timeout_ms` for the port or a key. Esc cancels the
// exchange; Ctrl-C and the signals to end end the program as at any key
// wait; other keys are dropped.
PortResult terminal_wait_for_midi(int fd, short events, int timeout_ms);

// Gives the terminal back as it was before terminal_start: the normal
// screen, the cursor shown, the saved modes. Draws nothing more. Safe to call
// when the terminal was never taken or is already given back.
void terminal_stop();

// Writes `length` bytes to `fd` through `write_some` (write(2), or a stand-in
// for it), which may take only part of them, as a write to a terminal
// interrupted by a signal does: the rest is written again until all is
// taken. Stops where a write fails or takes nothing; returns whether all
// was written.
bool terminal_write_all(int fd, const char* bytes, std::size_t length,
                        ssize_t (*write_some)(int fd, const void* bytes, std::size_t length));
