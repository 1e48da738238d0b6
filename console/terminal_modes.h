// Taking the terminal and giving it back: the program's modes, and the bytes
// that take the screen (the alternate screen, the keypad's keys, the
// cursor's shape) and give it back as it was, on every way out: the end, a
// suspend, and a death by a signal.
#pragma once

#include <termios.h>

#include <string>

// The program's modes from the user's `user`: without line editing, echo,
// signal keys, flow control and line-end translations, one byte at a time;
// output not flushed on the interrupt keys.
termios program_modes_of(termios user);

// How the terminal is taken, as the start found out: the program's modes,
// whether the type has an alternate screen, and whether it can set the
// cursor's shape.
void handover_prepare(const termios& program_modes, bool alternate_screen,
                      bool cursor_shape_settable);
// The cursor's shape the terminal said it had at the start, put back at the
// end (0: the terminal's own default).
void handover_keep_cursor_shape(int shape);
// The program's modes, as prepared.
const termios& handover_program_modes();
// Sets the program's modes again (after a stop the program did not ask for).
void handover_apply_modes();

// The bytes that set the cursor's shape `shape` (DECSCUSR), where the type
// can; else none. The program's cursor is a steady block.
constexpr int steady_block = 2;
std::string cursor_shape(int shape);
// The bytes that bring the terminal's rendition and character set back to
// its own.
std::string plain_rendition();

// Takes the terminal of `rows` rows: the program's modes, then the
// line-drawing set chosen, the alternate screen, the whole screen to scroll
// in, the plain rendition, no insert mode, margins that wrap, the keypad's
// keys, the cursor's shape, eight-bit input, and a cleared screen in the
// terminal's rendition with the cursor home, from which the painter starts.
// `question`, where given, is put to the terminal on the screen taken,
// before it is cleared, in the same write. `with_next_write`: the bytes go
// out with the next write to the terminal (the first frame), in one.
void take_screen(int rows, const std::string& question = {}, bool with_next_write = false);
// Gives the terminal back for a suspend: rendition, cursor, screen, modes.
void give_back_for_suspend(int rows);
// Gives the terminal back at the end: rendition, screen, the cursor shown
// in its shape, a cleared screen where there is no alternate one; the modes
// are put back by the caller, after the Linux console's screen memory.
void give_back_screen_at_end(int rows);
// Leaves the bytes that put the display back if the program dies on a
// signal with the signal handlers.
void prepare_crash_restore();
