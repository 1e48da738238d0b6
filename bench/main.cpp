// The benchmark: the release program beside Debian's dialog and whiptail,
// each run on a pseudo-terminal read through libvterm, and one table of what
// a user feels: how soon the first frame stands (beside a floor program that
// only writes the same frame, and one that first does what the program cannot
// do without: libtinfo, terminfo, the locale and the terminal's answer),
// with the locale contradicted, the answer late or never coming; how many
// bytes each update sends beside the cheapest encoding of the same change,
// what a burst of typed-ahead keys costs, how soon a key shows, what waiting
// costs and how much memory a whole run takes; and every command of
// vellumtone-sheets on 10,000 banks beside cat of its own output, with its
// peak memory.
//
// Usage: vellumtone-bench --program PATH --sheets PATH --dialog PATH --whiptail PATH
//                         --probe PATH --bank PATH [--multi-bank PATH]
//                         [--compiler PATH] [--runs N]
//                         [--only start|memory|updates|idle|batch] [--show-bytes]
//        vellumtone-bench --self-test
// --show-bytes prints the bytes of every measured update; --only measures one
// group of figures. --compiler builds the floor programs (default cc). The
// bench ends with its verdict, and exits with status 3 when a target was
// missed (1 when it could not measure).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/encoder.h"
#include "bench/screen_diff.h"
#include "bench/session.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

struct Options {
    std::string program;
    std::string sheets;
    std::string dialog;
    std::string whiptail;
    std::string probe;
    std::string bank;
    std::string multi_bank;  // a bank of multis, for the sheets' figures
    std::string compiler = "cc";
    int runs = 7;
    bool show_bytes = false;  // print the bytes of every measured update
    // Empty means all groups. Otherwise it holds one of the names that main checks and Bench::run
    // compares against: start, memory, updates, idle or batch.
    std::string only;         // one group of figures
};

// What one update cost.
struct Update {
    // Counts are kept as doubles because the same struct also carries medians: with an even number
    // of runs, writes of 1 and 2 give 1.5.
    double bytes = 0;
    double ideal = 0;
    // Cells written outside the span of changed cells in their row, as excess_cells counts them. A
    // row of the table is judged ok only when this is 0.
    double excess = 0;
    double latency = 0;  // seconds from the key to the last byte of the update
    double writes = 0;   // write calls the program made for it
};

// How the terminal stands at a start: the locale and how soon the terminal
// answers what the program asks it (negative: never).
struct Condition {
    const char* lang;
    double answer_delay;
    const char* name;
};
constexpr Condition conditions[] = {
    {"C.UTF-8", 0, "UTF-8 locale, UTF-8 terminal"},
    {"C", 0, "LANG=C, UTF-8 terminal"},
    {"C.UTF-8", -1, "a terminal that never answers"},
    {"C.UTF-8", 0.2, "the answer 200 ms late"},
};
constexpr int answered = 0;
constexpr int contradicted = 1;
constexpr int silent = 2;
constexpr int delayed = 3;
constexpr int condition_count = 4;

// One start: seconds from the exec to the first frame (the final screen but
// for glyphs) and to the final screen, the bytes up to the first frame and
// those after it, and whether the final screen is the one of a start under
// the first condition.
struct StartRun {
    double first = 0;
    double final = 0;
    double first_bytes = 0;
    double repaint_bytes = 0;
    double last = 0;  // seconds from the exec to the last output before the key wait
    bool as_answered = false;
};

// The figures of one program; each vector holds one value per run.
struct Figures {
    std::vector<StartRun> starts[condition_count];
    std::vector<Update> first_frame;
    std::vector<Update> letter;
    // Eight values per run, one for each of eight successive Down keys.
    std::vector<Update> move;
    std::vector<Update> mark;
    std::vector<Update> dialog_open;
    std::vector<Update> dialog_close;
    std::vector<Update> sheet;
    // The two burst vectors are filled for Vellumtone alone; dialog and whiptail have no
    // counterpart in the table.
    std::vector<Update> burst_open;
    std::vector<Update> burst_grid;
    std::vector<double> idle_prompt_cpu;
    std::vector<double> idle_prompt_wakeups;
    // For dialog and whiptail, "grid" is their --menu and "prompt" their --inputbox.
    std::vector<double> idle_grid_cpu;
    std::vector<double> idle_grid_wakeups;
    std::vector<double> peak_kib;
};

// One command of vellumtone-sheets and cat of the same output: seconds per
// run, the output's size, the peak resident memory of a run in KiB.
struct BatchFigures {
    std::string name;
    std::string input;  // what it reads, in words
    std::vector<double> sheets, cat;
    double bytes = 0;
    double peak_kib = 0;
};

// After a stop request the waits and checks tend to fail with misleading symptoms, so the message
// is replaced by "interrupted". The exception unwinds through the sessions to main, which still
// removes the temporary folder.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(stop_requested() ? "interrupted" : what);
}

// Fails with the screen as it stands, to show what the program did instead.
[[noreturn]] void fail(const Session& session, const std::string& what) {
    // Hands over to the short form, which throws "interrupted"; a dump of a half-drawn screen
    // would say nothing useful then.
    if (stop_requested()) fail(what);
    std::string text = what + "; the screen shows:\n";
    for (int row = 0; row < Session::rows; ++row) {
        std::string line = session.row_text(row);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += "  |" + line + "\n";
    }
    if (!session.running()) text += "  (the program has ended)\n";
    throw std::runtime_error(text);
}

