/*
 * Runs a program on a pseudo-terminal of its own and shows its output in a libvterm emulator, so
 * that a test can press keys and read the screen. Keys go through the emulator, which turns them
 * into bytes for flush_keyboard() to write to the master side; pump() reads the program's output
 * there and hands it to take_in(), which feeds the emulator. The waits are loops around pump(), so
 * the screen moves on only while one of them, or another method that pumps, is running. The parent
 * holds the slave side open too, to read modes and unread input and to write markers. start() must
 * come before keys and waits; settle() then tells from /proc and a marker when the program has
 * dealt with its input.
 */
#include "tests/terminal/pty_harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/utf8.h"

namespace pty {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps a timeout its full length even if the system's time of day is changed
// during a test.
Clock::time_point deadline_after(int timeout_ms) {
    return Clock::now() + std::chrono::milliseconds(timeout_ms);
}

// Gives the palette index, or -1 for the terminal's default colour. The default is asked about
// first because it is a flag that libvterm sets beside the colour's own kind.
int colour_index(const VTermColor& colour, bool foreground) {
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return -1;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return -2;  // a direct colour, which the program never asks for
}

// Writes in as many pieces as the descriptor accepts. The master is non-blocking after start(), so
// a full terminal gives EAGAIN and a wait of up to 100 ms for room; any other error drops the rest
// without a report.
void write_all(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            ::poll(&out, 1, 100);
            continue;
        }
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

// A process that is gone, or a file that may not be read, gives an empty string, which the callers
// take as "not known".
std::string read_proc(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

Session::Session(Options options) : options_(std::move(options)) {
    if (options_.program.empty()) options_.program = VELLUMTONE_BINARY;
    if (options_.directory.empty()) {
        options_.directory = make_empty_directory();
        // Only a directory made here is removed by the destructor. The /tmp fallback and a
        // directory given by the test are left alone.
        own_directory_ = !options_.directory.empty();
        if (!own_directory_) options_.directory = "/tmp";
    }
    vt_ = vterm_new(options_.rows, options_.columns);
    vterm_set_utf8(vt_, options_.utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    // Static because libvterm keeps the pointer, not a copy. The one callback set is told of
    // changes to terminal properties such as the title or the cursor's visibility.
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr, &Session::on_termprop, nullptr, nullptr, nullptr, nullptr,
    };
    // The emulator keeps this pointer, so the session must stay at one address for its whole life.
    // The callbacks are set before the reset, so that the properties the reset announces reach the
    // fields as well.
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    // Goes straight to the emulator as what was on the screen before the program began; it counts
    // neither in output_ nor in bytes_from_program_.
    if (!options_.earlier_screen.empty()) {
        vterm_input_write(vt_, options_.earlier_screen.data(), options_.earlier_screen.size());
    }
}

Session::~Session() {
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        // Waits for the killed program, so that it leaves no zombie and writes nothing more into
        // the directory removed below.
        reap(true);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    if (error_pipe_ >= 0) ::close(error_pipe_);
    if (pid_fd_ >= 0) ::close(pid_fd_);
    vterm_free(vt_);
    if (own_directory_) {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(options_.directory, ignored);
    }
}

// libvterm calls this while it takes in output, so the fields it sets are as fresh as the last
// pump().
int Session::on_termprop(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<Session*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) session->alternate_screen_ = value->boolean;
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) session->cursor_shape_ = value->number;
    if (prop == VTERM_PROP_CURSORBLINK) session->cursor_blink_ = value->boolean;
    if (prop == VTERM_PROP_MOUSE) session->mouse_ = value->number;
    if (prop == VTERM_PROP_TITLE) session->title_ = value->string != nullptr ? value->string : "";
    return 1;
}

