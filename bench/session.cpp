// A program on a pseudo-terminal, read through libvterm.
#include "bench/session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "console/utf8.h"

namespace bench {

namespace {

// The default flags are tested first because libvterm sets them beside a palette or RGB value,
// which would otherwise be taken for a chosen colour. A direct colour of 255, 128, 0 becomes
// 0x1FF8000, so it cannot collide with a palette index.
int colour_of(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return colour_default;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    return rgb_flag | (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}

// The caller owns the returned VTerm and must call vterm_free on it; the screen stored through
// `screen` belongs to it and goes with it. The reset comes last, so the terminal starts blank
// before any bytes are fed to it.
VTerm* new_terminal(int rows, int columns, VTermScreen** screen) {
    VTerm* vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    *screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(*screen, 1);
    // Damage is reported cell by cell; merged into larger rectangles it would mark cells in
    // `touched_` that the program never wrote.
    vterm_screen_set_damage_merge(*screen, VTERM_DAMAGE_CELL);
    vterm_screen_reset(*screen, 1);
    return vt;
}

// The size comes from the terminal itself, so live sessions and replays share this. Cursor
// visibility has to be passed in: libvterm announces it through the property callback, and each
// owner keeps the last value it was told.
Snapshot read_screen(VTerm* vt, VTermScreen* screen, bool cursor_visible) {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt, &rows, &columns);
    Snapshot shot(rows, columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            VTermScreenCell cell;
            vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
            Cell& out = shot.at(row, column);
            // A cell that was erased or never written holds 0; stored as a space it compares equal
            // to a written one. Only the first code point is kept, so combining marks do not take
            // part in comparisons.
            out.character = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
            out.pen.foreground = colour_of(cell.fg, true);
            out.pen.background = colour_of(cell.bg, false);
            out.pen.bold = cell.attrs.bold;
            out.pen.italic = cell.attrs.italic;
            out.pen.underline = cell.attrs.underline != 0;
            out.pen.blink = cell.attrs.blink;
            out.pen.reverse = cell.attrs.reverse;
        }
    }
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
    shot.cursor_row = cursor.row;
    shot.cursor_column = cursor.col;
    shot.cursor_visible = cursor_visible;
    return shot;
}

// Stricter than looks_same: blanks that differ in an invisible attribute count as different here.
// The cursor is left out.
bool same_cells(const Snapshot& a, const Snapshot& b) {
    return a.cells == b.cells;
}

// Reads to the end of the stream rather than by size, since files in /proc report a size of 0. A
// file that cannot be opened gives an empty string, which the callers take as "no information".
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Is `number` one of the calls in which a program blocks for input?
bool is_input_wait(long number) {
    // The older calls are guarded because some architectures do not define them and have just the
    // newer forms. The descriptor is not looked at, so a read from a pipe or file counts too.
    switch (number) {
        case SYS_read:
        case SYS_ppoll:
        case SYS_pselect6:
        case SYS_epoll_pwait:
#ifdef SYS_poll
        case SYS_poll:
#endif
#ifdef SYS_select
        case SYS_select:
#endif
#ifdef SYS_epoll_wait
        case SYS_epoll_wait:
#endif
#ifdef SYS_epoll_pwait2
        case SYS_epoll_pwait2:
#endif
            return true;
        default:
            return false;
    }
}

// This type may be written from a signal handler while the main flow reads it. Nothing clears it
// again, so a requested stop holds for all sessions.
volatile std::sig_atomic_t stop_flag = 0;

}  // namespace

// Does nothing but store the flag, so a signal handler may call it.
void request_stop() {
    stop_flag = 1;
}

bool stop_requested() {
    return stop_flag != 0;
}

