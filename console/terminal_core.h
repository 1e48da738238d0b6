// What the terminal backend's core (console/terminal.cpp) lends its other
// parts, such as the stream waiter: whether the terminal is taken, the
// signals' word acted on, and the screen shown.
#pragma once

// The terminal is taken and the program is not ending.
bool terminal_taken();
// Acts on what the signal handlers left word of: an end, a suspend, a
// continue, a new size.
void terminal_handle_signals();
// Shows the emulated screen as it now is.
void terminal_present();
