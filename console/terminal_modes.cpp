#include "console/terminal_modes.h"

#include "console/terminal_io.h"
#include "console/terminfo.h"
#include "platform/signals.h"

namespace {

termios program_modes{};
bool has_alternate_screen = false;
bool cursor_shape_settable = false;
int cursor_shape_before = 0;  // the number that sets it again; 0 the default
// The bytes that take the screen and give it back (the alternate screen,
// the keypad's keys).
std::string take_screen_bytes;
std::string give_back_bytes;

// Gives the screen back: the cursor to the bottom line, the normal screen,
// the keypad as it was.
void give_back_screen(int rows) {
    terminal_write(terminfo_fill("cup", rows - 1, 0, Padding::left_out) + give_back_bytes);
}

}  // namespace

termios program_modes_of(termios user) {
    user.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    user.c_lflag |= NOFLSH;
    user.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL);
    user.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    user.c_cc[VMIN] = 1;
    user.c_cc[VTIME] = 0;
    return user;
}

void handover_prepare(const termios& modes, bool alternate_screen, bool shape_settable) {
    program_modes = modes;
    has_alternate_screen = alternate_screen;
    cursor_shape_settable = shape_settable;
    take_screen_bytes =
        has_alternate_screen ? terminfo_string("smcup", Padding::left_out) : std::string();
    give_back_bytes =
        (has_alternate_screen ? terminfo_string("rmcup", Padding::left_out) : std::string()) +
        terminfo_string("cr", Padding::left_out) + terminfo_string("rmkx", Padding::left_out);
}

void handover_keep_cursor_shape(int shape) {
    cursor_shape_before = shape;
}

const termios& handover_program_modes() {
    return program_modes;
}

void handover_apply_modes() {
    ::tcsetattr(terminal_output_fd, TCSADRAIN, &program_modes);
}

std::string cursor_shape(int shape) {
    if (!cursor_shape_settable) return {};
    return terminfo_fill("Ss", shape);
}

std::string plain_rendition() {
    return terminfo_string("sgr0") + terminfo_string("rmacs");
}

void take_screen(int rows, const std::string& question, bool with_next_write) {
    handover_apply_modes();
    // The question comes before the cursor's shape is set, which it asks
    // for as the user had it.
    (with_next_write ? terminal_write_with_next : terminal_write)(
        terminfo_string("enacs", Padding::left_out) + take_screen_bytes +
        terminfo_fill("csr", 0, rows - 1, Padding::left_out) +
        terminfo_string("sgr0", Padding::left_out) + terminfo_string("rmir", Padding::left_out) +
        terminfo_string("smam", Padding::left_out) + terminfo_string("smkx", Padding::left_out) +
        question + cursor_shape(steady_block) + terminfo_string("smm", Padding::left_out) +
        terminfo_string("clear", Padding::left_out));
}

void give_back_for_suspend(int rows) {
    terminal_write(plain_rendition() + cursor_shape(cursor_shape_before));
    give_back_screen(rows);
    signals_restore_modes();
}

void give_back_screen_at_end(int rows) {
    // No update here: the screen the program put back at its end is its own
    // emulated one; the user's screen comes back with the normal screen.
    terminal_write(plain_rendition());
    give_back_screen(rows);
    std::string bytes = terminfo_string("cnorm") + cursor_shape(cursor_shape_before);
    if (!has_alternate_screen) bytes += terminfo_string("clear");
    terminal_write(bytes);
}

void prepare_crash_restore() {
    std::string bytes = terminfo_string("sgr0") + terminfo_string("cnorm") +
                        cursor_shape(cursor_shape_before) + terminfo_string("rmkx");
    if (has_alternate_screen) {
        bytes += terminfo_string("rmcup");
    } else {
        bytes += terminfo_string("clear");
    }
    // Written by a signal handler, at once: no pauses.
    signals_set_restore(without_pauses(bytes).c_str(), terminal_output_fd);
}
