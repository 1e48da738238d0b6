// The terminal backend's core: it takes the terminal at the start and gives
// it back at the end, acts on the signals' word, and hands the keys that the
// key reader has read to the console, showing the screen first only when
// the program is about to wait for a key and none is already waiting. Its
// parts, each with one job: terminfo (the type's strings), start_answers
// (what the terminal says it shows), terminal_view with glyphs, renditions
// and paint_setup (the screen shown), key_reader (the keys), terminal_modes
// (taking and giving back), console_memory (the Linux console's screen) and
// stream_waiter (waits on the program's streams).
#include "console/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "console/console_memory.h"
#include "console/glyphs.h"
#include "console/key_reader.h"
#include "console/pc_keys.h"
#include "console/safe_text.h"
#include "console/start_answers.h"
#include "console/terminal_core.h"
#include "console/terminal_io.h"
#include "console/terminal_modes.h"
#include "console/terminal_view.h"
#include "console/terminfo.h"
#include "console/utf8.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/test_delay.h"

namespace {

// The terminal's size, from the terminal itself (never LINES or COLUMNS).
int terminal_rows = 0;
int terminal_columns = 0;
bool running = false;
bool shutting_down = false;
void (*shutdown_handler)() = nullptr;

// The Linux console's screen, kept where there is no alternate screen.
ConsoleMemory console_memory;

[[noreturn]] void shut_down();

// Says on standard error what is missing for the screen to be shown (a
// terminal on both standard input and output, a terminal type that can show
// a full screen), or returns false when nothing is.
bool terminal_missing(const char* type) {
    const char* problem = nullptr;
    if (!::isatty(terminal_input_fd)) {
        problem = "standard input is not a terminal; start Vellumtone from a terminal window.";
    } else if (!::isatty(terminal_output_fd)) {
        problem = "standard output is not a terminal; Vellumtone shows its screen there.";
    } else if (type == nullptr || type[0] == '\0') {
        problem = "TERM is not set; set it to the type of your terminal (such as xterm-256color).";
    } else if (std::strcmp(type, "dumb") == 0) {
        problem =
            "the terminal type \"dumb\" cannot show a full screen; set TERM to the type of your "
            "terminal.";
    }
    if (problem == nullptr) return false;
    std::fprintf(stderr, "vellumtone: %s\n", problem);
    return true;
}

// Whether the locale is still to be loaded: where its name says UTF-8 the
// first frame is drawn in UTF-8 at once and the locale, whose loading is a
// good part of the start, is loaded once that frame is out.
bool locale_to_load = false;

bool load_locale();

// Shows the emulated screen, while the terminal is the program's.
void present() {
    if (!running || shutting_down) return;
    view_show(terminal_rows, terminal_columns);
    // The first frame is out: the signals held until then are acted on, and
    // the locale is loaded; where it is not there after all, the screen is
    // drawn again as it says before the key wait.
    signals_install_rest();
    if (load_locale()) view_take_glyphs(choose_glyphs(-1));
}

// Forgets what the terminal shows, so the next update draws everything.
void repaint_all() {
    view_forget();
    present();
}

// Takes the terminal's size from the terminal; false where it does not say.
bool read_size() {
    winsize size{};
    if (::ioctl(terminal_output_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return false;
    terminal_rows = size.ws_row;
    terminal_columns = size.ws_col;
    return true;
}

void take_new_size() {
    read_size();
    repaint_all();
}

// When the question was put, and how long after it an answer still awaited
// is waited for before the terminal is given back (at the end, for a
// suspend): a terminal that answers does so within it, and an answer that
// came once the shell has the terminal would stand in its line as typed
// text. A test of a terminal that never answers may shorten the wait with
// VELLUMTONE_TEST_ANSWER_PATIENCE_MS (platform/test_delay.h).
timespec asked_at{};
constexpr int answer_patience_default_ms = 500;
int answer_patience_ms = answer_patience_default_ms;

int ms_since_asked() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int>((now.tv_sec - asked_at.tv_sec) * 1000 +
                            (now.tv_nsec - asked_at.tv_nsec) / 1000000);
}

// Waits for an answer still awaited, until the time a terminal that answers
// takes at most is over.
void await_answer() {
    // The question may still be held for the first frame.
    terminal_flush();
    key_reader_await_answer(answer_patience_ms - ms_since_asked());
}

// Gives the terminal back for a suspend and takes it again on continuing.
void suspend() {
    await_answer();
    give_back_for_suspend(terminal_rows);
    signals_stop_self();
    read_size();
    take_screen(terminal_rows);
    repaint_all();
}

void handle_signals() {
    const unsigned events = signals_take();
    if (events & signal_end) {
        process_set_status(128 + signals_end_signal());
        shut_down();
    }
    if (events & signal_suspend) suspend();
    if (events & signal_resume) {
        // Continued after a stop the program did not ask for: the modes and
        // the screen may have been changed meanwhile.
        handover_apply_modes();
        repaint_all();
    }
    if (events & signal_resize) take_new_size();
}

// The terminal hung up, closed or at its end is lost: the program ends as a
// hang-up ends it (the kernel sends the session SIGHUP with it; whichever of
// the two is seen first, the status is the same, 128 + SIGHUP).
[[noreturn]] void lose_terminal() {
    process_set_status(128 + SIGHUP);
    shut_down();
}

// Ctrl-C is the terminal's interrupt key, read here as a key: the program
// ends as one interrupted does, with 128 + SIGINT.
void quit_by_key() {
    process_set_status(128 + SIGINT);
    shut_down();
}

// Gathers keys; with `block` set, waits until there is one.
bool gather_keys(bool block) {
    for (;;) {
        handle_signals();
        key_reader_read();
        // Keys typed while the notice stands are not for the hidden screen;
        // Esc or q there ends the program, as Ctrl-C does.
        if (view_notice_shown()) {
            for (const KeyStroke& key : key_reader_keys()) {
                if (key.character == 27 || key.character == 'q' || key.character == 'Q') {
                    shut_down();
                }
            }
            key_reader_keys().clear();
        }
        if (!key_reader_keys().empty()) return true;
        if (!block) return false;
        // Only where the program waits: a frame is then complete.
        if (view_redraw_wanted()) present();
        key_reader_wait();
    }
}

[[noreturn]] void shut_down() {
    if (!shutting_down) {
        shutting_down = true;
        key_reader_keys().clear();
        if (shutdown_handler != nullptr) shutdown_handler();
    }
    process_end();
}

// A key already typed is taken without an update: the screen is shown only
// once the program would wait, so a burst of typed-ahead keys costs one.
bool device_key_waiting(bool wait) {
    if (!running || shutting_down) return true;
    if (gather_keys(false)) return true;
    if (!wait) return false;
    present();
    return gather_keys(true);
}

KeyStroke device_take_key() {
    // Nothing can wait for a key once the terminal is given back.
    if (!running || shutting_down) return enter_stroke;
    if (key_reader_keys().empty() && !gather_keys(false)) {
        present();
        gather_keys(true);
    }
    const KeyStroke key = key_reader_keys().front();
    key_reader_keys().pop_front();
    return key;
}

void device_bell() {
    if (!running || shutting_down) return;
    const std::string ring = terminfo_string("bel");
    terminal_write(ring.empty() ? terminfo_string("flash") : ring);
}

void device_show() {
    if (running && !shutting_down) present();
}

const ConsoleDevice terminal_keyboard = {device_key_waiting, device_take_key, device_bell,
                                         device_show};

// The terminal type as messages name it: through the same safe text as file
// names, so that no control byte of TERM reaches the terminal, and cut to
// its first 40 characters, where it is longer, with "..." after them.
std::string shown_type(const char* type) {
    constexpr std::size_t longest = 40;
    std::string safe;
    append_name_for_terminal(safe, type);
    std::u32string characters = utf8_decode(safe);
    if (characters.size() <= longest) return safe;
    characters.resize(longest);
    return utf8_encode(characters) + "...";
}

// Reads the type's description and says on standard error why the screen
// cannot be shown with it (unknown, no cursor addressing, nothing that
// makes marked names stand out); true where it can.
bool type_is_usable(const char* type) {
    bool no_database = false;
    if (!terminfo_load(type, terminal_output_fd, no_database)) {
        if (no_database) {
            std::fprintf(stderr, "vellumtone: no terminal description database was found.\n");
        } else {
            std::fprintf(stderr,
                         "vellumtone: the terminal type \"%s\" is not known here; set TERM to "
                         "the type of your terminal.\n",
                         shown_type(type).c_str());
        }
        return false;
    }
    if (!terminfo_has("cup")) {
        std::fprintf(stderr,
                     "vellumtone: the terminal type \"%s\" cannot place the cursor, which the "
                     "screen needs.\n",
                     shown_type(type).c_str());
        return false;
    }
    // Marked names need colours or at least one video attribute to stand
    // out from the others.
    const bool can_mark = terminfo_has("setaf") || terminfo_has("setf") || terminfo_has("rev") ||
                          terminfo_has("smso") || terminfo_has("bold") || terminfo_has("smul");
    if (!can_mark) {
        std::fprintf(stderr,
                     "vellumtone: the terminal type \"%s\" has neither colours nor reverse "
                     "video, bold or underline, which marked names need.\n",
                     shown_type(type).c_str());
        return false;
    }
    return true;
}

// Saves the terminal's modes before anything changes them, works out the
// program's and how the screen is taken, and sets up the signal handling.
// False, after saying why on standard error, where it cannot.
bool prepare_modes(const char* type, bool alternate_screen) {
    signals_save_terminal(terminal_input_fd);
    termios user_modes{};
    if (::tcgetattr(terminal_input_fd, &user_modes) != 0) {
        std::fprintf(stderr, "vellumtone: cannot take over the terminal \"%s\".\n",
                     shown_type(type).c_str());
        return false;
    }
    handover_prepare(program_modes_of(user_modes), alternate_screen, terminfo_has("Ss"));
    stream_waiter_prepare();
    if (signals_install() != 0) {
        std::fprintf(stderr, "vellumtone: cannot set up signal handling: %s.\n",
                     std::strerror(errno));
        return false;
    }
    return true;
}

// The terminal's answer to the start question, heard among the keys
// whenever it comes: the cursor's shape to give back, and the glyphs, drawn
// again where the answer contradicts what the locale said.
void take_answers(const Answers& answers) {
    load_locale();
    handover_keep_cursor_shape(answers.cursor_shape >= 0 ? answers.cursor_shape : 0);
    prepare_crash_restore();
    view_take_glyphs(choose_glyphs(answers.utf8));
}

// Gets the program's side ready: its strings, the screen's size, the
// renditions, the keys.
void get_ready() {
    terminfo_pad_for_line(::cfgetospeed(&handover_program_modes()));
    if (!read_size()) {
        terminal_rows = terminfo_number("lines");
        terminal_columns = terminfo_number("cols");
    }
    view_prepare_renditions();
    key_reader_prepare({quit_by_key, suspend, view_want_redraw, lose_terminal, take_answers});
}

// Loads the locale where that was left until the first frame was out;
// whether it did.
bool load_locale() {
    if (!locale_to_load) return false;
    locale_to_load = false;
    std::setlocale(LC_CTYPE, "");
    return true;
}

}  // namespace

int terminal_start() {
    const char* type = std::getenv("TERM");
    if (terminal_missing(type)) return 1;
    locale_to_load = locale_named_utf8();
    if (!locale_to_load) std::setlocale(LC_CTYPE, "");
    if (!type_is_usable(type)) return 1;
    const bool alternate_screen = terminfo_has("smcup") && terminfo_has("rmcup");
    if (!prepare_modes(type, alternate_screen)) return 1;
    // Before anything is written over it.
    if (!alternate_screen) console_memory = console_memory_save(terminal_output_fd);
    get_ready();
    // The screen is drawn at once in the glyphs the locale says the terminal
    // shows, and drawn again only where the terminal's answer contradicts
    // it: a terminal far away or one that never answers does not hold the
    // first frame back.
    view_prepare_glyphs(locale_to_load ? Glyphs::unicode : choose_glyphs(-1));
    prepare_crash_restore();
    // The question is asked only of terminals that can report the cursor's
    // place, and for the cursor's shape of a type that can set it; it goes
    // out with the bytes that take the screen, in the program's modes, so
    // that keys typed before the answer are read as keys (Enter as a
    // carriage return, Ctrl-\ as a byte rather than SIGQUIT) and not echoed.
    AnswerWait wait;
    wait.ask_shape = terminfo_has("Ss");
    const std::string question =
        start_question(wait.ask_shape, "", "", terminfo_fill("cup", 0, 0, Padding::left_out),
                       terminfo_string("u7", Padding::left_out));
    wait.awaited = !question.empty();
    key_reader_begin(wait);
    answer_patience_ms =
        test_delay_ms("VELLUMTONE_TEST_ANSWER_PATIENCE_MS", answer_patience_default_ms);
    ::clock_gettime(CLOCK_MONOTONIC, &asked_at);
    // Out with the first frame, in one write: the terminal gets the screen
    // taken and drawn at once.
    take_screen(terminal_rows, question, true);
    view_start(terminal_rows);
    running = true;
    return 0;
}

bool terminal_taken() {
    return running && !shutting_down;
}

void terminal_handle_signals() {
    handle_signals();
}

void terminal_present() {
    present();
}

const ConsoleDevice* terminal_device() {
    return &terminal_keyboard;
}

void terminal_set_shutdown(void (*handler)()) {
    shutdown_handler = handler;
}

void terminal_stop() {
    if (!running) return;
    signals_install_rest();
    load_locale();
    running = false;
    await_answer();
    give_back_screen_at_end(terminal_rows);
    console_memory_restore(console_memory);
    signals_restore_modes();
}
