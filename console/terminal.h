// The terminal backend: the only code that draws on and reads from the real
// terminal. It shows the emulated text screen and turns the terminal's input
// into PC keystrokes, through the console's device.
#pragma once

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
// stream up, and after a second the wait notice says what the program waits
// for ("the print device COM1") until the wait is over.
StreamWait terminal_wait_for_stream(int fd, short events, const char* what);

// The notice of a long stream wait, which the screen's owner puts up on the
// emulated screen and takes down again; the waiter shows the screen after
// each. Without one the wait shows nothing.
struct WaitNotice {
    void (*show)(const char* what) = nullptr;
    void (*hide)() = nullptr;
};
void terminal_set_wait_notice(WaitNotice notice);

// The waiter of a MIDI port (midi_set_waiter): shows the screen as it is,
// then waits up to `timeout_ms` for the port or a key. Esc cancels the
// exchange; Ctrl-C and the signals to end end the program as at any key
// wait; other keys are dropped.
PortResult terminal_wait_for_midi(int fd, short events, int timeout_ms);

// Gives the terminal back as it was before terminal_start: the normal
// screen, the cursor shown, the saved modes. Draws nothing more. Safe to call
// when the terminal was never taken or is already given back.
void terminal_stop();
