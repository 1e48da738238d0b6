// What the terminal backend's core (console/terminal.cpp) and its stream
// waiter (console/stream_waiter.cpp) lend each other: whether the terminal
// is taken, the signals' word acted on and the screen shown; the waiter's
// setting read at the start.
#pragma once

// The terminal is taken and the program is not ending.
bool terminal_taken();
// Acts on what the signal handlers left word of: an end, a suspend, a
// continue, a new size.
void terminal_handle_signals();
// Shows the emulated screen as it now is.
void terminal_present();

// Reads at the start how long a stream may keep the program waiting before
// the wait notice shows (console/stream_waiter).
void stream_waiter_prepare();
