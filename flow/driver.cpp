// The program's life from start to exit: save the user's screen, open the
// desktop, show the banner, ask for the dump file, run the record loop, and
// put everything back on the way out.
#include "flow/driver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/utf8.h"
#include "console/window.h"
#include "dumpfile/checksum.h"
#include "dumpfile/patch_store.h"
#include "dumpfile/reader.h"
#include "flow/read_report.h"
#include "flow/receive.h"
#include "output/run.h"
#include "platform/stream.h"
#include "platform/test_delay.h"
#include "selection/grid.h"
#include "ui/desktop.h"
#include "ui/file_completion.h"
#include "ui/help.h"
#include "ui/status_rows.h"

namespace {

constexpr std::uint16_t popup_attribute = 0x40;        // black on red
constexpr std::uint16_t popup_frame_attribute = 0x04;  // red on black
constexpr std::uint8_t single_frame = 1;
constexpr std::uint8_t clear_window = 1;

constexpr const char* banner_lines[] = {
    "Vellumtone",
    "Version 1.0",
    "Parameter sheets of Kawai K1 patches",
    "from its system-exclusive dumps",
    "Press any key to continue",
};

// Every line fits the 44-column text area with room to spare: a line of 44
// would wrap the cursor and push the lines below it down a row.
constexpr bool banner_lines_fit() {
    for (const char* line : banner_lines) {
        int length = 0;
        while (line[length] != 0) ++length;
        if (length > 43) return false;
    }
    return true;
}
static_assert(banner_lines_fit());

void prompt_help() {
    show_help(HelpTopic::file_prompt);
}

// The dump file being read: its name as the user gave it, the path it was
// opened by (a typed "~/" made the home folder) and its stream.
struct DumpFile {
    std::string name;
    std::string path;
    Stream* stream = nullptr;
    int open_error = 0;  // why it did not open (errno)
};

// "Could not open input file." with the name and why, for the dump file
// that did not open: the error number its open gave.
std::string not_opened_message(const std::string& name, int error) {
    const std::string reason = error == ENOTTY ? "it is a terminal" : std::strerror(error);
    return "Could not open input file. " + glyph_codes(name) + ": " + glyph_codes(reason);
}

// Opens the file of that name as the dump file; its stream is null when it
// cannot be opened, with the error number of the open.
DumpFile open_as_dump_file(const std::string& name, const std::string& path) {
    DumpFile file{name, path, stream_open_read(path.c_str()), 0};
    if (file.stream == nullptr)
        file.open_error = errno;
    else
        stream_set_description(file.stream, "the input file " + name);
    return file;
}

// Asks for the dump file's name until one opens; an empty name ends the
// program. The prompt starts holding `name`; a name that does not open comes
// back in the next prompt, to be mended rather than typed again.
DumpFile ask_for_dump_file(std::string name) {
    for (;;) {
        show_record_title("", 0, 0);
        show_key_hints("Enter open  Tab complete  F2 receive  Esc clear");
        TextWindow* prompt = open_window(10, 10, 70, 12, clear_window, popup_attribute,
                                         single_frame, popup_frame_attribute);
        con_write("Enter name of input file: ");
        LineKeys keys;
        keys.complete = complete_at_tab;
        keys.help = prompt_help;
        keys.f2_leaves = true;
        const LineExit exit = edit_line(name, line_limit, keys);
        close_window(prompt);
        // F2: a dump received from the instrument is opened as if its name
        // had been typed; without one, the prompt again as it was.
        if (exit == LineExit::f2) {
            const std::string received = receive_from_instrument();
            if (received.empty()) continue;
            name = received;
        }

        if (name.empty()) {
            show_message("No input file selected");
            end_program();
        }
        DumpFile file = open_as_dump_file(name, expand_home(name));
        if (file.stream != nullptr) return file;
        show_message(not_opened_message(name, file.open_error).c_str());
    }
}

// A file named on the command line opens as if typed at the prompt; one that
// does not gives the prompt's message, then the prompt holding its name.
DumpFile open_named_file(const std::string& name) {
    DumpFile file = open_as_dump_file(name, name);
    if (file.stream != nullptr) return file;
    show_message(not_opened_message(name, file.open_error).c_str());
    return ask_for_dump_file(name);
}

// Shows the messages of `texts`, one after another.
void show_messages(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) show_message(text.c_str());
}

// The most the checksum status takes of the top frame row, so that the file's
// name and the record keep room beside it: eight cells of a bank.
constexpr std::size_t checksum_status_width = 40;

// What the top frame row says of a record after its number: a one-patch
// dump's place in the K1 ("D8 of group i"), then its patches whose checksum
// is wrong.
std::string record_status(RecordKind kind, const PatchStore& store) {
    std::string status = one_patch_place(kind, store.header);
    const std::string sums = checksum_status(kind, store, checksum_status_width);
    if (!status.empty() && !sums.empty()) status += "  ";
    return status + sums;
}