// The monotonic clock does not jump when the wall clock is set, and it is common to all processes,
// so the stamp the child takes before exec can be compared with times taken here.
double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The program is ended before anything is released, because wait_exit still pumps the master and
// feeds the terminal.
Session::~Session() {
    if (running()) {
        // The process group of the program started here, and only it.
        kill(-pid_, SIGTERM);
        // Two seconds are allowed for a clean end. After request_stop, wait_exit returns false at
        // once and the kill follows without that delay.
        if (!wait_exit(2.0)) {
            kill(-pid_, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends, and it reaps the child so that
            // no zombie stays behind.
            waitpid(pid_, &status_, 0);
        }
    }
    // Each resource is tested on its own because start can fail part way and leaves what it had
    // already acquired to this destructor.
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (exec_stamp_ != nullptr) munmap(exec_stamp_, sizeof(double));
    if (vt_ != nullptr) vterm_free(vt_);
}

// `argv` must not be empty, and its first entry is used as a path: execve does not search PATH. On
// failure `error` says why. On success the exec has already happened, and the terminal is ready to
// receive output.
bool Session::start(const std::vector<std::string>& argv,
                    const std::vector<std::string>& environment, const std::string& directory,
                    std::string& error) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    // The mapping is shared so that the child's write to it reaches the parent; ordinary memory is
    // separate after the fork.
    void* stamp =
        mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (stamp == MAP_FAILED) {
        error = "cannot map the start stamp";
        return false;
    }
    exec_stamp_ = static_cast<double*>(stamp);
    *exec_stamp_ = 0;

    // A pipe that closes on exec: a byte in it means the exec failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = "cannot make a pipe";
        return false;
    }
    // Both arrays are built before the fork, leaving the child nothing to allocate between fork
    // and exec. They point into the caller's strings, which stay unchanged until then, and each
    // ends in the null pointer that execve requires.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) {
        error = "cannot fork";
        return false;
    }
    if (pid_ == 0) {
        close(master_);
        close(report[0]);
        // login_tty starts a new session with the slave as its controlling terminal and as
        // descriptors 0, 1 and 2. That makes the child leader of its own process group, which is
        // what lets the destructor signal `-pid_`.
        if (login_tty(slave_) != 0 || chdir(directory.c_str()) != 0) {
            int code = errno;
            (void)!write(report[1], &code, sizeof code);
            _exit(127);
        }
        // Keeps descriptors inherited from the harness out of the program. The report pipe is
        // spared, since a failed exec must still be told through it; a successful one closes it.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != report[1]) close(fd);
        *exec_stamp_ = now_seconds();
        execve(args[0], args.data(), env.data());
        int code = errno;
        (void)!write(report[1], &code, sizeof code);
        _exit(127);
    }
    // The parent's copy of the write end has to go first, or the read below would never see the
    // end of the pipe. That read blocks until the exec succeeds, giving 0 bytes, or fails, giving
    // the child's errno; either way the exec stamp is settled by then.
    close(report[1]);
    int code = 0;
    ssize_t got = read(report[0], &code, sizeof code);
    close(report[0]);
    if (got > 0) {
        // The child is on its way to _exit, so it is reaped here and marked as ended; child_gone
        // then answers without waiting for it a second time.
        waitpid(pid_, &status_, 0);
        exited_ = true;
        error = "cannot start " + argv[0] + ": " + std::strerror(code);
        return false;
    }
    // pump reads until nothing is left and write_to_program waits for room on EAGAIN; both depend
    // on the master not blocking.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

    vt_ = new_terminal(rows, columns, &screen_);
    // The table is static because libvterm keeps the pointer rather than a copy. It also keeps
    // `this`, so the session must stay at the same address from here on.
    static const VTermScreenCallbacks callbacks = {&Session::on_damage,
                                                   nullptr,
                                                   nullptr,
                                                   &Session::on_property,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr,
                                                   nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    return true;
}

// The end row and column are exclusive: columns 5 to 8 of one row mark cells 5, 6 and 7. Marks add
// up until clear_log, and the bounds test keeps the index within the flags.
int Session::on_damage(VTermRect rect, void* user) {
    auto* self = static_cast<Session*>(user);
    for (int row = rect.start_row; row < rect.end_row; ++row)
        for (int column = rect.start_col; column < rect.end_col; ++column)
            if (row >= 0 && row < rows && column >= 0 && column < columns)
                self->touched_[static_cast<std::size_t>(row * columns + column)] = true;
    return 1;
}