bool Session::keypad_application_mode() {
    // Keys made here are read back from the emulator, not sent.
    char buffer[64];
    // Empties the buffer first: bytes already waiting there would be taken for the two keys made
    // below.
    while (vterm_output_read(vt_, buffer, sizeof(buffer)) > 0) {
    }
    std::string bytes;
    for (VTermKey key : {VTERM_KEY_UP, VTERM_KEY_KP_ENTER}) {
        vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
        const std::size_t n = vterm_output_read(vt_, buffer, sizeof(buffer));
        bytes.append(buffer, n);
    }
    // Normal modes: ESC [ A and a line feed; application: ESC O A and ESC O M.
    return bytes != "\033[A\n";
}

bool Session::start() {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options_.rows);
    size.ws_col = static_cast<unsigned short>(options_.columns);
    // The size is set as the terminal is made, so the program finds it right from its first look.
    // The modes are noted before the fork, while the program cannot have changed them.
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return false;
    // Standard error gets a pipe instead of the terminal, which keeps messages apart from the
    // screen. Both ends close on exec; the copy that dup2 puts on descriptor 2 does not, and so
    // reaches the program.
    int error_fds[2];
    if (::pipe2(error_fds, O_CLOEXEC) != 0) return false;
    ::tcgetattr(slave_, &modes_before_);

    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        ::setsid();
        ::ioctl(slave_, TIOCSCTTY, 0);
        // With /dev/null as its input the program still has the terminal as standard output and as
        // its controlling terminal, which setsid and TIOCSCTTY gave it in that order: only a
        // session's leader can take one.
        const int input = options_.input_not_a_terminal ? ::open("/dev/null", O_RDONLY) : slave_;
        ::dup2(input, 0);
        ::dup2(slave_, 1);
        ::dup2(error_fds[1], 2);
        // This also closes the child's copy of the master. If that stayed open, closing the
        // parent's in hang_up() would not hang up the line.
        for (int fd = 3; fd < 256; ++fd) ::close(fd);
        // A signal that dumps core must leave no file behind.
        rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        // A negative limit means none, while 0 is a real limit that lets no file grow.
        if (options_.file_size_limit >= 0) {
            const auto limit = static_cast<rlim_t>(options_.file_size_limit);
            rlimit file_size{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &file_size);
        }
        if (::chdir(options_.directory.c_str()) != 0) _exit(126);
        ::clearenv();
        ::setenv("PATH", "/usr/bin:/bin", 1);
        ::setenv("HOME", options_.directory.c_str(), 1);
        if (!options_.term.empty()) ::setenv("TERM", options_.term.c_str(), 1);
        if (!options_.lang.empty()) ::setenv("LANG", options_.lang.c_str(), 1);
        // Applied last and with overwriting, so a test can replace PATH, HOME, TERM or LANG here
        // too.
        for (const std::string& setting : options_.environment) {
            const std::size_t equals = setting.find('=');
            ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        // The pointers lead into the strings of options_, which stay in place until execv replaces
        // the process; execv needs the closing null.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(options_.program.c_str()));
        for (const std::string& argument : options_.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(options_.program.c_str(), argv.data());
        // _exit leaves without running the exit handlers or flushing the buffers copied from the
        // test process. A failed start thus shows as exit status 127, and a failed chdir as 126.
        _exit(127);
    }
    ::close(error_fds[1]);
    // Becomes readable when the program ends, which then wakes the waits
    // (-1 where the kernel has no pidfds: they look every few milliseconds).
    pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    error_pipe_ = error_fds[0];
    ::fcntl(error_pipe_, F_SETFL, O_NONBLOCK);
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
    return true;
}

// Sends whatever the emulator has to say, both keys and its answers to queries. All of it counts
// in bytes_sent_, against which settle() checks what the program has read.
void Session::flush_keyboard() {
    char buffer[4096];
    for (;;) {
        const std::size_t n = vterm_output_read(vt_, buffer, sizeof(buffer));
        if (n == 0) break;
        bytes_sent_ += n;
        write_all(master_, buffer, n);
    }
}

void Session::type(const std::string& utf8, VTermModifier modifiers) {
    // The emulator's output buffer holds only a few dozen bytes: each
    // character is sent before the next one is made.
    for (char32_t c : utf8_decode(utf8)) {
        vterm_keyboard_unichar(vt_, c, modifiers);
        flush_keyboard();
    }
}

