/*
 * Runs the program in a forked child and rebuilds what happened from fixed-size records that the
 * child writes to a pipe. In the child, the scripted keyboard's callbacks and the process end hook
 * each call send(), which copies the screen and console state behind a type byte. The parent reads
 * until the pipe closes or the time is up, reaps the child, and only then decodes the bytes into a
 * Result. The other functions read snapshots and handle files and folders for the tests.
 */
#include "tests/support/scenario.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "flow/driver.h"
#include "platform/process.h"
#include "tests/support/scripted_keyboard.h"

namespace scenario {

namespace {

// Records sent from the child to the parent: a type byte, then a snapshot.
constexpr char record_wait = 'W';
constexpr char record_final = 'F';
constexpr char record_out_of_keys = 'O';
constexpr char record_bell = 'B';

// The pipe's write end, set in the child after the fork; in the parent it stays -1.
int report_fd = -1;

// Snapshot is copied as raw bytes. That works because both ends are the same program image, and it
// requires Snapshot to stay trivially copyable, with no pointers into the child's memory.
void send(char type) {
    Snapshot s;
    s.cells = screen_cells;
    con_get_state(&s.state);
    char buffer[1 + sizeof(Snapshot)];
    buffer[0] = type;
    std::memcpy(buffer + 1, &s, sizeof(Snapshot));
    std::size_t done = 0;
    // A pipe may accept part of a record, so the rest is written in further turns; a half-written
    // record would shift the decoding of the ones after it.
    while (done < sizeof(buffer)) {
        ssize_t n = ::write(report_fd, buffer + done, sizeof(buffer) - done);
        if (n <= 0) _exit(4);
        done += static_cast<std::size_t>(n);
    }
}

// Leaves at once, without a final record, so the parent sees out_of_keys set and ended still
// false.
[[noreturn]] void out_of_keys() {
    send(record_out_of_keys);
    _exit(3);
}

void send_wait() {
    send(record_wait);
}

void send_bell() {
    send(record_bell);
}

void child_end() {
    send(record_final);
    ::close(report_fd);
}

// The hook and the keyboard must be in place before any program code runs, or its first waits and
// its end would go unreported. An entry that returns is ended through process_end, so it leaves by
// the same path as the whole program.
[[noreturn]] void run_child(const Keys& keys, const std::string& directory, Entry entry) {
    if (::chdir(directory.c_str()) != 0) _exit(5);
    con_reset();
    attach_scripted_keyboard(keys.strokes, {send_wait, out_of_keys, send_bell});
    process_set_end_hook(child_end);
    if (entry != nullptr) {
        entry();
        process_end();
    }
    run_program();
}

}  // namespace

Keys& Keys::operator<<(KeyStroke key) {
    strokes.push_back(key);
    return *this;
}

Keys& Keys::operator<<(std::string_view typed) {
    // Typed characters carry scan code 0; keys that need a real one are given as a KeyStroke.
    for (char c : typed) strokes.push_back(KeyStroke{static_cast<std::uint8_t>(c), 0});
    return *this;
}

Result run(const Keys& keys, const std::string& directory, Entry entry, int timeout_seconds) {
    Result result;
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    // The child gets a copy of the stdio buffers, so text still pending here could otherwise be
    // printed twice.
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        report_fd = fds[1];
        run_child(keys, directory, entry);
    }
    ::close(fds[1]);

    // With the parent's own write end closed, a read gives 0 once the child's end closes; were it
    // still open, the loop would run on to the deadline.
    std::string bytes;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    char buffer[65536];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        // Records received before the deadline are kept and decoded below, so a hang can still be
        // traced to its last screen.
        if (left <= 0) {
            result.timed_out = true;
            ::kill(child, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the time left is worked out
        // again.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        ssize_t n = ::read(fds[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // After a timeout the SIGKILL is the parent's own and does not count as a crash.
    if (WIFSIGNALED(status) && !result.timed_out) result.crash_signal = WTERMSIG(status);

    constexpr std::size_t record_size = 1 + sizeof(Snapshot);
    // A last record that is not complete, as when the child is killed while writing, is left out.
    for (std::size_t at = 0; at + record_size <= bytes.size(); at += record_size) {
        Snapshot s;
        std::memcpy(&s, bytes.data() + at + 1, sizeof(Snapshot));
        switch (bytes[at]) {
            case record_wait:
                result.waits.push_back(s);
                break;
            case record_final:
                result.final = s;
                result.ended = true;
                break;
            case record_out_of_keys:
                result.out_of_keys = true;
                break;
            case record_bell:
                // The number of waits so far: a bell before the first wait gives 0, one between
                // the third and fourth gives 3.
                result.bells.push_back(static_cast<int>(result.waits.size()));
                break;
        }
    }
    // Counted from the blocking waits, not from the keys taken.
    result.keys_used = static_cast<int>(result.waits.size());
    return result;
}

std::string row_text(const Snapshot& s, int row) {
    return text_at(s, 1, row, screen_columns);
}

std::string text_at(const Snapshot& s, int column, int row, int length) {
    return text_at(s.cells, column, row, length);
}

std::uint8_t char_at(const Snapshot& s, int column, int row) {
    return char_at(s.cells, column, row);
}

std::uint8_t attribute_at(const Snapshot& s, int column, int row) {
    return attribute_at(s.cells, column, row);
}

std::string text_at(const ScreenCells& cells, int column, int row, int length) {
    std::string text;
    // Text that would run past the right edge is cut there, so the result can be shorter than
    // length.
    for (int c = column; c < column + length && c <= screen_columns; ++c)
        text.push_back(static_cast<char>(char_at(cells, c, row)));
    return text;
}

std::uint8_t char_at(const ScreenCells& cells, int column, int row) {
    return cells[cell_offset(column, row)];
}

std::uint8_t attribute_at(const ScreenCells& cells, int column, int row) {
    // A cell is two bytes, the character and then its attribute.
    return cells[cell_offset(column, row) + 1];
}

int cursor_screen_column(const Snapshot& s) {
    // Both values count from 1, hence the -1: a window at column 10 with its cursor in column 1
    // gives 10.
    return s.state.left + s.state.cursor_column - 1;
}

int cursor_screen_row(const Snapshot& s) {
    return s.state.top + s.state.cursor_row - 1;
}

std::string dump(const Snapshot& s) {
    std::string out;
    for (int row = 1; row <= screen_rows; ++row) {
        char label[8];
        std::snprintf(label, sizeof(label), "%2d|", row);
        out += label;
        for (int c = 1; c <= screen_columns; ++c) {
            std::uint8_t ch = char_at(s, c, row);
            out.push_back(ch >= 32 && ch < 127 ? static_cast<char>(ch) : '.');
        }
        out += "|\n";
    }
    return out;
}

std::string case_name(std::string_view what) {
    std::string name;
    bool gap = false;
    for (char c : what) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            gap = true;
            continue;
        }
        // The underscore is written only when another letter or digit follows and the name has
        // begun, so none stands at either end.
        if (gap && !name.empty()) name.push_back('_');
        gap = false;
        name.push_back(c);
    }
    return name;
}

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vellumtone-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with a closing
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path_ = name.data();
}

TempDir::~TempDir() {
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool file_exists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a symbolic link counts even when its target is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace scenario