// Output bytes made readable: ESC as \e, other control bytes in hex.
std::string readable(const std::string& bytes) {
    // Bytes from 0x80 up pass unchanged, so UTF-8 text stays legible. ESC [ H comes out as \e[H
    // and DEL as \x7F. A backslash in the output is not doubled, so the result is for reading and
    // cannot be turned back into bytes reliably.
    std::string text;
    for (unsigned char c : bytes) {
        if (c == 0x1B) {
            text += "\\e";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// Goes to standard error, which keeps the table on standard output separate. The bar after each
// chunk shows where one read ended, so a sequence split over two reads appears with a bar inside
// it.
void show_bytes(const char* what, const std::vector<Chunk>& chunks) {
    std::string text;
    std::size_t count = 0;
    for (const Chunk& chunk : chunks) {
        count += chunk.bytes.size();
        text += readable(chunk.bytes) + " | ";
    }
    std::fprintf(stderr, "%s: %zu bytes in %zu reads: %s\n", what, count, chunks.size(),
                 text.c_str());
}

// Takes its argument by value because it sorts it; the caller's vector keeps its run order. An
// empty vector gives 0, which print takes as not measured. For 4, 1, 3, 2 the sorted middle pair
// is 2 and 3, giving 2.5.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each field gets its own median, so the result need not match one real update: bytes of 10, 20,
// 30 with ideals of 9, 5, 7 give 20 and 7, taken from different runs. The ratios in the table are
// ratios of these medians.
Update median(const std::vector<Update>& updates) {
    std::vector<double> bytes, ideal, excess, latency, writes;
    for (const Update& u : updates) {
        bytes.push_back(u.bytes);
        ideal.push_back(u.ideal);
        excess.push_back(u.excess);
        latency.push_back(u.latency);
        writes.push_back(u.writes);
    }
    return Update{median(bytes), median(ideal), median(excess), median(latency), median(writes)};
}

// A file that cannot be opened gives an empty string and no error. The callers notice by the
// content: bank_names checks the size, the memory runs need two numbers, and the print run counts
// form feeds.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The environment of every program run: a known terminal and locale, and a
// home folder of our own so that no settings file of the user's is read.
std::vector<std::string> environment(const fs::path& home, const char* lang = "C.UTF-8") {
    return {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "TERM=xterm-256color",
            std::string("LANG=") + lang};
}

// The names of the bank's 32 singles, made printable for the lists of dialog
// and whiptail.
std::vector<std::string> bank_names(const std::string& dump) {
    // The 32 records of 88 bytes start at offset 8, and at least one byte must follow them, so the
    // shortest accepted file has 8 + 2816 + 1 = 2825 bytes. The size is tested first, which also
    // makes reading dump[3] valid.
    constexpr std::size_t head = 8;
    constexpr std::size_t single = 88;
    if (dump.size() < head + 32 * single + 1 || static_cast<unsigned char>(dump[3]) != 0x21)
        fail("the bank file does not hold a bank of singles");
    std::vector<std::string> names;
    for (std::size_t slot = 0; slot < 32; ++slot) {
        std::string name;
        for (std::size_t i = 0; i < 10; ++i) {
            // The name is the first ten bytes of its record: slot 2 starts at 8 + 2 * 88 = 184, so
            // its name is bytes 184 to 193.
            char c = dump[head + slot * single + i];
            // Bytes from 0x80 up become "?" whether char is signed or not: as negative values they
            // fail the first test, as positive ones the second.
            name += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // An all-blank name becomes "-", so the list item still has visible text.
        names.push_back(name.empty() ? "-" : name);
    }
    return names;
}

// The bytes as a C string literal, every byte that is not plain text in
// octal.
std::string c_literal(const std::string& bytes) {
    // The question mark is escaped so that two in a row cannot begin a trigraph in the generated
    // C. Octal is used because such an escape ends after three digits: ESC followed by "1" becomes
    // \0331 and reads back as two characters, while a hex escape would swallow following hex
    // digits.
    std::string text = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            text += static_cast<char>(c);
        } else {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            text += octal;
        }
        // Breaks the literal for layout; C joins adjacent string literals. An escape adds four
        // characters at once and may step over a multiple of 100, which just makes that source
        // line longer.
        if (text.size() % 100 == 0) text += "\"\n    \"";
    }
    return text + "\"";
}

// Runs `argv` with its standard output into a pipe that is read to its end,
// as a reader down a pipeline would; the seconds from the start to the end
// of the process, and the bytes it wrote. A `command` of vellumtone-sheets
// may end with the statuses that say what it found (1 to 3); its messages
// are not shown.
double timed_run(const std::vector<std::string>& argv, std::size_t& written, bool command = false) {
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) fail("cannot make a pipe");
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    double start = now_seconds();
    pid_t child = fork();
    if (child < 0) fail("cannot fork");
    if (child == 0) {
        int nothing = open("/dev/null", O_RDWR);
        dup2(nothing, 0);
        dup2(pipe_ends[1], 1);
        if (command) dup2(nothing, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    close(pipe_ends[1]);
    static char buffer[1 << 16];
    written = 0;
    for (;;) {
        ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        written += static_cast<std::size_t>(got);
    }
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    double end = now_seconds();
    const int most = command ? 3 : 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > most) fail(argv[0] + " failed");
    return end - start;
}

// The exit status of `argv` run with no input and its output thrown away;
// -1 when it did not exit.
int status_of(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = fork();
    if (child < 0) fail("cannot fork");
    if (child == 0) {
        int nothing = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) dup2(nothing, fd);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Bench {
public:
    Bench(Options options, fs::path folder) : options_(std::move(options)), folder_(folder) {
        std::string dump = read_file(options_.bank);
        names_ = bank_names(dump);
        // One bank, and two banks back to back: the second lets the grid come
        // back after the destination dialog was cancelled.
        std::ofstream(folder_ / "bank.syx", std::ios::binary) << dump;
        std::ofstream(folder_ / "banks.syx", std::ios::binary) << dump << dump;
    }

    void run();
    void print() const;

private:
    // Returns once the program waits for a key, so keys sent next reach a program that is ready
    // for them. `what` is a label for the error messages.
    void start(Session& session, const std::vector<std::string>& argv, const char* what) {
        std::string error;
        if (!session.start(argv, environment(folder_), folder_.string(), error)) fail(error);
        if (!session.settle())
            fail(session, std::string(what) + ": the program did not come to a key wait");
    }
    // Sends keys and waits for the screen to settle, checking what it shows.
    void step(Session& session, const std::function<void()>& keys, const char* expect,
              const char* what, double quiet = 0) {
        // The keys go first, then the wait, then the check of the screen; checking earlier could
        // catch a half-drawn one. A null `expect` skips the check, for steps whose result has no
        // distinctive text.
        keys();
        if (!session.settle(10, quiet))
            fail(session, std::string(what) + ": no key wait after the keys");
        if (expect != nullptr && !session.screen_contains(expect))
            fail(session, std::string(what) + ": the screen does not show \"" + expect + "\"");
    }
    Update measure(Session& session, const std::function<void()>& keys, const char* expect,
                   const char* what, double quiet = 0);
    // Must follow start directly, with the log not cleared, because the byte count, write count
    // and touched cells are read as totals since the program began.
    Update first_frame(Session& session, const char* expect, const char* what, double& time);

    // A --menu or --checklist of the bank's names for dialog or whiptail;
    // dialog's with the sheets as the help file that F1 shows.
    std::vector<std::string> list_argv(const std::string& program, const char* widget) const;
    // The text contains "Version 1.0" because run_startup looks for that same string on the screen
    // of all four programs.
    std::vector<std::string> msgbox_argv(const std::string& program) const {
        return {program, "--msgbox", "Vellumtone\nVersion 1.0", "9", "46"};
    }
    // Uses the same prompt wording that the steps look for on Vellumtone's file prompt, so both
    // sides draw comparable text.
    std::vector<std::string> inputbox_argv(const std::string& program) const {
        return {program, "--inputbox", "Enter name of input file:", "8", "60"};
    }

    void build_floors(const Snapshot& frame);
    StartRun start_run(const std::vector<std::string>& argv, const Condition& condition,
                       const Snapshot* answered_screen, Snapshot& final, const char* what);
    void run_startup();
    void print_start() const;
    void run_vellumtone_updates();
    void run_peer_updates(const std::string& program, Figures& figures);
    void run_memory();
    void run_peer_memory(const std::string& program, Figures& figures);
    void run_idle();
    void write_batch_inputs();
    void run_batch();

    Options options_;
    fs::path folder_;
    fs::path floor_;
    fs::path tinfo_floor_;
    std::vector<std::string> names_;
    Figures vellumtone_;
    Figures floor_figures_;
    Figures tinfo_floor_figures_;
    Figures dialog_;
    Figures whiptail_;
    std::vector<BatchFigures> batch_;
};

// Takes the state before the keys, lets step send them and wait, then compares with the state
// after. The session must have settled beforehand, since late output of an earlier step would be
// charged to this one. With 12 bytes logged for a change that cheapest_update makes in 8, the
// ratio shown later is 1.50.
Update Bench::measure(Session& session, const std::function<void()>& keys, const char* expect,
                      const char* what, double quiet) {
    Snapshot before = session.snapshot();
    // The pen the program left behind decides which SGR the cheapest update needs, so it is read
    // before the keys change it.
    Pen pen = session.pen();
    session.clear_log();
    // The counter is a running total for the process, so the cost of this update is the difference
    // between two readings.
    long writes_before = Session::write_calls(session.reader());
    double sent = now_seconds();
    step(session, keys, expect, what, quiet);
    Snapshot after = session.snapshot();
    Update update;
    update.bytes = static_cast<double>(session.logged_bytes());
    // ideal_bytes replays its own encoding and throws when the result differs from `after`. Such
    // an error is not caught here: it ends the whole benchmark, as figures judged by a wrong ideal
    // would be meaningless.
    update.ideal = static_cast<double>(ideal_bytes(before, after, pen));
    update.excess = static_cast<double>(excess_cells(before, after, session.touched()));
    // Measured to the arrival of the last chunk and not to the end of the wait in step, so the
    // time spent making sure that the screen has settled does not count.
    update.latency = session.log().empty() ? 0 : session.log().back().time - sent;
    update.writes = static_cast<double>(Session::write_calls(session.reader()) - writes_before);
    if (options_.show_bytes) {
        show_bytes(what, session.log());
        std::fprintf(stderr, "%s, the cheapest: %s\n", what,
                     readable(cheapest_update(before, after, pen)).c_str());
    }
    // Moving, showing or hiding the cursor is a real update even when no cell changes, so it is
    // tested separately from the cells.
    bool cursor_moved = before.cursor_row != after.cursor_row ||
                        before.cursor_column != after.cursor_column ||
                        before.cursor_visible != after.cursor_visible;
    // A key that was ignored would otherwise enter the medians as an update of almost no cost.
    // This check also covers the steps that pass a null `expect`.
    if (changed_cells(before, after) == 0 && !cursor_moved)
        fail(session, std::string(what) + ": neither the screen nor the cursor changed");
    return update;
}

// The first frame: its bytes against a blank terminal, and the time from the
// exec until the output that completed it.
Update Bench::first_frame(Session& session, const char* expect, const char* what, double& time) {
    // Checked first, so that a program stuck on an error message is reported with its screen and
    // not timed.
    if (!session.screen_contains(expect))
        fail(session, std::string(what) + ": the first frame does not show \"" + expect + "\"");
    Snapshot blank(Session::rows, Session::columns);
    Snapshot frame = session.snapshot();
    // Finds the chunk after which a replay of the log shows the final frame. Output after it does
    // not lengthen the time, though its bytes still count below. A negative index means that the
    // replay never reached the frame.
    int last = first_chunk_showing(session.log(), frame);
    if (last < 0) fail(std::string(what) + ": the first frame could not be replayed");
    time = session.log()[static_cast<std::size_t>(last)].time - session.exec_time();
    Update update;
    update.bytes = static_cast<double>(session.logged_bytes());
    // A blank screen and a default pen stand for the fresh terminal that the program started on.
    update.ideal = static_cast<double>(ideal_bytes(blank, frame, Pen{}));
    update.excess = static_cast<double>(excess_cells(blank, frame, session.touched()));
    update.latency = time;
    update.writes = static_cast<double>(Session::write_calls(session.reader()));
    if (options_.show_bytes) {
        show_bytes(what, session.log());
        std::fprintf(stderr, "%s, the cheapest: %s\n", what,
                     readable(cheapest_update(blank, frame, Pen{})).c_str());
    }
    return update;
}

std::vector<std::string> Bench::list_argv(const std::string& program, const char* widget) const {
    bool checklist = std::strcmp(widget, "--checklist") == 0;
    std::vector<std::string> argv = {program};
    // The help file option is dialog's own and comes before the widget. The file is written by
    // run_memory, so F1 has something to show only after that has run.
    if (program == options_.dialog)
        argv.insert(argv.end(), {"--hfile", (folder_ / "sheets.txt").string()});
    // After the text "Bank" come the height, the width and the number of list rows.
    argv.insert(argv.end(), {widget, "Bank", "20", "50", "12"});
    for (std::size_t slot = 0; slot < names_.size(); ++slot) {
        // Tags run from A1 to D8: slot 10 gives 10 / 8 = 1, so "B", and 10 % 8 + 1 = 3, so "B3".
        argv.push_back(std::string(1, static_cast<char>('A' + slot / 8)) +
                       std::to_string(slot % 8 + 1));
        argv.push_back(names_[slot]);
        // A checklist takes three arguments per item, the last being its initial state, while a
        // menu takes two.
        if (checklist) argv.push_back("off");
    }
    return argv;
}

// The floors. The static one: a small C program, linked statically, that
// takes the terminal as any full-screen program must (raw modes, the
// alternate screen) and writes the program's first frame in the cheapest
// encoding, in one write, then waits for a key. No program can show that
// frame sooner.
// The same-dependencies floor: the same frame and key wait, but linked as
// the program must be (dynamically, with libtinfo), reading the type's
// terminfo (setupterm), taking the locale's character type, and first
// asking the terminal the program's question from its terminfo strings and
// waiting for the answer (the cursor's place) as the program does, half a
// second at most in slices of 10 ms. A program that asks and waits cannot
// show its frame sooner.
void Bench::build_floors(const Snapshot& frame) {
    Snapshot blank(Session::rows, Session::columns);
    std::string bytes = cheapest_update(blank, frame, Pen{});
    std::string why;
    if (!replays_to(blank, Pen{}, bytes, frame, why))
        fail("the floor program's frame does not give the first frame: " + why);
    const std::string literal = c_literal("\x1b[?1049h" + bytes);
    const char* key_and_leave =
        "    char key;\n"
        "    if (read(0, &key, 1) < 0) return 1;\n"
        "    static const char leave[] = \"\\033[?1049l\";\n"
        "    if (write(1, leave, sizeof leave - 1) < 0) return 1;\n"
        "    tcsetattr(0, TCSANOW, &saved);\n"
        "    return 0;\n"
        "}\n";
    std::ofstream source(folder_ / "floor.c");
    source << "#include <termios.h>\n#include <unistd.h>\n\n"
              "static const char frame[] =\n    "
           << literal
           << ";\n\n"
              "int main(void) {\n"
              "    struct termios saved, raw;\n"
              "    if (tcgetattr(0, &saved) != 0) return 1;\n"
              "    raw = saved;\n"
              "    cfmakeraw(&raw);\n"
              "    tcsetattr(0, TCSANOW, &raw);\n"
              "    if (write(1, frame, sizeof frame - 1) < 0) return 1;\n"
           << key_and_leave;
    source.close();
    std::ofstream tinfo(folder_ / "floor-tinfo.c");
    tinfo << "#include <curses.h>\n#include <locale.h>\n#include <poll.h>\n#include <string.h>\n"
             "#include <term.h>\n#include <termios.h>\n#include <unistd.h>\n\n"
             "static const char frame[] =\n    "
          << literal
          << ";\n\n"
             "static char question[512];\n"
             "static size_t asked;\n\n"
             "static void add(const char *bytes) {\n"
             "    if (bytes == NULL || bytes == (char *)-1) return;\n"
             "    size_t length = strlen(bytes);\n"
             "    if (asked + length > sizeof question) return;\n"
             "    memcpy(question + asked, bytes, length);\n"
             "    asked += length;\n"
             "}\n\n"
             "int main(void) {\n"
             "    setlocale(LC_CTYPE, \"\");\n"
             "    int error = 0;\n"
             "    if (setupterm(NULL, 1, &error) != OK) return 1;\n"
             "    struct termios saved, raw;\n"
             "    if (tcgetattr(0, &saved) != 0) return 1;\n"
             "    raw = saved;\n"
             "    cfmakeraw(&raw);\n"
             "    tcsetattr(0, TCSANOW, &raw);\n"
             "    char home[64] = \"\";\n"
             "    const char *cup = tigetstr(\"cup\");\n"
             "    if (cup != NULL && cup != (char *)-1) {\n"
             "        strncpy(home, tiparm(cup, 0, 0), sizeof home - 1);\n"
             "    }\n"
             "    const char *shape = tigetstr(\"Ss\");\n"
             "    add(tigetstr(\"smcup\"));\n"
             "    if (shape != NULL && shape != (char *)-1) add(\"\\033P$q q\\033\\\\\");\n"
             "    add(home);\n"
             "    add(\"\\303\\251\");\n"
             "    add(tigetstr(\"u7\"));\n"
             "    add(home);\n"
             "    add(tigetstr(\"rmcup\"));\n"
             "    if (write(1, question, asked) < 0) return 1;\n"
             "    char heard[256];\n"
             "    size_t got = 0;\n"
             "    for (int waited = 0; waited < 500; waited += 10) {\n"
             "        struct pollfd in = {0, POLLIN, 0};\n"
             "        if (poll(&in, 1, 10) > 0) {\n"
             "            ssize_t n = read(0, heard + got, sizeof heard - got);\n"
             "            if (n > 0) got += (size_t)n;\n"
             "        }\n"
             "        if (got > 0 && memchr(heard, 'R', got) != NULL) break;\n"
             "        if (got == sizeof heard) got = 0;\n"
             "    }\n"
             "    if (write(1, frame, sizeof frame - 1) < 0) return 1;\n"
          << key_and_leave;
    tinfo.close();
    floor_ = folder_ / "floor";
    tinfo_floor_ = folder_ / "floor-tinfo";
    std::string command = options_.compiler + " -O2 -static -o '" + floor_.string() + "' '" +
                          (folder_ / "floor.c").string() + "' 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(floor_))
        fail("the floor program could not be built with " + options_.compiler +
             " (a static C library is needed)");
    command = options_.compiler + " -O2 -o '" + tinfo_floor_.string() + "' '" +
              (folder_ / "floor-tinfo.c").string() + "' -ltinfo 2>&1";
    if (std::system(command.c_str()) != 0 || !fs::exists(tinfo_floor_))
        fail("the same-dependencies floor could not be built with " + options_.compiler +
             " (libtinfo and its headers are needed)");
}

// One start under `condition`: the program is left to show its first frame
// and whatever it paints once the terminal has answered (or has not), up to
// its key wait with the banner on the screen.
StartRun Bench::start_run(const std::vector<std::string>& argv, const Condition& condition,
                          const Snapshot* answered_screen, Snapshot& final, const char* what) {
    Session session;
    session.set_answer_delay(condition.answer_delay);
    std::string error;
    if (!session.start(argv, environment(folder_, condition.lang), folder_.string(), error))
        fail(error);
    // A program waiting for an answer that does not come waits for input
    // too: it is not at its key wait until the banner stands.
    double deadline = now_seconds() + 10;
    for (;;) {
        if (!session.settle(10))
            fail(session, std::string(what) + ": the program did not come to a key wait");
        if (session.screen_contains("Version 1.0")) break;
        if (now_seconds() > deadline)
            fail(session, std::string(what) + ": the first frame does not show \"Version 1.0\"");
    }
    final = session.snapshot();
    const PaintSplit split = split_paints(session.log(), final);
    if (split.first_chunk < 0 || split.final_chunk < 0)
        fail(std::string(what) + ": the start could not be replayed");
    StartRun run;
    const auto& log = session.log();
    run.first = log[static_cast<std::size_t>(split.first_chunk)].time - session.exec_time();
    run.final = log[static_cast<std::size_t>(split.final_chunk)].time - session.exec_time();
    run.last = log.back().time - session.exec_time();
    run.first_bytes = static_cast<double>(split.first_bytes);
    run.repaint_bytes = static_cast<double>(session.logged_bytes() - split.first_bytes);
    run.as_answered = answered_screen != nullptr && answered_screen->cells == final.cells;
    return run;
}

// Start to first frame, the programs one after the other so that all see
// the same machine, round after round: in each round every program starts
// under every condition. A start takes a few milliseconds and is easily
// disturbed, so it is run three times as often as the rest, after one round
// that is not counted and brings the programs' files into memory. The first
// start of the program also gives the frame the floor programs write.
void Bench::run_startup() {
    {
        Session session;
        start(session, {options_.program}, "vellumtone start");
        if (!session.screen_contains("Version 1.0"))
            fail(session, "vellumtone start: the banner does not show");
        build_floors(session.snapshot());
    }
    struct Starter {
        std::vector<std::string> argv;
        Figures* figures;
        const char* what;
    };
    const Starter starters[] = {
        {{options_.program}, &vellumtone_, "vellumtone banner"},
        {{tinfo_floor_.string()}, &tinfo_floor_figures_, "same-dependencies floor"},
        {{floor_.string()}, &floor_figures_, "floor program"},
        {msgbox_argv(options_.dialog), &dialog_, "dialog box"},
        {msgbox_argv(options_.whiptail), &whiptail_, "whiptail box"},
    };
    constexpr std::size_t starter_count = std::size(starters);
    for (int run = -1; run < 3 * options_.runs; ++run) {
        for (const Starter& starter : starters) {
            // The bytes of the first frame, as the updates are measured.
            Session session;
            start(session, starter.argv, starter.what);
            double time = 0;
            Update frame = first_frame(session, "Version 1.0", starter.what, time);
            if (run >= 0) starter.figures->first_frame.push_back(frame);
        }
        Snapshot answered_screens[starter_count];
        for (int c = 0; c < condition_count; ++c) {
            for (std::size_t i = 0; i < starter_count; ++i) {
                const Starter& starter = starters[i];
                Snapshot final;
                StartRun start =
                    start_run(starter.argv, conditions[c],
                              c == answered ? nullptr : &answered_screens[i], final, starter.what);
                if (c == answered) {
                    answered_screens[i] = final;
                    start.as_answered = true;
                }
                if (run < 0) continue;
                starter.figures->starts[c].push_back(start);
            }
        }
    }
}

// Walks one fixed path through the program: banner, file prompt, grid, dialog, back to a grid,
// dialog again, sheet. Each measurement starts on the screen that the step before it left, so
// steps cannot be reordered or dropped on their own. Steps that are merely on the way use step and
// leave no figure.
void Bench::run_vellumtone_updates() {
    const std::string& first_name = names_[0];
    for (int run = 0; run < options_.runs; ++run) {
        {
            Session s;
            start(s, {options_.program}, "vellumtone");
            step(
                s, [&] { s.send_key(VTERM_KEY_ENTER); }, "Enter name of input file", "banner key");
            vellumtone_.letter.push_back(measure(
                s, [&] { s.send_text("b"); }, "file: b", "a letter at the file prompt"));
            step(
                s, [&] { s.send_text("anks.syx"); }, "banks.syx", "typing the file name");
            step(
                s, [&] { s.send_key(VTERM_KEY_ENTER); }, first_name.c_str(), "opening the bank");
            // No text is expected, as a move shows the same names before and after; measure itself
            // fails if nothing changed.
            for (int i = 0; i < 8; ++i)
                vellumtone_.move.push_back(measure(
                    s, [&] { s.send_key(VTERM_KEY_DOWN); }, nullptr, "grid move"));
            vellumtone_.mark.push_back(measure(
                s, [&] { s.send_text(" "); }, nullptr, "grid mark"));
            vellumtone_.dialog_open.push_back(measure(
                s, [&] { s.send_key(VTERM_KEY_ENTER); }, "Output:", "dialog open"));
            // Esc needs the terminal's escape delay to pass before it counts.
            vellumtone_.dialog_close.push_back(measure(
                s, [&] { s.send_key(VTERM_KEY_ESCAPE); }, first_name.c_str(), "dialog close", 0.3));
            // Leaving the dialog went on to the second bank in banks.syx, where nothing has been
            // marked yet, so a mark is needed before Enter opens the dialog again.
            step(
                s, [&] { s.send_text(" "); }, nullptr, "mark in the second bank");
            step(
                s, [&] { s.send_key(VTERM_KEY_ENTER); }, "Output:", "second dialog");
            vellumtone_.sheet.push_back(measure(
                s, [&] { s.send_key(VTERM_KEY_ENTER); }, nullptr, "sheet shown"));
            // The sheet has no fixed text to expect, so its arrival is checked by the dialog being
            // gone.
            if (s.screen_contains("Output:"))
                fail("sheet shown: the dialog is still on the screen");
        }
        {
            // Keys typed ahead: all of them wait before the program reads one.
            Session s;
            start(s, {options_.program}, "vellumtone typed ahead");
            // Measured from the banner straight to the grid with its mark, so the ideal contains
            // none of the screens in between; a program that draws them pays the difference. The
            // burst is 15 keys: Enter, nine letters, Enter, three Downs and a Space.
            vellumtone_.burst_open.push_back(measure(
                s,
                [&] {
                    s.send_burst([&] {
                        s.send_key(VTERM_KEY_ENTER);
                        s.send_text("banks.syx");
                        s.send_key(VTERM_KEY_ENTER);
                        for (int i = 0; i < 3; ++i) s.send_key(VTERM_KEY_DOWN);
                        s.send_text(" ");
                    });
                },
                first_name.c_str(), "typed ahead: banner, file name, three moves and a mark"));
            // Starts from the grid that the first burst left. Eight Downs, one Right, one Space
            // and two Ups make the twelve keys, and the ideal covers just the net change.
            vellumtone_.burst_grid.push_back(measure(
                s,
                [&] {
                    s.send_burst([&] {
                        for (int i = 0; i < 8; ++i) s.send_key(VTERM_KEY_DOWN);
                        s.send_key(VTERM_KEY_RIGHT);
                        s.send_text(" ");
                        s.send_key(VTERM_KEY_UP);
                        s.send_key(VTERM_KEY_UP);
                    });
                },
                nullptr, "typed ahead: twelve keys at the grid"));
        }
    }
}

// dialog or whiptail: a letter in --inputbox, a Down in --menu, a Space in
// --checklist, F1 and Enter in dialog's help box, and PgDn in --textbox.
void Bench::run_peer_updates(const std::string& program, Figures& figures) {
    // Tells the two programs apart by path: help is opened in dialog alone, and whiptail needs an
    // extra option before its text box scrolls.
    const bool is_dialog = program == options_.dialog;
    for (int run = 0; run < options_.runs; ++run) {
        {
            Session s;
            start(s, inputbox_argv(program), "input box");
            figures.letter.push_back(measure(
                s, [&] { s.send_text("b"); }, nullptr, "input box letter"));
        }
        {
            Session s;
            start(s, list_argv(program, "--menu"), "menu");
            // Eight moves stay within the 12 visible rows of the list, from the first item to the
            // ninth, so the list does not scroll and pure cursor moves are measured.
            for (int i = 0; i < 8; ++i)
                figures.move.push_back(measure(
                    s, [&] { s.send_key(VTERM_KEY_DOWN); }, nullptr, "menu move"));
        }
        {
            Session s;
            start(s, list_argv(program, "--checklist"), "checklist");
            figures.mark.push_back(measure(
                s, [&] { s.send_text(" "); }, "[*]", "checklist mark"));
            // whiptail's two vectors stay empty here, which print shows as dashes.
            if (is_dialog) {
                figures.dialog_open.push_back(measure(
                    s, [&] { s.send_function_key(1); }, nullptr, "help open"));
                figures.dialog_close.push_back(measure(
                    s, [&] { s.send_key(VTERM_KEY_ENTER); }, "[*]", "help close"));
            }
        }
        {
            Session s;
            std::vector<std::string> argv = {program};
            if (!is_dialog) argv.push_back("--scrolltext");
            // The file comes from run_memory, so Bench::run must have called that first.
            argv.insert(argv.end(), {"--textbox", (folder_ / "sheets.txt").string(), "25", "80"});
            start(s, argv, "text box");
            figures.sheet.push_back(measure(
                s, [&] { s.send_key(VTERM_KEY_PAGEDOWN); }, nullptr, "text box page"));
        }
    }
}

// A whole run that prints all 32 sheets of the bank to a file, under the
// probe that reports the peak resident memory.
void Bench::run_memory() {
    fs::path result = folder_ / "peak.txt";
    for (int run = 0; run < options_.runs; ++run) {
        // Removes the previous run's file, so the count of sheets below cannot be satisfied by old
        // output. The file of the last run stays behind for the text boxes and dialog's help.
        fs::remove(folder_ / "sheets.txt");
        Session s;
        // The probe is started in the program's place, with the result file and the real program
        // as its arguments; the session's keys and screen work as before.
        start(s, {options_.probe, result.string(), options_.program}, "vellumtone print run");
        step(
            s, [&] { s.send_key(VTERM_KEY_ENTER); }, "Enter name of input file", "banner");
        step(
            s,
            [&] {
                s.send_text("bank.syx");
                s.send_key(VTERM_KEY_ENTER);
            },
            names_[0].c_str(), "opening the bank");
        step(
            s,
            [&] {
                s.send_function_key(10);
                s.send_key(VTERM_KEY_ENTER);
            },
            "Output:", "select all");
        // These keys have to match the order of the dialog's fields. They go out in one step, and
        // the check is that the prompt for a file name appears at the end.
        step(
            s,
            [&] {
                s.send_text(" ");
                s.send_key(VTERM_KEY_ENTER);
                s.send_text("     ");
                s.send_key(VTERM_KEY_ENTER);
                s.send_key(VTERM_KEY_ENTER);
            },
            "File name:", "dialog fields");
        // Sent without step, because the program ends after this and there is no further key wait
        // to settle on; wait_exit takes its place.
        s.send_text("sheets.txt");
        s.send_key(VTERM_KEY_ENTER);
        if (!s.wait_exit()) fail(s, "vellumtone print run: the program did not end");
        long kib = 0;
        int status = 0;
        // Both numbers must be read. A missing or empty result file gives no match and so ends in
        // the failure below.
        if (std::sscanf(read_file(result).c_str(), "%ld %d", &kib, &status) != 2)
            fail("vellumtone print run: no memory figure");
        // Removed at once, so a later run whose probe writes nothing cannot pass with this figure.
        fs::remove(result);
        vellumtone_.peak_kib.push_back(static_cast<double>(kib));
        std::string sheets = read_file(folder_ / "sheets.txt");
        // Each printed sheet is counted by one form feed. Without this check, a run that printed
        // little or nothing could enter the table with a flattering memory figure.
        if (std::count(sheets.begin(), sheets.end(), '\f') != 32)
            fail("vellumtone print run: the print file does not hold 32 sheets");
    }
}

// dialog or whiptail through a checklist of the same 32 names, all marked.
void Bench::run_peer_memory(const std::string& program, Figures& figures) {
    fs::path result = folder_ / "peak.txt";
    for (int run = 0; run < options_.runs; ++run) {
        Session s;
        std::vector<std::string> argv = list_argv(program, "--checklist");
        // Put in front after list_argv has built the list, as that function looks at the program's
        // own path to decide on dialog's help option.
        argv.insert(argv.begin(), {options_.probe, result.string()});
        start(s, argv, "checklist run");
        step(
            s,
            [&] {
                // Space marks the current item and Down goes to the next, once per name, so the
                // loop count must match the 32 names of the bank.
                for (int i = 0; i < 32; ++i) {
                    s.send_text(" ");
                    s.send_key(VTERM_KEY_DOWN);
                }
            },
            "[*]", "checklist marks");
        // Enter closes the checklist and ends the program, so the wait is for its exit and not for
        // another key wait.
        s.send_key(VTERM_KEY_ENTER);
        if (!s.wait_exit()) fail(s, "checklist run: the program did not end");
        long kib = 0;
        int status = 0;
        if (std::sscanf(read_file(result).c_str(), "%ld %d", &kib, &status) != 2)
            fail("checklist run: no memory figure");
        fs::remove(result);
        figures.peak_kib.push_back(static_cast<double>(kib));
    }
}

// Five seconds of waiting at the file prompt and at the grid (dialog's and
// whiptail's input box and menu), every session at once: waiting should cost
// nothing, so they do not disturb each other.
void Bench::run_idle() {
    // One waiting program with the counter readings from the start of the interval and the two
    // vectors that receive its results. The pointers lead into the Figures of this Bench, which
    // outlive the run.
    struct Idle {
        Session session;
        std::vector<double>* cpu;
        std::vector<double>* wakeups;
        double cpu_before = 0;
        long wakeups_before = 0;
    };
    // Held through pointers so that a Session keeps its address while the vector grows; add
    // returns a reference to it.
    std::vector<std::unique_ptr<Idle>> idle;
    auto add = [&](std::vector<double>& cpu, std::vector<double>& wakeups) -> Session& {
        idle.push_back(std::make_unique<Idle>());
        idle.back()->cpu = &cpu;
        idle.back()->wakeups = &wakeups;
        return idle.back()->session;
    };
    // Six sessions per run, two for Vellumtone and two for each peer, so the default of 7 runs
    // keeps 42 programs waiting side by side.
    for (int run = 0; run < options_.runs; ++run) {
        Session& prompt = add(vellumtone_.idle_prompt_cpu, vellumtone_.idle_prompt_wakeups);
        start(prompt, {options_.program}, "vellumtone prompt");
        step(
            prompt, [&] { prompt.send_key(VTERM_KEY_ENTER); }, "Enter name of input file",
            "vellumtone prompt");
        Session& grid = add(vellumtone_.idle_grid_cpu, vellumtone_.idle_grid_wakeups);
        start(grid, {options_.program}, "vellumtone grid");
        step(
            grid, [&] { grid.send_key(VTERM_KEY_ENTER); }, "Enter name of input file",
            "vellumtone grid");
        step(
            grid,
            [&] {
                grid.send_text("bank.syx");
                grid.send_key(VTERM_KEY_ENTER);
            },
            names_[0].c_str(), "vellumtone grid");
        for (auto [program, figures] :
             {std::pair{&options_.dialog, &dialog_}, std::pair{&options_.whiptail, &whiptail_}}) {
            Session& input = add(figures->idle_prompt_cpu, figures->idle_prompt_wakeups);
            start(input, inputbox_argv(*program), "input box");
            Session& menu = add(figures->idle_grid_cpu, figures->idle_grid_wakeups);
            start(menu, list_argv(*program, "--menu"), "menu");
        }
    }
    // The first readings are taken after all sessions have started, so neither a program's own
    // start nor the wait for the later ones is counted as idle cost.
    for (auto& entry : idle) {
        entry->cpu_before = Session::cpu_seconds(entry->session.reader());
        entry->wakeups_before = Session::wakeups(entry->session.reader());
    }
    // The 5 seconds are repeated in the labels of print and in the progress message of run, so a
    // change here must be made there too.
    double end = now_seconds() + 5;
    // Sleeps in steps of 50 ms so that a stop request is noticed soon and not after the full
    // interval.
    while (now_seconds() < end) {
        if (stop_requested()) fail("interrupted");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (auto& entry : idle) {
        // A program that had ended would use no CPU time and look perfect, so this is a failure.
        if (!entry->session.running()) fail("a program ended while it was waiting");
        entry->cpu->push_back(Session::cpu_seconds(entry->session.reader()) - entry->cpu_before);
        entry->wakeups->push_back(
            static_cast<double>(Session::wakeups(entry->session.reader()) - entry->wakeups_before));
    }
}

// The inputs of vellumtone-sheets: 10,000 banks of singles; 10,000 banks,
// the singles and the multis bank by turns (when the multis bank is given);
// 10,000 banks of singles whose patch values all lie outside the K1's
// ranges, checksums right; and 1,000 banks of each of the first and the
// third, to compare.
void Bench::write_batch_inputs() {
    const std::string singles = read_file(options_.bank);
    const std::string multis = options_.multi_bank.empty() ? "" : read_file(options_.multi_bank);
    std::string wrong = singles;
    constexpr std::size_t head = 8, single = 88, name = 10, patch_values = 12;
    for (std::size_t slot = 0; slot < 32; ++slot) {
        const std::size_t at = head + slot * single;
        unsigned sum = 0xA5;
        for (std::size_t i = 0; i + 1 < single; ++i) {
            if (i >= name && i < name + patch_values) wrong[at + i] = 0x7F;
            sum += static_cast<unsigned char>(wrong[at + i]);
        }
        wrong[at + single - 1] = static_cast<char>(sum & 0x7F);
    }
    std::ofstream many(folder_ / "singles.syx", std::ios::binary);
    std::ofstream mixed(folder_ / "mixed.syx", std::ios::binary);
    std::ofstream wrong_many(folder_ / "wrong.syx", std::ios::binary);
    std::ofstream thousand(folder_ / "singles1000.syx", std::ios::binary);
    std::ofstream wrong_thousand(folder_ / "wrong1000.syx", std::ios::binary);
    for (int i = 0; i < 10000; ++i) {
        many << singles;
        mixed << (i % 2 == 1 && !multis.empty() ? multis : singles);
        wrong_many << wrong;
        if (i < 1000) {
            thousand << singles;
            wrong_thousand << wrong;
        }
    }
}

// Each command of vellumtone-sheets into a pipe read to its end, and cat of
// that same output into the same kind of pipe; then one run under the probe
// for its peak memory. The first run of each writes the output file and is
// not counted. A format that the program does not know is left out.
void Bench::run_batch() {
    write_batch_inputs();
    const std::string singles = (folder_ / "singles.syx").string();
    const std::string mixed = (folder_ / "mixed.syx").string();
    const std::string wrong = (folder_ / "wrong.syx").string();
    const std::string thousand = (folder_ / "singles1000.syx").string();
    const std::string wrong_thousand = (folder_ / "wrong1000.syx").string();
    const char* banks = options_.multi_bank.empty() ? "10,000 banks" : "10,000 banks, half multis";
    struct Command {
        const char* name;
        std::vector<std::string> args;
        const char* input;
        bool optional;  // a format that not every version has
    };
    const Command commands[] = {
        {"text", {mixed}, banks, false},
        {"json", {"--format", "json", mixed}, banks, false},
        {"html", {"--format", "html", mixed}, banks, true},
        {"linear", {"--format", "linear", mixed}, banks, true},
        {"csv", {"--format", "csv", singles}, "10,000 banks of singles", false},
        {"--printer", {"--printer", mixed}, banks, false},
        {"--list", {"--list", mixed}, banks, false},
        {"--check", {"--check", wrong}, "10,000 banks, values out of range", false},
        {"--diff", {"--diff", thousand, wrong_thousand}, "two files of 1,000 banks", false},
        {"--duplicates", {"--duplicates", singles}, "10,000 banks of singles", false},
        {"--find", {"--find", "a", mixed}, banks, false},
    };
    for (const Command& command : commands) {
        if (stop_requested()) fail("interrupted");
        std::vector<std::string> argv = {options_.sheets};
        argv.insert(argv.end(), command.args.begin(), command.args.end());
        const std::string output = (folder_ / "sheets.out").string();
        std::vector<std::string> write_out = argv;
        write_out.insert(write_out.begin() + 1, {"-o", output});
        std::size_t written = 0;
        const int status = status_of(write_out);
        if (command.optional && status == 2) continue;  // not a format it knows
        if (status < 0 || status > 3)
            fail(std::string("vellumtone-sheets ") + command.name + " failed");
        BatchFigures figures;
        figures.name = command.name;
        figures.input = command.input;
        figures.bytes = static_cast<double>(fs::file_size(output));
        const auto size = static_cast<std::size_t>(figures.bytes);
        for (int run = 0; run < options_.runs; ++run) {
            double sheets = timed_run(argv, written, true);
            if (written != size)
                fail(std::string("vellumtone-sheets ") + command.name +
                     ": the output differs in size from run to run");
            double cat = timed_run({"/bin/cat", output}, written);
            if (written != size) fail("cat did not write the whole output");
            figures.sheets.push_back(sheets);
            figures.cat.push_back(cat);
        }
        const fs::path result = folder_ / "peak.txt";
        std::vector<std::string> probed = argv;
        probed.insert(probed.begin(), {options_.probe, result.string()});
        timed_run(probed, written, true);
        long kib = 0;
        int probed_status = 0;
        if (std::sscanf(read_file(result).c_str(), "%ld %d", &kib, &probed_status) != 2)
            fail(std::string("vellumtone-sheets ") + command.name + ": no memory figure");
        fs::remove(result);
        figures.peak_kib = static_cast<double>(kib);
        batch_.push_back(figures);
    }
}

void Bench::run() {
    auto wanted = [&](const char* group) {
        return options_.only.empty() || options_.only == group;
    };
    if (wanted("start")) {
        std::fprintf(stderr, "Measuring start-up...\n");
        run_startup();
    }
    // The print run also writes the sheets that the text boxes show.
    if (wanted("memory") || wanted("updates")) {
        std::fprintf(stderr, "Measuring whole runs and their memory...\n");
        run_memory();
        if (wanted("memory")) {
            run_peer_memory(options_.dialog, dialog_);
            run_peer_memory(options_.whiptail, whiptail_);
        }
    }
    if (wanted("updates")) {
        std::fprintf(stderr, "Measuring updates...\n");
        run_vellumtone_updates();
        run_peer_updates(options_.dialog, dialog_);
        run_peer_updates(options_.whiptail, whiptail_);
    }
    if (wanted("idle")) {
        std::fprintf(stderr, "Measuring 5 s of waiting...\n");
        run_idle();
    }
    if (wanted("batch")) {
        std::fprintf(stderr, "Measuring vellumtone-sheets on 10,000 banks...\n");
        run_batch();
    }
}

// The targets judged in a run: each row that has one says whether it was met,
// and the bench ends with the count and the names of those missed; its exit
// status is then missed_status.
constexpr int missed_status = 3;
class Verdicts {
public:
    // Counts a target, `what` naming it in the summary; the row's word.
    const char* judge(bool met, const std::string& what) {
        ++judged_;
        if (met) return "met";
        missed_.push_back(what.empty() ? "one more row marked missed above" : what);
        return "missed";
    }
    int status() const { return missed_.empty() ? 0 : missed_status; }
    std::string summary() const {
        if (judged_ == 0) return "Verdict: no target was measured in this run.";
        if (missed_.empty())
            return judged_ == 1 ? "Verdict: the one target measured was met."
                                : "Verdict: all " + std::to_string(judged_) + " targets met.";
        std::string text = "Verdict: " + std::to_string(missed_.size()) + " of " +
                           std::to_string(judged_) + " targets missed:";
        for (const std::string& what : missed_) text += "\n  " + what;
        return text;
    }

private:
    int judged_ = 0;
    std::vector<std::string> missed_;
};
Verdicts verdicts;

const char* verdict(bool met, const std::string& what = {}) {
    return verdicts.judge(met, what);
}

// A figure within `limit` times its yardstick; none without a yardstick.
bool within(double value, double base, double limit) {
    return base > 0 && value <= limit * base;
}

// An update is within its target when it sends at most 1.5 times the
// cheapest encoding's bytes, or 3 bytes more where that is larger.
bool within_target(const Update& u) {
    // The fixed allowance matters for small updates: an ideal of 4 permits max(6, 7) = 7 bytes. At
    // 6 both terms give 9, and above that the factor decides, so 100 permits 150.
    return u.bytes <= std::max(1.5 * u.ideal, u.ideal + 3);
}

// The start under each condition, beside the same-dependencies floor.
void Bench::print_start() const {
    if (vellumtone_.starts[answered].empty()) return;
    const Figures* programs[] = {&vellumtone_, &tinfo_floor_figures_, &floor_figures_, &dialog_,
                                 &whiptail_};
    auto first = [](const Figures& f, int c) {
        std::vector<double> values;
        for (const StartRun& run : f.starts[c]) values.push_back(run.first);
        return median(values);
    };
    auto of_runs = [](const Figures& f, int c, double StartRun::*field) {
        std::vector<double> values;
        for (const StartRun& run : f.starts[c]) values.push_back(run.*field);
        return median(values);
    };
    std::printf("%-33s %10s %10s %10s %10s %10s\n", "Start to first frame, ms", "vellumtone",
                "same-deps", "static", "dialog", "whiptail");
    for (int c = 0; c < condition_count; ++c) {
        std::printf("%-33s", conditions[c].name);
        for (const Figures* f : programs) std::printf(" %10.2f", first(*f, c) * 1e3);
        std::printf("\n");
    }
    const double v = first(vellumtone_, answered);
    const double floor = first(tinfo_floor_figures_, answered);
    auto judged = [](const char* name, const char* condition, double value, double base,
                     double limit, const char* what) {
        const double r = base > 0 ? value / base : 0;
        char target[160];
        std::snprintf(target, sizeof target, "start, %s: %.2fx %s (<= %.2f)", condition, r, what,
                      limit);
        std::printf("  %-40s %7.2fx %-28s <= %.2f %s\n", name, r, what, limit,
                    verdict(within(value, base, limit), target));
    };
    std::printf("\nvellumtone's start beside its yardsticks\n");
    const char* utf8 = conditions[answered].name;
    judged(utf8, utf8, v, floor, 1.0, "the same-dependencies floor");
    std::printf("  %-40s %7.2fx %s\n", "", floor > 0 ? first(floor_figures_, answered) / floor : 0,
                "(the static floor beside the same-dependencies one)");
    judged("", utf8, v, first(dialog_, answered), 1.0, "dialog");
    judged(conditions[contradicted].name, conditions[contradicted].name,
           first(vellumtone_, contradicted), first(tinfo_floor_figures_, contradicted), 1.15,
           "the same-dependencies floor");
    std::printf("  %-40s %7.0f  bytes up to the first frame, %.0f after it\n", "",
                of_runs(vellumtone_, contradicted, &StartRun::first_bytes),
                of_runs(vellumtone_, contradicted, &StartRun::repaint_bytes));
    std::printf("  %-40s %7.0f  bytes up to the first frame under UTF-8, %.0f after it\n", "",
                of_runs(vellumtone_, answered, &StartRun::first_bytes),
                of_runs(vellumtone_, answered, &StartRun::repaint_bytes));
    judged(conditions[silent].name, conditions[silent].name, first(vellumtone_, silent), v, 1.1,
           "its own start with an answer");
    std::printf("  %-40s %7.2fx %s\n", "",
                first(tinfo_floor_figures_, answered) > 0
                    ? first(vellumtone_, silent) / first(tinfo_floor_figures_, answered)
                    : 0,
                "the same-dependencies floor with an answer");
    judged(conditions[delayed].name, conditions[delayed].name, first(vellumtone_, delayed),
           first(dialog_, delayed), 1.1, "dialog under the same delay");
    for (int c : {contradicted, silent, delayed}) {
        std::size_t same = 0;
        for (const StartRun& run : vellumtone_.starts[c]) same += run.as_answered ? 1 : 0;
        std::printf(
            "  %-40s final screen at %.2f ms, last output at %.2f ms; as under UTF-8 with an "
            "answer in %zu of %zu\n",
            conditions[c].name, of_runs(vellumtone_, c, &StartRun::final) * 1e3,
            of_runs(vellumtone_, c, &StartRun::last) * 1e3, same, vellumtone_.starts[c].size());
    }
    std::printf(
        "first frame: the first byte after which the screen is the final one but for glyphs (a\n"
        "line drawn with the line-drawing set or ASCII where the final screen has UTF-8); final\n"
        "screen: the program's at its key wait (libvterm shows the line-drawing set as UTF-8\n"
        "does). same-deps: the same-dependencies floor, a C program linked dynamically with\n"
        "libtinfo that calls setupterm and setlocale(LC_CTYPE), asks the terminal the program's\n"
        "question and waits for the answer (the cursor's place, at most 0.5 s), then writes the\n"
        "program's first frame in one write. static: the floor below. Each round starts every\n"
        "program under every condition in turn.\n\n");
}

void Bench::print() const {
    std::printf(
        "Vellumtone beside dialog, whiptail and the floor program on an 80x25 pseudo-terminal\n"
        "(TERM=xterm-256color, LANG=C.UTF-8); medians of %d runs, of %d for the start.\n\n",
        options_.runs, 3 * options_.runs);
    print_start();
    std::printf("\n%-33s %10s %10s %10s %10s  %-22s\n", "Time and resources", "vellumtone", "floor",
                "dialog", "whiptail", "target");
    auto cell = [](double value, const char* format, double scale) {
        char text[32];
        if (value == 0)
            std::snprintf(text, sizeof text, "-");
        else
            std::snprintf(text, sizeof text, format, value * scale);
        return std::string(text);
    };
    auto line = [&](const char* name, double v, double f, double d, double w, const char* format,
                    double scale, const std::string& target) {
        if (v == 0 && d == 0) return;  // not measured in this run
        std::printf("%-33s %10s %10s %10s %10s  %s\n", name, cell(v, format, scale).c_str(),
                    cell(f, format, scale).c_str(), cell(d, format, scale).c_str(),
                    cell(w, format, scale).c_str(), target.c_str());
    };
    auto ratio = [](const char* row, const char* what, double v, double base, double limit) {
        char target[128];
        std::snprintf(target, sizeof target, "%s: %.2fx %s (<= %.1f)", row,
                      base > 0 ? v / base : 0.0, what, limit);
        char text[64];
        std::snprintf(text, sizeof text, "%.2fx %s (<= %.1f) %s", base > 0 ? v / base : 0.0, what,
                      limit, verdict(within(v, base, limit), target));
        return std::string(text);
    };
    line("key to screen, grid move, ms", median(vellumtone_.move).latency, 0,
         median(dialog_.move).latency, median(whiptail_.move).latency, "%.2f", 1e3, "");
    double peak_v = median(vellumtone_.peak_kib);
    double peak_d = median(dialog_.peak_kib);
    line("peak resident memory, MiB", peak_v, 0, peak_d, median(whiptail_.peak_kib), "%.2f",
         1.0 / 1024,
         peak_d > 0 ? ratio("peak resident memory", "dialog", peak_v, peak_d, 1.0) : "");
    auto idle = [&](const char* name, const std::vector<double>& v, const std::vector<double>& d,
                    const std::vector<double>& w, const std::vector<double>& vw,
                    const std::vector<double>& dw, const std::vector<double>& ww) {
        if (v.empty()) return;
        std::printf("%-33s %10.3f %10s %10.3f %10.3f  0.0 s %s\n", name, median(v), "-", median(d),
                    median(w), verdict(median(v) < 0.05, name));
        std::printf("%-33s %10.0f %10s %10.0f %10.0f\n", "  wake-ups in those 5 s", median(vw), "-",
                    median(dw), median(ww));
    };
    idle("CPU s, 5 s at the file prompt", vellumtone_.idle_prompt_cpu, dialog_.idle_prompt_cpu,
         whiptail_.idle_prompt_cpu, vellumtone_.idle_prompt_wakeups, dialog_.idle_prompt_wakeups,
         whiptail_.idle_prompt_wakeups);
    idle("CPU s, 5 s at the grid", vellumtone_.idle_grid_cpu, dialog_.idle_grid_cpu,
         whiptail_.idle_grid_cpu, vellumtone_.idle_grid_wakeups, dialog_.idle_grid_wakeups,
         whiptail_.idle_grid_wakeups);

    std::printf("\n%-30s  %-30s  %-17s  %-17s\n", "", "---------- vellumtone ---------",
                "----- dialog ----", "---- whiptail ---");
    std::printf("%-30s  %5s %5s %5s %5s %6s  %5s %5s %5s  %5s %5s %5s  %s\n",
                "Bytes to the terminal", "bytes", "ideal", "ratio", "exc.", "writes", "bytes",
                "ideal", "ratio", "bytes", "ideal", "ratio", "target");
    auto row = [](const char* name, const Update& v, const Update& d, const Update& w,
                  bool judged = true) {
        if (v.bytes == 0 && d.bytes == 0) return;  // not measured in this run
        auto r = [](const Update& u) { return u.ideal > 0 ? u.bytes / u.ideal : 0.0; };
        auto peer = [&](const Update& u) {
            char text[32];
            if (u.bytes == 0)
                std::snprintf(text, sizeof text, "%5s %5s %5s", "-", "-", "-");
            else
                std::snprintf(text, sizeof text, "%5.0f %5.0f %5.2f", u.bytes, u.ideal, r(u));
            return std::string(text);
        };
        std::printf(
            "%-30s  %5.0f %5.0f %5.2f %5.0f %6.0f  %s  %s  %s\n", name, v.bytes, v.ideal, r(v),
            v.excess, v.writes, peer(d).c_str(), peer(w).c_str(),
            judged ? verdict(within_target(v) && v.excess == 0, std::string("bytes of the ") + name)
                   : "");
    };
    Update none;
    row("first frame (desktop, banner)", median(vellumtone_.first_frame),
        median(dialog_.first_frame), median(whiptail_.first_frame));
    if (!floor_figures_.first_frame.empty())
        row("  the floor program's frame", median(floor_figures_.first_frame), none, none, false);
    row("a letter at the file prompt", median(vellumtone_.letter), median(dialog_.letter),
        median(whiptail_.letter));
    row("grid cursor move", median(vellumtone_.move), median(dialog_.move), median(whiptail_.move));
    row("Space marks a name", median(vellumtone_.mark), median(dialog_.mark),
        median(whiptail_.mark));
    row("destination dialog opens", median(vellumtone_.dialog_open), median(dialog_.dialog_open),
        none);
    row("destination dialog closes", median(vellumtone_.dialog_close), median(dialog_.dialog_close),
        none);
    row("single sheet shown", median(vellumtone_.sheet), median(dialog_.sheet),
        median(whiptail_.sheet));

    if (!vellumtone_.burst_open.empty()) {
        std::printf("\n%-52s %5s %5s %6s  %s\n", "Keys typed ahead, one burst each", "bytes",
                    "ideal", "writes", "target: one update");
        auto burst = [](const char* name, const Update& u) {
            std::printf("%-52s %5.0f %5.0f %6.0f  %s\n", name, u.bytes, u.ideal, u.writes,
                        verdict(u.writes <= 1 && within_target(u),
                                std::string("keys typed ahead: ") + name));
        };
        burst("banner, file name, Enter, three moves, a mark", median(vellumtone_.burst_open));
        burst("twelve moves and marks at the grid", median(vellumtone_.burst_grid));
    }

    if (!batch_.empty()) {
        std::printf("\n%-44s %9s %9s %6s %7s %9s %7s\n", "vellumtone-sheets", "seconds", "cat",
                    "ratio", "target", "peak MiB", "target");
        for (const BatchFigures& f : batch_) {
            char label[96];
            std::snprintf(label, sizeof label, "%s (%.1f MB)", f.name.c_str(), f.bytes / 1e6);
            const double s = median(f.sheets);
            const double c = median(f.cat);
            const double mib = f.peak_kib / 1024;
            std::printf("%-44s %9.4f %9.4f %6.2f %3s %-3s %9.2f %3s %s\n", label, s, c, s / c,
                        "<=4", verdict(s <= 4 * c, "vellumtone-sheets " + f.name + " beside cat"),
                        mib, "<16", verdict(mib < 16, "vellumtone-sheets " + f.name + " memory"));
            std::printf("  %s\n", f.input.c_str());
        }
    }
    std::printf(
        "\nideal: the cheapest encoding the bench finds for the change (cursor moves absolute or\n"
        "relative or a short gap rewritten, one SGR where the rendition changes, ECH or EL\n"
        "for runs of blanks, a cleared screen; no REP, which many terminals ignore), each replayed "
        "through\n"
        "libvterm to the same screen; a blank's foreground, which does not show, is free.\n"
        "target: at most 1.5 times the ideal or 3 bytes more, and exc. 0: cells written outside\n"
        "the span of the changed cells of their row. writes: the program's write calls.\n"
        "floor: a static C program that takes the terminal (raw modes, the alternate screen)\n"
        "and writes the program's first frame in its cheapest encoding in one write.\n"
        "dialog and whiptail, row by row: --msgbox; a letter in --inputbox; a Down in --menu;\n"
        "a Space in --checklist; F1 opens and Enter closes dialog's help box; PgDn in\n"
        "--textbox of the printed sheets. Idle: --inputbox and --menu; memory: a --checklist\n"
        "run that marks all 32 names of the bank.\n"
        "vellumtone-sheets and cat each write into a pipe that the bench reads to its end;\n"
        "peak MiB: the peak resident memory of one more run of the command.\n");
}

// Worked cases of the yardstick, each counted by hand from the sequences.
int self_test() {
    int failures = 0;
    auto expect = [&](const char* what, const std::string& got, const std::string& want) {
        if (got != want) {
            std::fprintf(stderr, "self-test: %s: \"%s\", expected \"%s\"\n", what,
                         readable(got).c_str(), readable(want).c_str());
            ++failures;
        }
    };
    auto expect_size = [&](const char* what, std::size_t got, std::size_t want) {
        if (got != want) {
            std::fprintf(stderr, "self-test: %s: %zu, expected %zu\n", what, got, want);
            ++failures;
        }
    };
    expect("home", cursor_move(5, 5, false, 0, 0), "\x1b[H");
    expect("row 10 column 1 from afar", cursor_move(20, 40, false, 9, 0), "\x1b[10H");
    expect("row 1 column 11", cursor_move(5, 30, false, 0, 10), "\x1b[;11H");
    expect("next line's start", cursor_move(3, 40, false, 4, 0), "\r\n");
    expect("next line's start, wrap pending", cursor_move(3, 79, true, 4, 0), "\r\n");
    expect("one down", cursor_move(3, 7, false, 4, 7), "\n");
    expect("one up", cursor_move(3, 7, false, 2, 7), "\x1b[A");
    expect("two left", cursor_move(3, 7, false, 3, 5), "\b\b");
    expect("two right", cursor_move(3, 7, false, 3, 9), "\x1b[2C");
    expect("same place", cursor_move(3, 7, false, 3, 7), "");
    expect("same place, wrap pending", cursor_move(3, 79, true, 3, 79), "\x1b[80G");

    Pen yellow_on_blue{11, 4};
    Pen bold;
    bold.bold = true;
    expect("SGR none", sgr_sequence(yellow_on_blue, yellow_on_blue), "");
    expect("SGR both colours", sgr_sequence(Pen{}, yellow_on_blue), "\x1b[93;44m");
    expect("SGR back to default", sgr_sequence(yellow_on_blue, Pen{}), "\x1b[m");
    expect("SGR bold", sgr_sequence(Pen{}, bold), "\x1b[1m");
    expect("SGR 256 colours", sgr_sequence(Pen{}, Pen{200}), "\x1b[38;5;200m");
    expect("SGR background only", sgr_sequence(yellow_on_blue, Pen{11, 0}), "\x1b[40m");
    Pen bold_red{1, colour_default, true};
    expect("SGR bold off, from a reset", sgr_sequence(bold_red, Pen{2}), "\x1b[;32m");

    Snapshot blank(25, 80);
    Snapshot one = blank;
    one.at(2, 10).character = U'A';
    one.cursor_row = 2;
    one.cursor_column = 11;
    expect("one cell", cheapest_update(blank, one, Pen{}), "\x1b[3;11HA");
    Snapshot home = one;
    home.cursor_row = 0;
    home.cursor_column = 0;
    expect("one cell, cursor home", cheapest_update(blank, home, Pen{}), "\x1b[3;11HA\x1b[H");
    Snapshot gap = one;
    gap.at(2, 12).character = U'\u2500';
    gap.at(2, 12).pen.foreground = 1;
    gap.cursor_column = 13;
    // The blank between them is rewritten: cheaper than any move over it.
    expect("a one-cell gap", cheapest_update(blank, gap, Pen{}),
           "\x1b[3;11HA \x1b[31m\xE2\x94\x80");
    Snapshot run = blank;
    for (int column = 10; column < 20; ++column) run.at(2, column).character = U'x';
    run.cursor_row = 2;
    run.cursor_column = 20;
    // Written out: no REP, which many terminals ignore.
    expect("a run of one character", cheapest_update(blank, run, Pen{}), "\x1b[3;11Hxxxxxxxxxx");
    Snapshot hidden = blank;
    hidden.cursor_visible = false;
    expect("cursor hidden only", cheapest_update(blank, hidden, Pen{}), "\x1b[?25l");
    expect_size("changed cells", changed_cells(blank, gap), 2);

    // Blanks in a colour: a line of them erased with EL after the colour.
    Snapshot line = blank;
    for (int column = 0; column < 80; ++column) line.at(4, column).pen.background = 4;
    line.cursor_row = 4;
    expect("a row of blue blanks", cheapest_update(blank, line, Pen{}), "\x1b[5H\x1b[44m\x1b[K");
    std::string why;
    if (!replays_to(blank, Pen{}, "\x1b[5H\x1b[44m\x1b[K", line, why)) {
        std::fprintf(stderr, "self-test: EL does not erase in the pen's colour: %s\n", why.c_str());
        ++failures;
    }
    if (replays_to(blank, Pen{}, "\x1b[5H\x1b[K", line, why) || why.empty()) {
        std::fprintf(stderr, "self-test: a wrong update replays as right\n");
        ++failures;
    }
    // ESC [ 5 H, ESC [ 4 4 m, ESC [ K.
    expect_size("ideal of the blue row", ideal_bytes(blank, line, Pen{}), 4 + 5 + 3);

    std::vector<bool> touched(25 * 80);
    for (int column = 0; column < 80; ++column) touched[2 * 80 + column] = true;
    for (int column = 0; column < 80; ++column) touched[5 * 80 + column] = true;
    // Row 3 changed in columns 11 to 13: 77 cells beside them; row 6 changed
    // nowhere: all 80.
    expect_size("excess cells", excess_cells(blank, gap, touched), 77 + 80);

    // The verdict: a run with every target met ends with status 0; one with
    // a target missed names it, counts it and ends with missed_status.
    auto expect_status = [&](const char* what, int got, int want) {
        expect_size(what, static_cast<std::size_t>(got), static_cast<std::size_t>(want));
    };
    Verdicts nothing;
    expect("verdict of a run that judged nothing", nothing.summary(),
           "Verdict: no target was measured in this run.");
    expect_status("status of a run that judged nothing", nothing.status(), 0);
    Verdicts all_met;
    expect("word of a target met", all_met.judge(true, "first frame"), "met");
    all_met.judge(true, "peak resident memory");
    expect("verdict of every target met", all_met.summary(), "Verdict: all 2 targets met.");
    Verdicts one_met;
    one_met.judge(true, "peak resident memory");
    expect("verdict of the one target met", one_met.summary(),
           "Verdict: the one target measured was met.");
    expect_status("status of every target met", all_met.status(), 0);
    Verdicts some_missed;
    some_missed.judge(true, "first frame");
    expect("word of a target missed",
           some_missed.judge(false, "start, UTF-8: 1.05x the floor (<= 1.00)"), "missed");
    some_missed.judge(false, "");
    some_missed.judge(true, "peak resident memory");
    expect("verdict of two targets missed", some_missed.summary(),
           "Verdict: 2 of 4 targets missed:\n"
           "  start, UTF-8: 1.05x the floor (<= 1.00)\n"
           "  one more row marked missed above");
    expect_status("status of a target missed", some_missed.status(), missed_status);
    // A ratio at its limit is met, one past it missed, and a figure with no
    // yardstick (0: not measured) is never met.
    struct Ratio {
        double value, base, limit;
        bool met;
    };
    constexpr Ratio ratios[] = {
        {0.93, 0.93, 1.0, true},  {0.97, 0.93, 1.0, false}, {1.15, 1.0, 1.15, true},
        {1.16, 1.0, 1.15, false}, {2.98, 3.04, 1.0, true},  {3.07, 3.04, 1.0, false},
        {0.5, 0, 1.0, false},
    };
    for (const Ratio& r : ratios)
        if (within(r.value, r.base, r.limit) != r.met) {
            std::fprintf(stderr, "self-test: %.2f beside %.2f within %.2f: %s, expected %s\n",
                         r.value, r.base, r.limit, r.met ? "missed" : "met",
                         r.met ? "met" : "missed");
            ++failures;
        }
    if (failures == 0) std::fprintf(stderr, "self-test: ok\n");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vellumtone-bench: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--self-test") return self_test();
        if (arg == "--show-bytes") {
            options.show_bytes = true;
            continue;
        }
        if (arg == "--only")
            options.only = value();
        else if (arg == "--program")
            options.program = fs::absolute(value());
        else if (arg == "--sheets")
            options.sheets = fs::absolute(value());
        else if (arg == "--dialog")
            options.dialog = value();
        else if (arg == "--whiptail")
            options.whiptail = value();
        else if (arg == "--probe")
            options.probe = fs::absolute(value());
        else if (arg == "--bank")
            options.bank = value();
        else if (arg == "--multi-bank")
            options.multi_bank = value();
        else if (arg == "--compiler")
            options.compiler = value();
        else if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value().c_str()));
        else {
            std::fprintf(stderr, "vellumtone-bench: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.program.empty() || options.sheets.empty() || options.dialog.empty() ||
        options.whiptail.empty() || options.probe.empty() || options.bank.empty()) {
        std::fprintf(stderr,
                     "usage: vellumtone-bench --program PATH --sheets PATH --dialog PATH "
                     "--whiptail PATH --probe PATH --bank PATH [--multi-bank PATH]\n"
                     "                        [--compiler PATH] [--runs N]\n"
                     "                        [--only start|memory|updates|idle|batch] "
                     "[--show-bytes]\n"
                     "       vellumtone-bench --self-test\n");
        return 2;
    }
    const char* groups[] = {"start", "memory", "updates", "idle", "batch"};
    if (!options.only.empty() &&
        std::none_of(std::begin(groups), std::end(groups),
                     [&](const char* group) { return options.only == group; })) {
        std::fprintf(stderr,
                     "vellumtone-bench: --only takes start, memory, updates, idle or batch\n");
        return 2;
    }
    for (const std::string& path : {options.program, options.sheets, options.dialog,
                                    options.whiptail, options.probe, options.bank})
        if (!fs::exists(path)) {
            std::fprintf(stderr, "vellumtone-bench: %s does not exist\n", path.c_str());
            return 2;
        }
    if (!options.multi_bank.empty() && !fs::exists(options.multi_bank)) {
        std::fprintf(stderr, "vellumtone-bench: %s does not exist\n", options.multi_bank.c_str());
        return 2;
    }

    // Interrupted, the bench still ends its programs and removes its folder.
    struct sigaction stop {};
    stop.sa_handler = [](int) { request_stop(); };
    sigemptyset(&stop.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &stop, nullptr);

    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "vellumtone-bench.XXXXXX").string();
    if (error || mkdtemp(pattern.data()) == nullptr) {
        std::perror("vellumtone-bench: cannot make a temporary folder");
        return 1;
    }
    fs::path folder = pattern;
    int status = 0;
    try {
        Bench bench(options, folder);
        bench.run();
        bench.print();
        std::printf("\n%s\n", verdicts.summary().c_str());
        status = verdicts.status();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vellumtone-bench: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