void Session::key(VTermKey key, VTermModifier modifiers) {
    vterm_keyboard_key(vt_, key, modifiers);
    flush_keyboard();
}

void Session::function_key(int number) {
    key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)));
}

void Session::send_bytes(const std::string& bytes) {
    bytes_sent_ += bytes.size();
    write_all(master_, bytes.data(), bytes.size());
}

// Writes on the slave side as another process on the same terminal would. The text reaches the
// screen like the program's output, but not the program's own write counter.
void Session::write_from_elsewhere(const std::string& bytes) {
    write_all(slave_, bytes.data(), bytes.size());
}

void Session::resize(int rows, int columns) {
    // Output already waiting was laid out for the old size and must reach the emulator before that
    // changes.
    pump(0);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // The emulator changes before the ioctl, because the ioctl sends SIGWINCH and the program may
    // redraw at once. options_ follows, as row_text() and dump() take their bounds from it.
    vterm_set_size(vt_, rows, columns);
    options_.rows = rows;
    options_.columns = columns;
    ::ioctl(master_, TIOCSWINSZ, &size);
}

void Session::hang_up() {
    // Takes in what is still unread, which is lost once the master is closed.
    pump(0);
    ::close(master_);
    // With -1 poll passes over the entry, output_caught_up() returns at once and the destructor
    // does not close the descriptor again.
    master_ = -1;
}

void Session::signal(int signal_number) {
    // Once the program has been reaped its number may belong to another process, so nothing is
    // sent then.
    if (pid_ > 0 && !ended_) ::kill(pid_, signal_number);
}

// One round of input and output: waits up to timeout_ms for something to happen, then reads all
// there is. With 0 it takes only what is already waiting.
void Session::pump(int timeout_ms) {
    // Output, or the program's end, ends the wait.
    pollfd watched[2] = {{master_, POLLIN, 0}, {ended_ ? -1 : pid_fd_, POLLIN, 0}};
    if (::poll(watched, 2, timeout_ms) <= 0) return;
    if (watched[1].revents != 0) reap(false);
    if (watched[0].revents == 0) return;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof(buffer));
        // The master does not block: a read with nothing left fails, and that ends the loop.
        if (n <= 0) break;
        take_in(buffer, static_cast<std::size_t>(n));
    }
    vterm_screen_flush_damage(screen_);
    // Answers the emulator gives to the program's queries go back to it,
    // unless they are held back.
    if (options_.answers_held) {
        char answer[4096];
        for (std::size_t n; (n = vterm_output_read(vt_, answer, sizeof(answer))) > 0;)
            held_answers_.append(answer, n);
        return;
    }
    flush_keyboard();
}

bool Session::send_held_answers() {
    // Gathers the latest answers while they are still held, so that they go out in order with the
    // earlier ones.
    pump(0);
    options_.answers_held = false;
    const bool any = !held_answers_.empty();
    send_bytes(held_answers_);
    held_answers_.clear();
    return any;
}

// Feeds the program's output to the emulator, taking out the marker.
void Session::take_in(const char* bytes, std::size_t length) {
    // With no marker under way, the output passes through untouched.
    if (marker_.empty()) {
        bytes_from_program_ += length;
        output_.append(bytes, length);
        vterm_input_write(vt_, bytes, length);
        return;
    }
    // The marker may arrive split between two reads, so the tail kept from the last one is put in
    // front of the new bytes.
    std::string text = held_back_ + std::string(bytes, length);
    held_back_.clear();
    const std::size_t at = text.find(marker_);
    std::string before;
    if (at != std::string::npos) {
        before = text.substr(0, at);
        const std::string after = text.substr(at + marker_.size());
        marker_.clear();
        marker_seen_ = true;
        bytes_from_program_ += before.size() + after.size();
        output_ += before + after;
        vterm_input_write(vt_, before.data(), before.size());
        vterm_input_write(vt_, after.data(), after.size());
        return;
    }
    // Keep back a tail that could be the start of the marker.
    std::size_t keep = 0;
    // Tries the longest tail first, at most one byte short of the marker, since a whole one was
    // found above. Text ending in ESC [ matches the marker's first two bytes: those two are held
    // back and the rest goes to the emulator now.
    for (std::size_t k = std::min(text.size(), marker_.size() - 1); k > 0; --k) {
        if (text.compare(text.size() - k, k, marker_, 0, k) == 0) {
            keep = k;
            break;
        }
    }
    held_back_ = text.substr(text.size() - keep);
    text.resize(text.size() - keep);
    bytes_from_program_ += text.size();
    output_ += text;
    vterm_input_write(vt_, text.data(), text.size());
}