// Keeps the latest cursor visibility for snapshot. Returning 1 tells libvterm that the property
// was handled.
int Session::on_property(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<Session*>(user);
    if (property == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
    return 1;
}

// Waits up to `timeout_ms` for output, then takes all there is and returns the number of bytes.
// Each read becomes one timed chunk in the log and is fed to the terminal, whose answers are then
// sent on or held back. Since held answers leave from here, they go out only while somebody keeps
// pumping.
std::size_t Session::pump(int timeout_ms) {
    send_held_answers();
    if (!held_answers_.empty()) {
        // The wait is cut short so that held answers leave on time. The added 1 rounds up: answers
        // due in 12.4 ms give 13, so the poll does not end just before they may be sent.
        const int due_ms = static_cast<int>((answers_due_ - now_seconds()) * 1e3) + 1;
        timeout_ms = std::max(0, std::min(timeout_ms, due_ms));
    }
    std::size_t total = 0;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return 0;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(master_, buffer, sizeof buffer);
        // The usual end is EAGAIN, when the output has been drained.
        if (got <= 0) break;
        log_.push_back(Chunk{now_seconds(), std::string(buffer, static_cast<std::size_t>(got))});
        vterm_input_write(vt_, buffer, static_cast<std::size_t>(got));
        // What the terminal says back to output: its answers.
        if (answer_delay_ != 0)
            hold_answers();
        else
            forward_replies();
        total += static_cast<std::size_t>(got);
    }
    return total;
}

// The terminal's output is emptied even when the answers are dropped, so that they cannot go out
// later along with a key. The delay runs from the first answer held; later ones join it and leave
// at the same time.
void Session::hold_answers() {
    char buffer[4096];
    for (;;) {
        std::size_t got = vterm_output_read(vt_, buffer, sizeof buffer);
        if (got == 0) break;
        if (answer_delay_ < 0) continue;  // a terminal that never answers
        if (held_answers_.empty()) answers_due_ = now_seconds() + answer_delay_;
        held_answers_.append(buffer, got);
    }
}

// The buffer is emptied before writing, since pump and settle take a non-empty one to mean that
// answers are still to come.
void Session::send_held_answers() {
    if (held_answers_.empty() || now_seconds() < answers_due_) return;
    std::string answers;
    answers.swap(held_answers_);
    write_to_program(answers.data(), answers.size());
}

// Keys and answers both pass through libvterm's output buffer, so they leave in the order they
// were made. While a burst is held, the bytes just stay in that buffer.
void Session::forward_replies() {
    if (holding_) return;
    char buffer[4096];
    for (;;) {
        std::size_t got = vterm_output_read(vt_, buffer, sizeof buffer);
        if (got == 0) break;
        if (!write_to_program(buffer, got)) return;
    }
}

// Returns once all bytes are written, or false on an error other than a full queue.
bool Session::write_to_program(const char* bytes, std::size_t size) {
    // The first write since the last settled state records how much the program had read so far.
    // This must come before any byte is sent, or a quick reader's bytes would already be in the
    // baseline and settle would wait for them in vain.
    if (!counting_) {
        counting_ = true;
        read_at_send_ = read_bytes(reader());
    }
    sent_since_wait_ += static_cast<long long>(size);
    std::size_t done = 0;
    while (done < size) {
        ssize_t put = write(master_, bytes + done, size - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EAGAIN) {
            // The queue is full: wait up to 100 ms for the program to read, then try again.
            pollfd fd{master_, POLLOUT, 0};
            poll(&fd, 1, 100);
        } else {
            return false;
        }
    }
    return true;
}

// A child can be reaped once, so the result is remembered in `exited_`; another waitpid for it
// would fail.
bool Session::child_gone() {
    if (exited_) return true;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return exited_;
}

