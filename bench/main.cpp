// The benchmark: the release program and Debian's dialog, each run on a
// pseudo-terminal read through libvterm, and one table of what a user feels:
// how soon the first frame stands, how many bytes each update sends beside
// the least its changed cells need, how soon a key shows, what waiting costs
// and how much memory a whole run takes.
//
// Usage: vellumtone-bench --program PATH --dialog PATH --probe PATH --bank PATH [--runs N]
//                         [--only start|memory|updates|idle] [--show-bytes]
//        vellumtone-bench --self-test
// --show-bytes prints the bytes of every measured update; --only start, memory,
// updates or idle measures one group of figures.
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

#include "bench/screen_diff.h"
#include "bench/session.h"

namespace fs = std::filesystem;
using namespace bench;

namespace {

struct Options {
    std::string program;
    std::string dialog;
    std::string probe;
    std::string bank;
    int runs = 7;
    bool show_bytes = false;  // print the bytes of every measured update
    std::string only;         // one group of figures: start, memory, updates or idle
};

// What one update cost.
struct Update {
    double bytes = 0;
    double ideal = 0;
    double excess = 0;
    double latency = 0;  // seconds from the key to the last byte of the update
    double writes = 0;   // write calls the program made for it
};

// The figures of one program; each vector holds one value per run.
struct Figures {
    std::vector<double> first_frame_time;
    std::vector<Update> first_frame;
    std::vector<Update> move;
    std::vector<Update> mark;
    std::vector<Update> dialog_open;
    std::vector<Update> dialog_close;
    std::vector<Update> sheet;
    std::vector<double> idle_prompt_cpu;
    std::vector<double> idle_prompt_wakeups;
    std::vector<double> idle_grid_cpu;
    std::vector<double> idle_grid_wakeups;
    std::vector<double> peak_kib;
};

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(stop_requested() ? "interrupted" : what);
}