// Writes a marker on the program's side of the line and reads until it
// comes back: the terminal delivers output in order, so all that was
// written before it has then arrived.
bool Session::output_caught_up(int timeout_ms) {
    if (master_ < 0) return true;
    // The number makes each marker different, so one that comes late from an earlier call is not
    // taken for this one.
    marker_ = "\x1b[vellumtone-harness-" + std::to_string(++markers_written_) + "]";
    marker_seen_ = false;
    write_all(slave_, marker_.data(), marker_.size());
    const auto deadline = deadline_after(timeout_ms);
    while (!marker_seen_ && Clock::now() < deadline) pump(10);
    if (!marker_seen_) {
        marker_.clear();
        return false;
    }
    return true;
}

void Session::reap(bool block) {
    if (pid_ <= 0 || ended_) return;
    int status = 0;
    rusage usage{};
    // Without block, wait4 returns 0 while the program still runs and nothing changes here. It can
    // collect a process only once, so the status and the processor time are stored now.
    const pid_t done = ::wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
    if (done != pid_) return;
    ended_ = true;
    if (WIFEXITED(status)) exit_status_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) exit_signal_ = WTERMSIG(status);
    // User and system time together: 1 s and 250000 µs of user time with 500000 µs of system time
    // make 1.75.
    cpu_seconds_ = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec / 1e6;
}

bool Session::running() {
    reap(false);
    return pid_ > 0 && !ended_;
}

// Checks the condition before the time, so a timeout of 0 still gives it one look. When the
// program has ended, the condition's last answer is final and the wait does not run on to its
// deadline.
bool Session::wait_until(const std::function<bool()>& condition, int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        pump(0);
        if (condition()) return true;
        if (Clock::now() >= deadline) return false;
        if (!running()) {
            // Everything the program wrote is in the terminal now.
            pump(0);
            return condition();
        }
        pump(20);
    }
}

bool Session::wait_for_text(int row, const std::string& text, int timeout_ms) {
    return wait_until([&] { return row_text(row).find(text) != std::string::npos; }, timeout_ms);
}

// Returns 1 for a poll without a time limit, 2 for one with a limit and 0 for anything else.
// /proc/PID/syscall holds the call's decimal number and then its arguments in hexadecimal, or
// "running" when the program is not blocked.
int Session::poll_state() const {
    std::istringstream fields(read_proc(pid_, "syscall"));
    std::string number;
    std::string argument[3];
    fields >> number >> argument[0] >> argument[1] >> argument[2];
    if (number == "running" || number.empty()) return 0;
    const long call = std::strtol(number.c_str(), nullptr, 10);
    const unsigned long long third = std::strtoull(argument[2].c_str(), nullptr, 16);
#if defined(__x86_64__)
    // The time limit is a 32-bit int in a wider register, so only its low half counts: 0xFFFFFFFF
    // there is -1, no limit.
    if (call == 7) return static_cast<int>(third & 0xFFFFFFFFu) == -1 ? 1 : 2;  // poll(fds, n, ms)
    if (call == 271) return third == 0 ? 1 : 2;  // ppoll(fds, n, timeout or NULL, ...)
#elif defined(__aarch64__)
    if (call == 73) return third == 0 ? 1 : 2;  // ppoll(fds, n, timeout or NULL, ...)
#endif
    // On other processors no wait is recognised, so settle() can succeed only when the program
    // ends.
    return 0;
}