// Follows the first child down to a process that has none, so that a program started by a wrapper
// is the one observed. If 100 lists children 101 and 102, and 101 lists none, the answer is 101.
// Where the list cannot be read, it is the process reached so far.
pid_t Session::reader() const {
    pid_t process = pid_;
    for (;;) {
        std::string path =
            "/proc/" + std::to_string(process) + "/task/" + std::to_string(process) + "/children";
        std::istringstream children(read_file(path));
        pid_t child = 0;
        if (!(children >> child)) return process;
        process = child;
    }
}

// Sleeping alone is not enough, as a program also sleeps on timers or locks; the system call it
// sleeps in decides where it can be read.
bool Session::waiting_for_input() const {
    pid_t process = reader();
    std::string stat = read_file("/proc/" + std::to_string(process) + "/stat");
    // The command name stands in parentheses and may itself contain spaces or parentheses, so the
    // last one is sought. The state letter is two characters after it.
    std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'S')
        return false;
    std::string call = read_file("/proc/" + std::to_string(process) + "/syscall");
    if (call.empty()) return true;  // not readable here: the sleeping state must do
    long number = -1;
    std::istringstream(call) >> number;
    return is_input_wait(number);
}

// Returns true when, in one and the same pass, there is no output, no held answer and no unread
// input, the program waits for input, and `quiet` seconds have gone by since the last output. Any
// test that fails starts the pass again. False means a timeout, a stop or an ended program. Times
// are in seconds.
bool Session::settle(double timeout, double quiet) {
    double deadline = now_seconds() + timeout;
    double last_output = now_seconds();
    while (now_seconds() < deadline && !stop_requested()) {
        if (pump(2) > 0) {
            last_output = now_seconds();
            continue;
        }
        if (child_gone()) return false;
        // Answers held back are still to come: the program waits for them.
        if (!held_answers_.empty()) continue;
        // Keys written to the pseudo-terminal reach its queue a moment later:
        // until the program has read as many bytes, they may still be on the
        // way, with the queue empty and the program asleep as before.
        if (counting_ && read_at_send_ >= 0 &&
            read_bytes(reader()) - read_at_send_ < sent_since_wait_)
            continue;
        int pending = 0;
        // Bytes still in the slave's input queue have not been read. The parent keeps the slave
        // open for this question.
        if (ioctl(slave_, FIONREAD, &pending) == 0 && pending > 0) continue;
        if (!waiting_for_input()) continue;
        if (now_seconds() - last_output < quiet) continue;
        // A last look, for output that arrived while the tests above were made.
        if (pump(0) > 0) {
            last_output = now_seconds();
            continue;
        }
        // All input sent so far is accounted for, so the next write takes a new baseline.
        counting_ = false;
        sent_since_wait_ = 0;
        return true;
    }
    return false;
}

// Pumps while it waits, because a program blocked on a full terminal could not end. The last pump
// after the exit collects what it wrote just before.
bool Session::wait_exit(double timeout) {
    double deadline = now_seconds() + timeout;
    while (now_seconds() < deadline && !stop_requested()) {
        pump(5);
        if (child_gone()) {
            pump(0);
            return true;
        }
    }
    return false;
}

// libvterm encodes the key according to the modes the program has set, such as application cursor
// keys, so the bytes are those a real terminal would send.
void Session::send_key(VTermKey key) {
    vterm_keyboard_key(vt_, key, VTERM_MOD_NONE);
    forward_replies();
}

void Session::send_function_key(int number) {
    vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(number)), VTERM_MOD_NONE);
    forward_replies();
}

// The send functions called by `keys` leave their bytes in the terminal while `holding_` is set;
// they then go out together, without the program's reactions in between.
void Session::send_burst(const std::function<void()>& keys) {
    holding_ = true;
    keys();
    holding_ = false;
    forward_replies();
}