// Fails with the screen as it stands, to show what the program did instead.
[[noreturn]] void fail(const Session& session, const std::string& what) {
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

// Prints output bytes readably: ESC as \e, other control bytes in hex.
void show_bytes(const char* what, const std::vector<Chunk>& chunks) {
    std::string text;
    std::size_t count = 0;
    for (const Chunk& chunk : chunks) {
        for (unsigned char c : chunk.bytes) {
            ++count;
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
        text += " | ";
    }
    std::fprintf(stderr, "%s: %zu bytes in %zu reads: %s\n", what, count, chunks.size(),
                 text.c_str());
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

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

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The environment of every program run: a known terminal and locale, and a
// home folder of our own so that no settings file of the user's is read.
std::vector<std::string> environment(const fs::path& home) {
    return {"PATH=/usr/bin:/bin", "HOME=" + home.string(), "TERM=xterm-256color", "LANG=C.UTF-8"};
}

// The names of the bank's 32 singles, made printable for dialog's lists.
std::vector<std::string> bank_names(const std::string& dump) {
    constexpr std::size_t head = 8;
    constexpr std::size_t single = 88;
    if (dump.size() < head + 32 * single + 1 || static_cast<unsigned char>(dump[3]) != 0x21)
        fail("the bank file does not hold a bank of singles");
    std::vector<std::string> names;
    for (std::size_t slot = 0; slot < 32; ++slot) {
        std::string name;
        for (std::size_t i = 0; i < 10; ++i) {
            char c = dump[head + slot * single + i];
            name += (c >= 0x20 && c < 0x7F) ? c : '?';
        }
        while (!name.empty() && name.back() == ' ') name.pop_back();
        names.push_back(name.empty() ? "-" : name);
    }
    return names;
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
    void start(Session& session, const std::vector<std::string>& argv, const char* what) {
        std::string error;
        if (!session.start(argv, environment(folder_), folder_.string(), error)) fail(error);
        if (!session.settle())
            fail(session, std::string(what) + ": the program did not come to a key wait");
    }
    // Sends keys and waits for the screen to settle, checking what it shows.
    void step(Session& session, const std::function<void()>& keys, const char* expect,
              const char* what, double quiet = 0) {
        keys();
        if (!session.settle(10, quiet))
            fail(session, std::string(what) + ": no key wait after the keys");
        if (expect != nullptr && !session.screen_contains(expect))
            fail(session, std::string(what) + ": the screen does not show \"" + expect + "\"");
    }
    Update measure(Session& session, const std::function<void()>& keys, const char* expect,
                   const char* what, double quiet = 0);
    Update first_frame(Session& session, const char* expect, const char* what, double& time);

    std::vector<std::string> vellumtone_argv() const { return {options_.program}; }
    // dialog's --menu or --checklist of the bank's names, with the sheets as
    // the help file that F1 shows.
    std::vector<std::string> dialog_list(const char* widget) const;

    void run_startup();
    void run_vellumtone_updates();
    void run_dialog_updates();
    void run_memory();
    void run_idle();

    Options options_;
    fs::path folder_;
    std::vector<std::string> names_;
    Figures vellumtone_;
    Figures dialog_;
};

Update Bench::measure(Session& session, const std::function<void()>& keys, const char* expect,
                      const char* what, double quiet) {
    Snapshot before = session.snapshot();
    Pen pen = session.pen();
    session.clear_log();
    long writes_before = Session::write_calls(session.reader());
    double sent = now_seconds();
    step(session, keys, expect, what, quiet);
    Snapshot after = session.snapshot();
    Update update;
    update.bytes = static_cast<double>(session.logged_bytes());
    update.ideal = static_cast<double>(ideal_bytes(before, after, pen));
    update.excess = static_cast<double>(excess_cells(before, after, session.touched()));
    update.latency = session.log().empty() ? 0 : session.log().back().time - sent;
    update.writes = static_cast<double>(Session::write_calls(session.reader()) - writes_before);
    if (options_.show_bytes) show_bytes(what, session.log());
    bool cursor_moved = before.cursor_row != after.cursor_row ||
                        before.cursor_column != after.cursor_column ||
                        before.cursor_visible != after.cursor_visible;
    if (changed_cells(before, after) == 0 && !cursor_moved)
        fail(session, std::string(what) + ": neither the screen nor the cursor changed");
    return update;
}

// The first frame: its bytes against a blank terminal, and the time from the
// exec until the output that completed it.
Update Bench::first_frame(Session& session, const char* expect, const char* what, double& time) {
    if (!session.screen_contains(expect))
        fail(session, std::string(what) + ": the first frame does not show \"" + expect + "\"");
    Snapshot blank(Session::rows, Session::columns);
    Snapshot frame = session.snapshot();
    int last = first_chunk_showing(session.log(), frame);
    if (last < 0) fail(std::string(what) + ": the first frame could not be replayed");
    time = session.log()[static_cast<std::size_t>(last)].time - session.exec_time();
    Update update;
    update.bytes = static_cast<double>(session.logged_bytes());
    update.ideal = static_cast<double>(ideal_bytes(blank, frame, Pen{}));
    update.excess = static_cast<double>(excess_cells(blank, frame, session.touched()));
    update.latency = time;
    update.writes = static_cast<double>(Session::write_calls(session.reader()));
    if (options_.show_bytes) show_bytes(what, session.log());
    return update;
}

std::vector<std::string> Bench::dialog_list(const char* widget) const {
    bool checklist = std::strcmp(widget, "--checklist") == 0;
    std::vector<std::string> argv = {options_.dialog, "--hfile", (folder_ / "sheets.txt").string()};
    argv.insert(argv.end(), {widget, "Bank", "20", "50", "12"});
    for (std::size_t slot = 0; slot < names_.size(); ++slot) {
        argv.push_back(std::string(1, static_cast<char>('A' + slot / 8)) +
                       std::to_string(slot % 8 + 1));
        argv.push_back(names_[slot]);
        if (checklist) argv.push_back("off");
    }
    return argv;
}

// Start to first frame, alternating the two programs so that both see the
// same machine. A start takes a few milliseconds and is easily disturbed, so
// it is run three times as often as the rest, after one start of each that
// is not counted and brings both programs' files into memory.
void Bench::run_startup() {
    for (int run = -1; run < 3 * options_.runs; ++run) {
        {
            Session session;
            start(session, vellumtone_argv(), "vellumtone start");
            double time = 0;
            Update frame = first_frame(session, "Version 1.0", "vellumtone banner", time);
            if (run >= 0) {
                vellumtone_.first_frame.push_back(frame);
                vellumtone_.first_frame_time.push_back(time);
            }
        }
        {
            Session session;
            start(session, {options_.dialog, "--msgbox", "Vellumtone\nVersion 1.0", "9", "46"},
                  "dialog start");
            double time = 0;
            Update frame = first_frame(session, "Version 1.0", "dialog box", time);
            if (run >= 0) {
                dialog_.first_frame.push_back(frame);
                dialog_.first_frame_time.push_back(time);
            }
        }
    }
}

void Bench::run_vellumtone_updates() {
    const std::string& first_name = names_[0];
    for (int run = 0; run < options_.runs; ++run) {
        Session s;
        start(s, vellumtone_argv(), "vellumtone");
        step(
            s, [&] { s.send_key(VTERM_KEY_ENTER); }, "Enter name of input file", "banner key");
        step(
            s, [&] { s.send_text("banks.syx"); }, "banks.syx", "typing the file name");
        step(
            s, [&] { s.send_key(VTERM_KEY_ENTER); }, first_name.c_str(), "opening the bank");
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
        step(
            s, [&] { s.send_text(" "); }, nullptr, "mark in the second bank");
        step(
            s, [&] { s.send_key(VTERM_KEY_ENTER); }, "Output:", "second dialog");
        vellumtone_.sheet.push_back(measure(
            s, [&] { s.send_key(VTERM_KEY_ENTER); }, nullptr, "sheet shown"));
        if (s.screen_contains("Output:")) fail("sheet shown: the dialog is still on the screen");
    }
}

void Bench::run_dialog_updates() {
    for (int run = 0; run < options_.runs; ++run) {
        {
            Session s;
            start(s, dialog_list("--menu"), "dialog menu");
            for (int i = 0; i < 8; ++i)
                dialog_.move.push_back(measure(
                    s, [&] { s.send_key(VTERM_KEY_DOWN); }, nullptr, "dialog menu move"));
        }
        {
            Session s;
            start(s, dialog_list("--checklist"), "dialog checklist");
            dialog_.mark.push_back(measure(
                s, [&] { s.send_text(" "); }, "[*]", "dialog checklist mark"));
            dialog_.dialog_open.push_back(measure(
                s, [&] { s.send_function_key(1); }, nullptr, "dialog help open"));
            dialog_.dialog_close.push_back(measure(
                s, [&] { s.send_key(VTERM_KEY_ENTER); }, "[*]", "dialog help close"));
        }
        {
            Session s;
            start(s, {options_.dialog, "--textbox", (folder_ / "sheets.txt").string(), "25", "80"},
                  "dialog textbox");
            dialog_.sheet.push_back(measure(
                s, [&] { s.send_key(VTERM_KEY_PAGEDOWN); }, nullptr, "dialog page"));
        }
    }
}

// A whole run that prints all 32 sheets of the bank to a file, and dialog
// through a checklist of the same 32 names, all marked; both under the probe
// that reports the peak resident memory.
void Bench::run_memory() {
    fs::path result = folder_ / "peak.txt";
    auto peak = [&](Session& s, const char* what) {
        if (!s.wait_exit()) fail(s, std::string(what) + ": the program did not end");
        long kib = 0;
        int status = 0;
        if (std::sscanf(read_file(result).c_str(), "%ld %d", &kib, &status) != 2)
            fail(std::string(what) + ": no memory figure");
        fs::remove(result);
        return static_cast<double>(kib);
    };
    for (int run = 0; run < options_.runs; ++run) {
        {
            fs::remove(folder_ / "sheets.txt");
            Session s;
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
            s.send_text(" ");
            s.send_key(VTERM_KEY_ENTER);
            s.send_text("     ");
            s.send_key(VTERM_KEY_ENTER);
            s.send_key(VTERM_KEY_ENTER);
            step(
                s, [&] {}, "File name:", "dialog fields");
            s.send_text("sheets.txt");
            s.send_key(VTERM_KEY_ENTER);
            vellumtone_.peak_kib.push_back(peak(s, "vellumtone print run"));
            std::string sheets = read_file(folder_ / "sheets.txt");
            if (std::count(sheets.begin(), sheets.end(), '\f') != 32)
                fail("vellumtone print run: the print file does not hold 32 sheets");
        }
        {
            Session s;
            std::vector<std::string> argv = dialog_list("--checklist");
            argv.insert(argv.begin(), {options_.probe, result.string()});
            start(s, argv, "dialog checklist run");
            for (int i = 0; i < 32; ++i) {
                s.send_text(" ");
                s.send_key(VTERM_KEY_DOWN);
            }
            step(
                s, [&] {}, "[*]", "dialog marks");
            s.send_key(VTERM_KEY_ENTER);
            dialog_.peak_kib.push_back(peak(s, "dialog checklist run"));
        }
    }
}

// Five seconds of waiting at the file prompt and at the grid, every session
// at once: waiting should cost nothing, so they do not disturb each other.
void Bench::run_idle() {
    struct Idle {
        Session session;
        std::vector<double>* cpu;
        std::vector<double>* wakeups;
        double cpu_before = 0;
        long wakeups_before = 0;
    };
    std::vector<std::unique_ptr<Idle>> idle;
    auto add = [&](std::vector<double>& cpu, std::vector<double>& wakeups) -> Session& {
        idle.push_back(std::make_unique<Idle>());
        idle.back()->cpu = &cpu;
        idle.back()->wakeups = &wakeups;
        return idle.back()->session;
    };
    for (int run = 0; run < options_.runs; ++run) {
        Session& prompt = add(vellumtone_.idle_prompt_cpu, vellumtone_.idle_prompt_wakeups);
        start(prompt, vellumtone_argv(), "vellumtone prompt");
        step(
            prompt, [&] { prompt.send_key(VTERM_KEY_ENTER); }, "Enter name of input file",
            "vellumtone prompt");
        Session& grid = add(vellumtone_.idle_grid_cpu, vellumtone_.idle_grid_wakeups);
        start(grid, vellumtone_argv(), "vellumtone grid");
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
        Session& input = add(dialog_.idle_prompt_cpu, dialog_.idle_prompt_wakeups);
        start(input, {options_.dialog, "--inputbox", "Enter name of input file:", "8", "60"},
              "dialog inputbox");
        Session& menu = add(dialog_.idle_grid_cpu, dialog_.idle_grid_wakeups);
        start(menu, dialog_list("--menu"), "dialog menu");
    }
    for (auto& entry : idle) {
        entry->cpu_before = Session::cpu_seconds(entry->session.reader());
        entry->wakeups_before = Session::wakeups(entry->session.reader());
    }
    double end = now_seconds() + 5;
    while (now_seconds() < end) {
        if (stop_requested()) fail("interrupted");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (auto& entry : idle) {
        if (!entry->session.running()) fail("a program ended while it was waiting");
        entry->cpu->push_back(Session::cpu_seconds(entry->session.reader()) - entry->cpu_before);
        entry->wakeups->push_back(
            static_cast<double>(Session::wakeups(entry->session.reader()) - entry->wakeups_before));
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
    // The print run also writes the sheets that dialog's text box shows.
    if (wanted("memory") || wanted("updates")) {
        std::fprintf(stderr, "Measuring a whole print run and its memory...\n");
        run_memory();
    }
    if (wanted("updates")) {
        std::fprintf(stderr, "Measuring updates...\n");
        run_vellumtone_updates();
        run_dialog_updates();
    }
    if (wanted("idle")) {
        std::fprintf(stderr, "Measuring 5 s of waiting...\n");
        run_idle();
    }
}

const char* verdict(bool ok) {
    return ok ? "ok" : "MISSED";
}

void Bench::print() const {
    std::printf(
        "Vellumtone beside dialog on an 80x25 pseudo-terminal (TERM=xterm-256color, "
        "LANG=C.UTF-8);\nmedians of %d runs, of %d for the start.\n\n",
        options_.runs, 3 * options_.runs);
    std::printf("%-34s %12s %12s %7s  %-16s\n", "Time and resources", "vellumtone", "dialog",
                "ratio", "target");
    auto timing = [](const char* name, double v, double d, const char* unit, double scale,
                     const char* target, bool ok, bool judged) {
        if (v == 0 && d == 0) return;  // not measured in this run
        char vs[32], ds[32];
        std::snprintf(vs, sizeof vs, "%.2f %s", v * scale, unit);
        std::snprintf(ds, sizeof ds, "%.2f %s", d * scale, unit);
        std::printf("%-34s %12s %12s %7.2f  %-16s %s\n", name, vs, ds, d > 0 ? v / d : 0.0, target,
                    judged ? verdict(ok) : "");
    };
    double start_v = median(vellumtone_.first_frame_time);
    double start_d = median(dialog_.first_frame_time);
    timing("start to first frame", start_v, start_d, "ms", 1e3, "ratio <= 1.0", start_v <= start_d,
           true);
    double key_v = median(vellumtone_.move).latency;
    double key_d = median(dialog_.move).latency;
    timing("key to screen, grid move", key_v, key_d, "ms", 1e3, "", true, false);
    double peak_v = median(vellumtone_.peak_kib);
    double peak_d = median(dialog_.peak_kib);
    timing("peak resident memory, print run", peak_v, peak_d, "MiB", 1.0 / 1024, "ratio <= 1.0",
           peak_v <= peak_d, true);
    auto idle = [](const std::vector<double>& measured, const char* name, double v, double d,
                   double vw, double dw) {
        if (measured.empty()) return;
        char vs[32], ds[32];
        std::snprintf(vs, sizeof vs, "%.3f s", v);
        std::snprintf(ds, sizeof ds, "%.3f s", d);
        std::printf("%-34s %12s %12s %7s  %-16s %s\n", name, vs, ds, "", "0.0 s",
                    verdict(v < 0.05));
        std::snprintf(vs, sizeof vs, "%.0f", vw);
        std::snprintf(ds, sizeof ds, "%.0f", dw);
        std::printf("%-34s %12s %12s\n", "  wake-ups in those 5 s", vs, ds);
    };
    idle(vellumtone_.idle_prompt_cpu, "CPU, 5 s waiting at the file prompt",
         median(vellumtone_.idle_prompt_cpu), median(dialog_.idle_prompt_cpu),
         median(vellumtone_.idle_prompt_wakeups), median(dialog_.idle_prompt_wakeups));
    idle(vellumtone_.idle_grid_cpu, "CPU, 5 s waiting at the grid",
         median(vellumtone_.idle_grid_cpu), median(dialog_.idle_grid_cpu),
         median(vellumtone_.idle_grid_wakeups), median(dialog_.idle_grid_wakeups));

    std::printf("\n%-30s  %-31s  %-31s\n", "", "---------- vellumtone ---------",
                "------------ dialog -----------");
    std::printf("%-30s  %5s %5s %5s %6s %6s  %5s %5s %5s %6s %6s  %s\n", "Bytes to the terminal",
                "bytes", "ideal", "ratio", "excess", "writes", "bytes", "ideal", "ratio", "excess",
                "writes", "target");
    auto row = [](const char* name, const Update& v, const Update& d) {
        if (v.bytes == 0 && d.bytes == 0) return;  // not measured in this run
        double rv = v.ideal > 0 ? v.bytes / v.ideal : 0;
        double rd = d.ideal > 0 ? d.bytes / d.ideal : 0;
        std::printf("%-30s  %5.0f %5.0f %5.2f %6.0f %6.0f  %5.0f %5.0f %5.2f %6.0f %6.0f  %s\n",
                    name, v.bytes, v.ideal, rv, v.excess, v.writes, d.bytes, d.ideal, rd, d.excess,
                    d.writes, verdict(rv <= 1.5 && v.excess == 0));
    };
    row("first frame (desktop, banner)", median(vellumtone_.first_frame),
        median(dialog_.first_frame));
    row("grid cursor move", median(vellumtone_.move), median(dialog_.move));
    row("Space marks a name", median(vellumtone_.mark), median(dialog_.mark));
    row("destination dialog opens", median(vellumtone_.dialog_open), median(dialog_.dialog_open));
    row("destination dialog closes", median(vellumtone_.dialog_close),
        median(dialog_.dialog_close));
    row("single sheet shown", median(vellumtone_.sheet), median(dialog_.sheet));
    std::printf(
        "\ntarget: ratio at most 1.5 and excess 0. ideal: a cursor position per run of changed\n"
        "cells, their characters in UTF-8, an SGR where the rendition changes, and the final\n"
        "cursor. excess: cells written outside the span of the changed cells of their row.\n"
        "writes: the program's write calls.\n"
        "dialog, row by row: --msgbox; a Down in --menu; a Space in --checklist; F1 opens and\n"
        "Enter closes its help box; PgDn in --textbox of the printed sheets. Its idle figures\n"
        "are of --inputbox and --menu; its memory that of a --checklist run that marks all 32\n"
        "names of the bank.\n");
}

// Worked cases of the yardstick, each counted by hand from the sequences.
int self_test() {
    int failures = 0;
    auto expect = [&](const char* what, std::size_t got, std::size_t want) {
        if (got != want) {
            std::fprintf(stderr, "self-test: %s: %zu, expected %zu\n", what, got, want);
            ++failures;
        }
    };
    expect("CUP home, ESC [ H", cup_bytes(0, 0), 3);
    expect("CUP row 10 column 1, ESC [ 1 0 H", cup_bytes(9, 0), 5);
    expect("CUP row 3 column 11, ESC [ 3 ; 1 1 H", cup_bytes(2, 10), 7);

    Pen yellow_on_blue{11, 4};
    Pen bold = Pen{};
    bold.bold = true;
    expect("SGR none", sgr_bytes(yellow_on_blue, yellow_on_blue), 0);
    expect("SGR ESC [ 9 3 ; 4 4 m", sgr_bytes(Pen{}, yellow_on_blue), 8);
    expect("SGR back to default, ESC [ m", sgr_bytes(yellow_on_blue, Pen{}), 3);
    expect("SGR ESC [ 1 m", sgr_bytes(Pen{}, bold), 4);
    expect("SGR ESC [ 3 8 ; 5 ; 2 0 0 m", sgr_bytes(Pen{}, Pen{200}), 11);
    expect("SGR background only, ESC [ 4 0 m", sgr_bytes(yellow_on_blue, Pen{11, 0}), 5);
    expect("UTF-8 of a box line", utf8_bytes(U'\u2500'), 3);

    Snapshot blank(25, 80);
    Snapshot one = blank;
    one.at(2, 10).character = U'A';
    one.cursor_row = 2;
    one.cursor_column = 11;
    // ESC [ 3 ; 1 1 H A: the cursor then stands where it should.
    expect("one cell", ideal_bytes(blank, one, Pen{}), 8);
    Snapshot home = one;
    home.cursor_row = 0;
    home.cursor_column = 0;
    expect("one cell, cursor home", ideal_bytes(blank, home, Pen{}), 11);
    Snapshot two = one;
    two.at(2, 12).character = U'\u2500';
    two.at(2, 12).pen.foreground = 1;
    two.cursor_column = 13;
    // ESC [ 3 ; 1 1 H A ESC [ 3 ; 1 3 H ESC [ 3 1 m and the 3 bytes of the line.
    expect("two runs", ideal_bytes(blank, two, Pen{}), 7 + 1 + 7 + 5 + 3);
    Snapshot hidden = blank;
    hidden.cursor_visible = false;
    expect("cursor hidden only", ideal_bytes(blank, hidden, Pen{}), 6);
    expect("changed cells", changed_cells(blank, two), 2);

    std::vector<bool> touched(25 * 80);
    for (int column = 0; column < 80; ++column) touched[2 * 80 + column] = true;
    for (int column = 0; column < 80; ++column) touched[5 * 80 + column] = true;
    // Row 3 changed in columns 11 to 13: 77 cells beside them; row 6 changed
    // nowhere: all 80.
    expect("excess cells", excess_cells(blank, two, touched), 77 + 80);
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
        else if (arg == "--dialog")
            options.dialog = value();
        else if (arg == "--probe")
            options.probe = fs::absolute(value());
        else if (arg == "--bank")
            options.bank = value();
        else if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value().c_str()));
        else {
            std::fprintf(stderr, "vellumtone-bench: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (options.program.empty() || options.dialog.empty() || options.probe.empty() ||
        options.bank.empty()) {
        std::fprintf(stderr,
                     "usage: vellumtone-bench --program PATH --dialog PATH --probe PATH --bank "
                     "PATH [--runs N] [--only start|memory|updates|idle] [--show-bytes]\n"
                     "       vellumtone-bench --self-test\n");
        return 2;
    }
    if (!options.only.empty() && options.only != "start" && options.only != "memory" &&
        options.only != "updates" && options.only != "idle") {
        std::fprintf(stderr, "vellumtone-bench: --only takes start, memory, updates or idle\n");
        return 2;
    }
    for (const std::string& path : {options.program, options.dialog, options.probe, options.bank})
        if (!fs::exists(path)) {
            std::fprintf(stderr, "vellumtone-bench: %s does not exist\n", path.c_str());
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
    } catch (const std::exception& error) {
        std::fprintf(stderr, "vellumtone-bench: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return status;
}