// Blocked in a poll without a time limit: the program's wait for a key, not
// the short wait for the rest of an escape sequence.
bool Session::idle_in_key_wait() const {
    return poll_state() == 1;
}

bool Session::in_timed_wait() const {
    return poll_state() == 2;
}

int Session::unread_input() const {
    int unread = 0;
    ::ioctl(slave_, FIONREAD, &unread);
    return unread;
}

bool Session::asleep() const {
    std::istringstream fields(read_proc(pid_, "syscall"));
    std::string number;
    fields >> number;
    if (number == "running" || number.empty()) return false;
    const long call = std::strtol(number.c_str(), nullptr, 10);
#if defined(__x86_64__)
    return call == 35 || call == 230;  // nanosleep, clock_nanosleep
#elif defined(__aarch64__)
    // The same two calls under this processor's numbers.
    return call == 101 || call == 115;
#else
    return false;
#endif
}

// Reads pairs such as "rchar: 5120" until the name fits, colon included. -1 means that the counter
// was not found.
long long Session::io_counter(const char* name) const {
    std::istringstream lines(read_proc(pid_, "io"));
    std::string field;
    long long value = 0;
    while (lines >> field >> value) {
        if (field == name) return value;
    }
    return -1;
}

// Waits until the program has read its input, written its answer and gone back to waiting for a
// key. An ended program counts as settled; false means that the time ran out.
bool Session::settle(int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        pump(0);
        if (!running()) {
            pump(0);
            return true;
        }
        // Every byte sent since the last settle has been read (the count
        // also holds what it read from files, never less), none waits in the
        // terminal, and the program is back in its wait for a key.
        int unread = 0;
        ::ioctl(slave_, FIONREAD, &unread);
        const long long read_now = io_counter("rchar:");
        // Both sides are counted from the last settle: after three bytes sent, rchar must have
        // grown by at least three.
        const bool all_read =
            read_now - read_at_settle_ >= static_cast<long long>(bytes_sent_ - sent_at_settle_);
        if (all_read && unread == 0 && idle_in_key_wait()) {
            // The write count is taken before the marker goes out and compared after it returns.
            // If it has moved, or the program has left its wait, something was written meanwhile
            // and the loop goes round again.
            const long long written = io_counter("wchar:");
            if (output_caught_up(std::max(
                    0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            deadline - Clock::now())
                                            .count()))) &&
                idle_in_key_wait() && io_counter("wchar:") == written) {
                // The new starting point for the next settle, set only on success, so that input
                // not yet dealt with stays in the count.
                sent_at_settle_ = bytes_sent_;
                read_at_settle_ = io_counter("rchar:");
                return true;
            }
        }
        if (Clock::now() >= deadline) return false;
        pump(5);
    }
}

// Only waits: a program still running at the deadline is left running. The last pump() after the
// end brings in its final output.
bool Session::wait_exit(int timeout_ms) {
    const auto deadline = deadline_after(timeout_ms);
    for (;;) {
        pump(0);
        if (!running()) {
            pump(0);
            return true;
        }
        if (Clock::now() >= deadline) return false;
        pump(20);
    }
}

std::string Session::row_text(int row) const {
    std::u32string glyphs;
    for (int column = 1; column <= options_.columns; ++column) glyphs += cell(column, row).glyph;
    return utf8_encode(glyphs);
}

std::string Session::text_at(int column, int row, int length) const {
    std::u32string glyphs;
    for (int i = 0; i < length; ++i) glyphs += cell(column + i, row).glyph;
    return utf8_encode(glyphs);
}