// The bar that tells of a long read, with how far it has come, and takes
// Esc to stop it. It comes up once a stretch of reading has taken longer
// than a moment (a test may shorten the moment with
// VELLUMTONE_TEST_READ_NOTICE_MS, platform/test_delay.h), and goes when the
// stretch ends (a record is shown).
class ReadNotice {
public:
    explicit ReadNotice(std::string name)
        : name_(std::move(name)),
          delay_(test_delay_ms("VELLUMTONE_TEST_READ_NOTICE_MS", default_delay_ms)) {}
    ~ReadNotice() { close(); }
    ReadNotice(const ReadNotice&) = delete;
    ReadNotice& operator=(const ReadNotice&) = delete;

    // Where the read stands; false when the user stopped it.
    bool update(const WalkProgress& progress) {
        const clock::time_point now = clock::now();
        if (!reading_) {
            reading_ = true;
            since_ = now;
        }
        if (now - since_ < delay_) return true;
        if (window_ == nullptr) {
            window_ = open_window(1, 23, screen_columns, screen_rows, clear_window,
                                  notice_attribute, double_frame, popup_attribute);
        } else if (now - shown_ < update_every) {
            return !con_escape_typed();
        }
        con_clear();
        center_line(read_notice_text(name_, progress).c_str(), 0);
        con_show();
        shown_ = now;
        return !con_escape_typed();
    }
    // The stretch of reading is over.
    void close() {
        if (window_ != nullptr) close_window(window_);
        window_ = nullptr;
        reading_ = false;
    }

private:
    using clock = std::chrono::steady_clock;
    static constexpr int default_delay_ms = 200;
    static constexpr std::chrono::milliseconds update_every{100};
    static constexpr std::uint16_t notice_attribute = 0x4F;  // bright white on red
    static constexpr std::uint8_t double_frame = 2;
    std::string name_;
    std::chrono::milliseconds delay_;
    TextWindow* window_ = nullptr;
    bool reading_ = false;
    clock::time_point since_;
    clock::time_point shown_;
};

// One pass per whole record in file order, to the end of the file. A record
// cut short is told when it is found, the rest that could not be read when
// the file ends; a file without a whole record has only its one message.
// The top frame row names the file and the record. False when the file
// held no record.
// Each record is read into `store`, whose slots keep what earlier records
// left where a record does not fill them; its selection starts empty.
bool run_record_loop(const DumpFile& file, PatchStore& store) {
    ReadReport report;
    RecordWalk walk;
    ReadNotice notice(file.name);
    walk.on_progress = [&notice](const WalkProgress& progress) { return notice.update(progress); };
    walk.on_skipped = [&report](const SkippedPart& part) { note_part(report, part); };
    // The records of a file held in memory, for the top frame row; 0 where
    // they cannot be told without taking bytes from the walk (a pipe, a
    // device, a file too large to hold).
    const int records = std::max(0, walk_load(walk, file.stream));
    const auto tell_cut_records = [&report] {
        if (const std::string cut = take_cut_message(report); !cut.empty())
            show_message(cut.c_str());
    };
    const WalkEnd end = walk_records(walk, file.stream, store, [&](RecordKind kind) {
        notice.close();
        tell_cut_records();
        note_record(report, walk.record);
        show_record_title(file.name, walk.records, records);
        show_record_status(record_status(kind, store));
        // Each record starts on a clear desktop, as the first does: the
        // sheets of the record before must not stand around its dialog.
        con_clear();
        SelectionFlags flags{};
        if (is_bank_kind(kind)) {
            show_bank_grid(kind, store);
            select_patches(flags);
        } else {
            flags[0] = 1;
        }
        output_selected(kind, store, flags, DumpSource{file.stream, file.name});
        return true;
    });
    notice.close();
    tell_cut_records();
    if (end == WalkEnd::stopped) {
        show_message(stopped_message);
        return walk.read > 0;
    }
    if (end == WalkEnd::no_record) {
        show_message(no_record_message);
        return false;
    }
    show_messages(end_messages(report));
    return true;
}

// Runs the records of the open dump file, then closes it. A file without a
// record gives the prompt again, until one has records.
void run_dump_file(DumpFile file, PatchStore& store) {
    for (;;) {
        const bool had_records = run_record_loop(file, store);
        stream_close(file.stream);
        if (had_records) return;
        file = ask_for_dump_file("");
    }
}

}  // namespace

void run_program(const std::vector<std::string>& start_messages,
                 const std::vector<std::string>& dump_files) {
    desktop_open();
    for (const std::string& text : start_messages) show_message(text.c_str());
    // One store for the whole run, zero at the start.
    PatchStore store{};
    if (dump_files.empty()) {
        show_banner();
        run_dump_file(ask_for_dump_file(""), store);
    }
    for (const std::string& file : dump_files) run_dump_file(open_named_file(file), store);
    end_program();
}

void show_banner() {
    TextWindow* banner = open_window(17, 7, 62, 15, clear_window, popup_attribute, single_frame,
                                     popup_frame_attribute);
    for (const char* line : banner_lines) center_line(line, 1);
    con_goto(1, 7);
    con_read_key();
    close_window(banner);
}