// Each byte is sent as a character of its own, so the text has to be ASCII.
void Session::send_text(const std::string& text) {
    for (unsigned char c : text) vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
    forward_replies();
}

Snapshot Session::snapshot() const {
    return read_screen(vt_, screen_, cursor_visible_);
}

// The rendition in force for the next character written. A replay needs it, since an update may
// rely on attributes that were set before it began.
Pen Session::pen() const {
    VTermState* state = vterm_obtain_state(vt_);
    VTermValue value;
    Pen pen;
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
    pen.bold = value.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_ITALIC, &value);
    pen.italic = value.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_UNDERLINE, &value);
    // The underline attribute is a style number, with 0 for none, where the others are booleans.
    pen.underline = value.number != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
    pen.blink = value.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
    pen.reverse = value.boolean;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    pen.foreground = colour_of(value.color, true);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    pen.background = colour_of(value.color, false);
    return pen;
}

// The text keeps trailing blanks, so every column adds one character.
std::string Session::row_text(int row) const {
    std::string text;
    Snapshot shot = snapshot();
    for (int column = 0; column < columns; ++column)
        utf8_append(text, shot.at(row, column).character);
    return text;
}

// Rows are searched one by one, so text that runs over the end of a row is not found.
bool Session::screen_contains(const std::string& text) const {
    for (int row = 0; row < rows; ++row)
        if (row_text(row).find(text) != std::string::npos) return true;
    return false;
}

std::size_t Session::logged_bytes() const {
    std::size_t total = 0;
    for (const Chunk& chunk : log_) total += chunk.bytes.size();
    return total;
}

// Log and touched cells are cleared together so that both describe the same stretch of output. The
// flags keep their number, on which on_damage relies for its index.
void Session::clear_log() {
    log_.clear();
    touched_.assign(touched_.size(), false);
}

// Gives 0 before start has mapped the stamp.
double Session::exec_time() const {
    return exec_stamp_ != nullptr ? *exec_stamp_ : 0;
}