// Columns and rows count from 1 here and from 0 in libvterm. A place off the screen gives a
// default Cell.
Cell Session::cell(int column, int row) const {
    VTermScreenCell raw{};
    Cell out;
    if (!vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw)) return out;
    // An empty cell holds 0 and reads as a space, so rows keep their full width. Only the first
    // character is taken, without any combining marks.
    out.glyph = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
    out.foreground = colour_index(raw.fg, true);
    out.background = colour_index(raw.bg, false);
    out.bold = raw.attrs.bold;
    out.blink = raw.attrs.blink;
    out.reverse = raw.attrs.reverse;
    out.underline = raw.attrs.underline != 0;
    return out;
}

int Session::cursor_column() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position.col + 1;
}

int Session::cursor_row() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position.row + 1;
}

std::string Session::dump() const {
    std::string out;
    for (int row = 1; row <= options_.rows; ++row) {
        char label[16];
        std::snprintf(label, sizeof(label), "%2d|", row);
        out += label + row_text(row) + "|\n";
    }
    return out;
}

termios Session::modes() const {
    termios modes{};
    ::tcgetattr(slave_, &modes);
    return modes;
}

// Returns all that has come since the start, not just what is new. The pipe does not block, so
// this can be called while the program runs.
std::string Session::error_output() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(error_pipe_, buffer, sizeof(buffer));
        if (n <= 0) break;
        error_text_.append(buffer, static_cast<std::size_t>(n));
    }
    return error_text_;
}

std::string Session::terminal_path() const {
    char name[64] = {};
    return ::ptsname_r(master_, name, sizeof(name)) == 0 ? name : "";
}

std::string Session::kernel_wait() const {
    return read_proc(pid_, "wchan");
}

double Session::cpu_seconds_so_far() const {
    // Fields 14 and 15 of /proc/PID/stat, counted after the command's name.
    const std::string stat = read_proc(pid_, "stat");
    // The name stands in brackets and may itself hold spaces or brackets, so the last closing one
    // is looked for.
    const std::size_t end_of_name = stat.rfind(')');
    if (end_of_name == std::string::npos) return -1;
    std::istringstream fields(stat.substr(end_of_name + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    // Two characters on from the bracket comes the state, which is field 3. The times are in clock
    // ticks: 250 of them at 100 a second make 2.5 seconds.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) user = std::atoll(field.c_str());
        if (index == 15) {
            system = std::atoll(field.c_str());
            break;
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

long long Session::context_switches() const {
    std::istringstream lines(read_proc(pid_, "status"));
    std::string line;
    long long total = 0;
    int found = 0;
    while (std::getline(lines, line)) {
        for (const char* name : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
            // Matches only at the start of the line, so "voluntary" is not also found inside
            // "nonvoluntary".
            if (line.rfind(name, 0) == 0) {
                total += std::atoll(line.c_str() + std::strlen(name));
                ++found;
            }
        }
    }
    // A total from one line alone would mislead, so both must have been found.
    return found == 2 ? total : -1;
}

// Whether the bytes hold a UTF-8 sequence of two bytes or more.
bool holds_utf8(const std::string& bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        // Looks at the lead byte and one byte after it: C3 A4 is a sequence, while E4 followed by
        // a plain letter is not.
        if (lead >= 0xC2 && lead <= 0xF4 && next >= 0x80 && next <= 0xBF) return true;
    }
    return false;
}

// Compares field by field, since a memcmp of the whole structures would also take in any padding.
bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof(a.c_cc)) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describe_modes(const termios& modes) {
    char text[128];
    std::snprintf(text, sizeof(text), "iflag %#o oflag %#o cflag %#o lflag %#o",
                  static_cast<unsigned>(modes.c_iflag), static_cast<unsigned>(modes.c_oflag),
                  static_cast<unsigned>(modes.c_cflag), static_cast<unsigned>(modes.c_lflag));
    return text;
}

// Returns an empty string on failure, on which the constructor falls back to /tmp.
std::string make_empty_directory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vellumtone-pty-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so it needs a writable copy with its closing
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return "";
    return name.data();
}

// A folder that cannot be opened looks the same as an empty one. The names come in whatever order
// readdir gives them.
std::vector<std::string> directory_entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) return names;
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

}  // namespace pty
