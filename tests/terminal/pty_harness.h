// Runs the built program on a pseudo-terminal and reads its screen through
// libvterm, a real terminal emulator: glyphs, colours, the cursor, the
// alternate screen and the terminal's modes, as a user's terminal has them.
// Keys are sent through libvterm's keyboard, so the bytes are those a real
// terminal sends in the mode the program put it in.
//
// Waiting never sleeps for a fixed time: wait_until pumps the program's
// output until a condition holds or a deadline passes, and settle knows the
// program is idle when it has read every byte sent and is blocked in its key
// wait (from /proc), and a marker written behind its output on the terminal
// has come through, so everything it wrote before has been taken in.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pty {

// One cell of the emulated terminal. Colours are palette indexes (0 to 255);
// -1 is the terminal's default colour.
struct Cell {
    char32_t glyph = U' ';
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Options {
    std::string program;                  // default: the built vellumtone
    std::string term = "xterm-256color";  // empty: TERM not set
    std::string lang = "C.UTF-8";         // LANG; LC_ALL is never set
    std::string directory;                // working directory; default: a new empty one,
                                          // removed again with the session
    int rows = 25;
    int columns = 80;
    bool input_not_a_terminal = false;     // standard input from /dev/null
    std::string earlier_screen;            // written to the emulator before the start
    bool utf8 = true;                      // the emulator decodes UTF-8; else 8-bit bytes
    std::vector<std::string> environment;  // more NAME=value settings for the program
    std::vector<std::string> arguments;    // given to the program after its name
    long file_size_limit = -1;             // bytes a file may grow to (ulimit -f); -1: none
    // The emulator's answers to the program's questions (the cursor's place,
    // its shape) are held back until send_held_answers, as a terminal far
    // away or one that never answers would have them.
    bool answers_held = false;
};

class Session {
public:
    explicit Session(Options options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the program. False when the pseudo-terminal or the fork fails.
    bool start();

    // Keys, through the emulator's keyboard.
    void type(const std::string& utf8, VTermModifier modifiers = VTERM_MOD_NONE);
    void key(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    void function_key(int number);
    // Bytes written to the terminal as they stand, as a terminal of another
    // type might send them.
    void send_bytes(const std::string& bytes);
    // Sends the answers held back so far (Options::answers_held), and those
    // to come; whether there were any.
    bool send_held_answers();
    // Bytes written on the terminal by another process, over the program's
    // screen.
    void write_from_elsewhere(const std::string& bytes);
    // A new window size, as a terminal window resized by the user.
    void resize(int rows, int columns);
    // Ends the terminal's side of the line: the program sees a hang-up.
    void hang_up();
    void signal(int signal_number);

    // Pumps output until `condition` holds; false at the deadline.
    bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000);
    bool wait_for_text(int row, const std::string& text, int timeout_ms = 10000);
    // Until the program is idle in its key wait (or has ended), with all its
    // output taken in; false at the deadline.
    bool settle(int timeout_ms = 10000);
    // Until the program has ended; false at the deadline.
    bool wait_exit(int timeout_ms = 10000);
    // The program is blocked in a wait with a time limit: the short wait
    // for the rest of an escape sequence.
    bool in_timed_wait() const;
    // The program is asleep for a time (nanosleep, clock_nanosleep).
    bool asleep() const;

    // The screen, in screen coordinates from 1.
    std::string row_text(int row) const;  // UTF-8, trailing blanks kept
    std::string text_at(int column, int row, int length) const;
    Cell cell(int column, int row) const;
    int cursor_column() const;
    int cursor_row() const;
    bool cursor_visible() const { return cursor_visible_; }
    // The cursor's shape as the emulator has it (VTERM_PROP_CURSORSHAPE_*),
    // and whether it blinks.
    int cursor_shape() const { return cursor_shape_; }
    bool cursor_blinks() const { return cursor_blink_; }
    bool alternate_screen() const { return alternate_screen_; }
    // Whether the terminal reports the mouse, and the window title it shows.
    bool mouse_reporting() const { return mouse_ != VTERM_PROP_MOUSE_NONE; }
    const std::string& title() const { return title_; }
    // Whether the cursor keys and the keypad are in their application modes
    // (as the program puts them): what the emulator's keyboard would send.
    bool keypad_application_mode();
    // All rows, for failure messages.
    std::string dump() const;

    // The terminal's modes as the program's side of the line has them now,
    // and as they were before the program started.
    termios modes() const;
    const termios& modes_before_start() const { return modes_before_; }
    pid_t pid() const { return pid_; }
    bool running();
    // After the end: how the process ended, and the processor time it used.
    int exit_status() const { return exit_status_; }  // -1 when killed
    int exit_signal() const { return exit_signal_; }  // 0 when it exited
    double cpu_seconds() const { return cpu_seconds_; }
    // What the program wrote to standard error.
    std::string error_output();
    // Bytes sent to the program that wait unread on its side of the line.
    int unread_input() const;
    // Bytes the program has written to the terminal so far.
    std::size_t bytes_written() const { return bytes_from_program_; }
    // The write calls the running program has made so far (-1: not known).
    long long write_calls() const { return io_counter("syscw:"); }
    // Bytes the running program has read so far, from every file and the
    // terminal (-1: not known).
    long long bytes_read() const { return io_counter("rchar:"); }
    // Every byte the program has written to the terminal so far.
    const std::string& output() const { return output_; }
    const std::string& directory() const { return options_.directory; }
    // The path of the program's terminal (/dev/pts/N).
    std::string terminal_path() const;

    // The kernel function the program sleeps in ("pipe_read", ...).
    std::string kernel_wait() const;

    // Processor time the running program has used so far, in seconds.
    double cpu_seconds_so_far() const;
    // The times the running program has gone to sleep or been put aside for
    // another process so far (-1: not known); it stands still while the
    // program sleeps.
    long long context_switches() const;

private:
    void pump(int timeout_ms);
    void take_in(const char* bytes, std::size_t length);
    bool output_caught_up(int timeout_ms);
    void flush_keyboard();
    void reap(bool block);
    bool idle_in_key_wait() const;
    // 0: not blocked in a poll; 1: in one without a time limit; 2: with one.
    int poll_state() const;
    long long io_counter(const char* name) const;

    Options options_;
    bool own_directory_ = false;  // made for this session
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    int slave_ = -1;
    int error_pipe_ = -1;
    int pid_fd_ = -1;
    std::string error_text_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int exit_status_ = -1;
    int exit_signal_ = 0;
    double cpu_seconds_ = 0;
    std::size_t bytes_from_program_ = 0;
    bool cursor_visible_ = true;
    int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursor_blink_ = true;
    std::string output_;
    bool alternate_screen_ = false;
    int mouse_ = VTERM_PROP_MOUSE_NONE;
    std::string title_;
    termios modes_before_{};
    std::string held_answers_;

    // Bytes sent to the program, and what it had read, at the last settle.
    std::size_t bytes_sent_ = 0;
    std::size_t sent_at_settle_ = 0;
    long long read_at_settle_ = 0;
    // The marker written behind the program's output, while it is awaited,
    // and the bytes held back in case they begin it.
    std::string marker_;
    bool marker_seen_ = false;
    std::string held_back_;
    int markers_written_ = 0;

    static int on_termprop(VTermProp prop, VTermValue* value, void* user);
};

// A setting for Options::environment that shortens the program's second
// before the bar tells of a read or write that is stuck
// (platform/test_delay.h), for a test that would sit through it.
inline const std::string short_waiting_notice = "VELLUMTONE_TEST_WAITING_NOTICE_MS=20";

// A setting for Options::environment that shortens how long the program's
// end waits for a terminal's answer still awaited, for a test whose
// terminal never answers.
inline const std::string short_answer_patience = "VELLUMTONE_TEST_ANSWER_PATIENCE_MS=20";

// A setting for Options::environment that has the bar of a long read come
// up at once rather than after its moment, for a test that waits for it.
inline const std::string short_read_notice = "VELLUMTONE_TEST_READ_NOTICE_MS=1";

// A setting for Options::environment that shortens how long a lone Esc
// waits for the rest of an escape sequence, for a test that sends every
// key whole in one write.
inline const std::string short_escape_delay = "VELLUMTONE_TEST_ESCAPE_DELAY_MS=2";

// Whether the bytes hold a UTF-8 sequence of two bytes or more.
bool holds_utf8(const std::string& bytes);

// Termios modes compared field by field, for assertions.
bool same_modes(const termios& a, const termios& b);
std::string describe_modes(const termios& modes);

// A new empty folder for a run (empty when none can be made), and whether it
// is still empty.
std::string make_empty_directory();
std::vector<std::string> directory_entries(const std::string& path);

}  // namespace pty
