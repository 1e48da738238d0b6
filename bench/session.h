// One program run on a pseudo-terminal whose output is read into libvterm,
// a real terminal emulator: keys go in as a real xterm sends them, every byte
// that comes out is timed and counted, and the screen can be read at any
// moment it has settled.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "bench/screen_diff.h"

namespace bench {

// Seconds on the monotonic clock.
double now_seconds();

// Asks every wait of every session to give up at once (safe in a signal
// handler), and tells whether that was asked.
void request_stop();
bool stop_requested();

// A piece of output as one read took it from the terminal.
struct Chunk {
    double time;
    std::string bytes;
};

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Starts `argv` on a new 25x80 pseudo-terminal in folder `directory` with
    // exactly the environment `environment`. False with `error` set when it
    // cannot be started.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& directory, std::string& error);

    // Reads output until the program waits for a key: it has read at least as
    // many bytes as were sent to it since the last wait (so every key has
    // reached it, not only the pseudo-terminal), none is left in the
    // terminal's queue, it is blocked in a read or poll, no output is left to
    // read, and none has come for `quiet` seconds. False when the program
    // ended or `timeout` passed first.
    bool settle(double timeout = 10.0, double quiet = 0.0);
    // Reads output until the program has ended; false when `timeout` passed.
    bool wait_exit(double timeout = 20.0);

    // Keys as an xterm sends them.
    void send_key(VTermKey key);
    void send_text(const std::string& text);
    void send_function_key(int number);
    // Keys typed ahead: those that `keys` sends go out in one write, so that
    // all of them are waiting when the program next reads.
    void send_burst(const std::function<void()>& keys);

    // How the terminal answers what the program asks it (the cursor's place,
    // its cursor's shape): at once (0, the default), `seconds` late as over
    // a distant link, or never (a negative delay) as a terminal that does not
    // know the questions. Keys are sent at once either way.
    void set_answer_delay(double seconds) { answer_delay_ = seconds; }

    Snapshot snapshot() const;
    Pen pen() const;
    // The text of one screen row (from 0), trailing blanks kept.
    std::string row_text(int row) const;
    bool screen_contains(const std::string& text) const;

    // Output read since the last call of clear_log: its pieces, and the cells
    // that it wrote or erased.
    const std::vector<Chunk>& log() const { return log_; }
    std::size_t logged_bytes() const;
    const std::vector<bool>& touched() const { return touched_; }
    void clear_log();

    // When the program was exec'd (monotonic seconds).
    double exec_time() const;
    // The process that reads the keys: the one started, or the last of its
    // descendants when it only started another program.
    pid_t reader() const;
    pid_t pid() const { return pid_; }
    // CPU seconds used so far, and voluntary context switches, of `process`.
    static double cpu_seconds(pid_t process);
    static long wakeups(pid_t process);
    // Write calls made so far by `process`, and bytes it has read (-1 when
    // that cannot be known).
    static long write_calls(pid_t process);
    static long long read_bytes(pid_t process);

    int exit_status() const { return status_; }
    bool running() const { return pid_ > 0 && !exited_; }

    static constexpr int rows = 25;
    static constexpr int columns = 80;

private:
    std::size_t pump(int timeout_ms);
    void forward_replies();
    void hold_answers();
    void send_held_answers();
    bool write_to_program(const char* bytes, std::size_t size);
    bool waiting_for_input() const;
    bool child_gone();

    static int on_damage(VTermRect rect, void* user);
    static int on_property(VTermProp property, VTermValue* value, void* user);

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    bool exited_ = false;
    int status_ = 0;
    double* exec_stamp_ = nullptr;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;
    bool holding_ = false;           // keys are being collected for one write
    bool counting_ = false;          // keys were sent since the last wait
    long long read_at_send_ = -1;    // what the reader had read then (-1: not known)
    long long sent_since_wait_ = 0;  // bytes sent since the last wait for a key
    double answer_delay_ = 0;        // see set_answer_delay
    std::string held_answers_;       // answers not yet sent
    double answers_due_ = 0;         // when they are
    std::vector<Chunk> log_;
    std::vector<bool> touched_ = std::vector<bool>(rows * columns);
};

// Whether `update`, sent to a terminal that shows `before` with pen `pen`,
// leaves it showing exactly `after`: every cell, the cursor's place and its
// visibility. When not, `why` names the first difference.
bool replays_to(const Snapshot& before, const Pen& pen, const std::string& update,
                const Snapshot& after, std::string& why);

// Replays the output `chunks` on a fresh terminal and returns the index of
// the first piece after which the screen shows exactly `target` (cursor
// aside), or -1 when it never does.
int first_chunk_showing(const std::vector<Chunk>& chunks, const Snapshot& target);

// Where the first paint of a start ends in its output `chunks`: the first
// byte after which the screen is `target` but for its glyphs (a cell that
// has a character beyond ASCII in one may have another non-blank character
// in the other, as a box's lines drawn with the line-drawing set or ASCII
// before the terminal said it shows UTF-8), and the piece in which that byte
// came; and the first piece after which the screen is exactly `target`
// (cursor aside). -1 where the screen never is.
struct PaintSplit {
    int first_chunk = -1;
    std::size_t first_bytes = 0;  // bytes up to and with that byte
    int final_chunk = -1;
};
PaintSplit split_paints(const std::vector<Chunk>& chunks, const Snapshot& target);

}  // namespace bench