// Prefers schedstat, whose first number is the run time in nanoseconds; the fallback counts clock
// ticks and is much coarser. An unreadable process gives 0.
double Session::cpu_seconds(pid_t process) {
    std::istringstream sched(read_file("/proc/" + std::to_string(process) + "/schedstat"));
    long long nanoseconds = 0;
    if (sched >> nanoseconds) return static_cast<double>(nanoseconds) * 1e-9;
    std::string stat = read_file("/proc/" + std::to_string(process) + "/stat");
    std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return 0;
    std::istringstream fields(stat.substr(paren + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    // The text begins after the command name, at field 3, so `i` follows the numbering of the stat
    // file, in which 14 is user time and 15 system time. With 100 ticks a second, 200 and 50 ticks
    // make 2.5 seconds.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoll(field);
        if (i == 15) system = std::stoll(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long Session::wakeups(pid_t process) {
    std::istringstream status(read_file("/proc/" + std::to_string(process) + "/status"));
    std::string line;
    while (std::getline(status, line)) {
        // The name must match at the start of the line, or the line for nonvoluntary switches
        // would match as well.
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    }
    return 0;
}

// Counts write system calls, not bytes. A process whose counters cannot be read gives 0, just as
// one that has written nothing.
long Session::write_calls(pid_t process) {
    std::istringstream io(read_file("/proc/" + std::to_string(process) + "/io"));
    std::string line;
    while (std::getline(io, line)) {
        if (line.rfind("syscw:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    }
    return 0;
}

namespace {

// A terminal of its own for a replay, with the cursor's visibility followed.
struct Replay {
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    bool cursor_visible = true;

    Replay(int rows, int columns) {
        vt = new_terminal(rows, columns, &screen);
        static const VTermScreenCallbacks callbacks = {
            nullptr, nullptr, nullptr, &Replay::on_property, nullptr, nullptr, nullptr, nullptr};
        vterm_screen_set_callbacks(screen, &callbacks, this);
    }
    ~Replay() { vterm_free(vt); }
    // libvterm holds a pointer to this object for its callbacks, and the destructor frees the
    // terminal, so a copy would break both.
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    static int on_property(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE)
            static_cast<Replay*>(user)->cursor_visible = value->boolean;
        return 1;
    }
    void send(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
    Snapshot shot() const { return read_screen(vt, screen, cursor_visible); }
};

// The parameters of an SGR that sets `pen` on a terminal just reset.
std::string pen_parameters(const Pen& pen) {
    // The leading 0 clears whatever the previous cell set, so each result stands alone: bold with
    // palette colour 196 gives "0;1;38;5;196".
    std::string text = "0";
    auto colour = [&](int value, bool foreground) {
        if (value == colour_default) return;
        // Palette indexes end at 255, so a value this large is a direct colour; 0x1FF8000 in the
        // foreground gives ";38;2;255;128;0".
        if (value >= rgb_flag) {
            int rgb = value - rgb_flag;
            text += std::string(foreground ? ";38;2;" : ";48;2;") +
                    std::to_string((rgb >> 16) & 0xFF) + ";" + std::to_string((rgb >> 8) & 0xFF) +
                    ";" + std::to_string(rgb & 0xFF);
        } else {
            text += std::string(foreground ? ";38;5;" : ";48;5;") + std::to_string(value);
        }
    };
    if (pen.bold) text += ";1";
    if (pen.italic) text += ";3";
    if (pen.underline) text += ";4";
    if (pen.blink) text += ";5";
    if (pen.reverse) text += ";7";
    colour(pen.foreground, true);
    colour(pen.background, false);
    return text;
}

// Where two screens first differ, in words.
std::string first_difference(const Snapshot& got, const Snapshot& want) {
    // Cells come first, then the cursor's place, then its visibility; an empty result means alike.
    // `got` must be at least as large as `want`. Positions are reported from 1, as terminals count
    // them.
    for (int row = 0; row < want.rows; ++row)
        for (int column = 0; column < want.columns; ++column)
            if (!looks_same(got.at(row, column), want.at(row, column)))
                return "the cell at row " + std::to_string(row + 1) + ", column " +
                       std::to_string(column + 1);
    if (got.cursor_row != want.cursor_row || got.cursor_column != want.cursor_column)
        return "the cursor at row " + std::to_string(got.cursor_row + 1) + ", column " +
               std::to_string(got.cursor_column + 1) + " instead of row " +
               std::to_string(want.cursor_row + 1) + ", column " +
               std::to_string(want.cursor_column + 1);
    if (got.cursor_visible != want.cursor_visible) return "the cursor's visibility";
    return {};
}

}  // namespace

bool replays_to(const Snapshot& before, const Pen& pen, const std::string& update,
                const Snapshot& after, std::string& why) {
    // The update is judged in two steps: the painted starting screen is checked first, so a fault
    // in the painting is not blamed on the update. On success `why` is left empty.
    Replay replay(before.rows, before.columns);
    // `before` painted plainly: every cell with its whole rendition, row by
    // row, the bottom-right cell last, then the pen and the cursor.
    std::string paint;
    for (int row = 0; row < before.rows; ++row) {
        // Each row is addressed explicitly, so the painting does not depend on the cursor wrapping
        // after the last column.
        paint += "\x1b[" + std::to_string(row + 1) + "H";
        for (int column = 0; column < before.columns; ++column) {
            const Cell& cell = before.at(row, column);
            paint += "\x1b[" + pen_parameters(cell.pen) + "m";
            utf8_append(paint, cell.character);
        }
    }
    paint += "\x1b[" + pen_parameters(pen) + "m";
    paint += "\x1b[" + std::to_string(before.cursor_row + 1) + ";" +
             std::to_string(before.cursor_column + 1) + "H";
    paint += before.cursor_visible ? "\x1b[?25h" : "\x1b[?25l";
    replay.send(paint);
    why = first_difference(replay.shot(), before);
    if (!why.empty()) {
        why = "painting the screen before the update: " + why;
        return false;
    }
    replay.send(update);
    why = first_difference(replay.shot(), after);
    return why.empty();
}

// Counts bytes read from all descriptors, not just the terminal. It gives -1 when the counter
// cannot be read, which settle tells apart from a true 0 and then skips its comparison.
long long Session::read_bytes(pid_t process) {
    std::istringstream io(read_file("/proc/" + std::to_string(process) + "/io"));
    std::string line;
    while (std::getline(io, line)) {
        if (line.rfind("rchar:", 0) == 0) return std::stoll(line.substr(line.find(':') + 1));
    }
    return -1;
}

// The chunks are played in order into one blank terminal, so each adds to the screen left by those
// before it. Returns the index of the first after which the cells equal the target exactly, or -1.
// The cursor is not compared, hence the fixed `true`.
int first_chunk_showing(const std::vector<Chunk>& chunks, const Snapshot& target) {
    VTermScreen* screen = nullptr;
    VTerm* vt = new_terminal(target.rows, target.columns, &screen);
    int found = -1;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        vterm_input_write(vt, chunks[i].bytes.data(), chunks[i].bytes.size());
        if (same_cells(read_screen(vt, screen, true), target)) {
            found = static_cast<int>(i);
            break;
        }
    }
    vterm_free(vt);
    return found;
}

namespace {

// Allows a different character where one of the two is outside ASCII, neither is a space and the
// pens are equal. A '-' in place of U+2500 passes; a '-' in place of '+' or a missing line does
// not. Both screens must have the same size.
bool alike_but_glyphs(const Snapshot& shown, const Snapshot& target) {
    for (std::size_t i = 0; i < target.cells.size(); ++i) {
        const Cell& a = shown.cells[i];
        const Cell& b = target.cells[i];
        if (looks_same(a, b)) continue;
        const bool glyph = (a.character >= 0x80 || b.character >= 0x80) && a.character != U' ' &&
                           b.character != U' ' && a.pen == b.pen;
        if (!glyph) return false;
    }
    return true;
}

}  // namespace

// Finds the chunk after which the screen first matches apart from such glyphs, and the one after
// which it matches exactly. What was not reached keeps its negative index.
PaintSplit split_paints(const std::vector<Chunk>& chunks, const Snapshot& target) {
    PaintSplit split;
    std::string output;
    std::size_t before_first = 0;
    {
        Replay replay(target.rows, target.columns);
        for (std::size_t i = 0; i < chunks.size() && split.final_chunk < 0; ++i) {
            // Follows the length of the output ahead of the current chunk and stops once the first
            // match is found. With chunks of 100 and 40 bytes and the match in the second, it
            // stays at 100.
            if (split.first_chunk < 0) before_first = output.size();
            output += chunks[i].bytes;
            replay.send(chunks[i].bytes);
            const Snapshot shot = replay.shot();
            if (split.first_chunk < 0 && alike_but_glyphs(shot, target))
                split.first_chunk = static_cast<int>(i);
            if (same_cells(shot, target)) split.final_chunk = static_cast<int>(i);
        }
    }
    if (split.first_chunk < 0) return split;
    // The byte within its piece: the fewest bytes of it after which the
    // screen is alike, by halves, each prefix replayed afresh.
    std::size_t low = 1;
    // The whole chunk is known to match, so it is the upper bound. Halving takes it that a prefix
    // stays alike once it is. Of 40 bytes, 20 are tried first, leaving 1 to 20 or 21 to 40.
    std::size_t high = chunks[static_cast<std::size_t>(split.first_chunk)].bytes.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        Replay replay(target.rows, target.columns);
        replay.send(output.substr(0, before_first + middle));
        if (alike_but_glyphs(replay.shot(), target))
            high = middle;
        else
            low = middle + 1;
    }
    // Counted from the start of all output: 100 bytes ahead and 25 within the chunk give 125.
    split.first_bytes = before_first + low;
    return split;
}

}  // namespace bench
