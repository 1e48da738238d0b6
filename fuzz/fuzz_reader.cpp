// Arbitrary bytes as a dump file, read twice: as they stand (a raw
// system-exclusive stream, or a MIDI file when they begin with "MThd"), and
// as the one track of a MIDI file, so that the track reader meets them too.
// The walk's records and skipped parts are checked against the file: in
// order, inside it, every raw byte accounted for once, each record's bytes
// those of the file but for the real-time bytes dropped. Every record is then
// turned into the sheets of all its slots, written to the emulated screen as
// the screen writer writes them and printed to a memory stream by the print
// writer, and a bank is drawn as the grid. A check that fails aborts, so
// libFuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "console/window.h"
#include "dumpfile/patch_store.h"
#include "dumpfile/reader.h"
#include "dumpfile/sysex_stream.h"
#include "output/run.h"
#include "output/sheets.h"
#include "platform/stream.h"
#include "selection/grid.h"

namespace {

// The store the walk reads each record into.
PatchStore patch_store{};

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

// The text area of the desktop window: screen columns 2 to 79, rows 2 to 24.
constexpr int area_left = 2, area_top = 2, area_right = 79, area_bottom = 24;

// True when no cell outside the desktop's text area differs from `before`:
// writing into the current window never touches the frame around it.
bool frame_intact(const ScreenCells& before) {
    for (int row = 1; row <= screen_rows; ++row)
        for (int column = 1; column <= screen_columns; ++column) {
            if (column >= area_left && column <= area_right && row >= area_top &&
                row <= area_bottom)
                continue;
            std::size_t at = cell_offset(column, row);
            if (screen_cells[at] != before[at] || screen_cells[at + 1] != before[at + 1])
                return false;
        }
    return true;
}

bool cursor_in_area() {
    TextState s{};
    con_get_state(&s);
    return s.left == area_left && s.top == area_top && s.right == area_right &&
           s.bottom == area_bottom && s.cursor_column >= 1 &&
           s.cursor_column <= area_right - area_left + 1 && s.cursor_row >= 1 &&
           s.cursor_row <= area_bottom - area_top + 1;
}

// Writes the lines as the screen writer does and checks that they stayed in
// the window.
void write_to_screen(const SheetLines& lines) {
    ScreenCells before = screen_cells;
    con_clear();
    for (const std::string& line : lines) {
        con_write(line.c_str());
        con_write("\r\n");
    }
    check(frame_intact(before), "a sheet written on the screen left the desktop's text area");
    check(cursor_in_area(), "the cursor left the desktop's text area");
}

// The print writer puts the same lines on a text stream: three empty lines
// first, and with one sheet to a page a form feed after it; every line feed,
// a name's own included, leaves as a carriage return and a line feed.
template <typename Record>
void print_to_memory(const SheetLines& lines, void (*print)(OutputState&, const Record&),
                     const Record& record) {
    Stream* stream = stream_open_memory_write();
    check(stream != nullptr, "a memory stream did not open");
    OutputState output_state{stream, 1, 0};
    ScreenCells before = screen_cells;
    print(output_state, record);
    std::string text = "\n\n\n";
    for (const std::string& line : lines) text += line + "\n";
    text += "\f";
    std::string expected;
    for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    check(stream_memory_contents(stream) == expected,
          "the printed sheet is not its lines with CR LF line ends and a form feed");
    check(output_state.written == 1, "the printed sheet was not counted");
    check(screen_cells == before, "a printed sheet touched the screen");
    check(stream_close(stream) == 0, "a memory stream failed to close");
}

// Line lengths of the single sheet: head, empty, four common lines, empty,
// column head, three source lines, empty, the two wave lines, empty, six
// envelope lines. They hold for every byte value.
constexpr std::size_t single_lengths[21] = {40, 0,  75, 24, 75, 75, 0,  75, 75, 75, 75,
                                            0,  75, 39, 0,  75, 75, 75, 75, 75, 75};

void check_single(std::int16_t slot) {
    SheetLines lines = single_sheet_lines(patch_store.singles[slot]);
    check(lines.size() == 21, "a single sheet is not 21 lines");
    for (std::size_t i = 0; i < lines.size() && i < 21; ++i) {
        check(lines[i].size() == single_lengths[i], "a single sheet line has the wrong length");
        check(lines[i].find('\0') == std::string::npos, "a single sheet line holds a zero byte");
    }
    write_to_screen(lines);
    print_to_memory(lines, print_single_sheet, patch_store.singles[slot]);
}

// The multi sheet: head of 45, rows of 59 (for dump values, which are all
// below 128), and empty lines after rows 1, 4, 6 and 10.
void check_multi(std::int16_t slot) {
    bool dump_values = true;
    for (std::uint8_t byte : patch_store.multis[slot]) dump_values = dump_values && byte < 0x80;
    SheetLines lines = multi_sheet_lines(patch_store.multis[slot]);
    check(lines.size() == 16, "a multi sheet is not 16 lines");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        check(line.find('\0') == std::string::npos, "a multi sheet line holds a zero byte");
        check(line.size() <= 78, "a multi sheet line is wider than the desktop");
        const bool empty = i == 1 || i == 3 || i == 7 || i == 10 || i == 15;
        if (empty)
            check(line.empty(), "a multi sheet line that should be empty is not");
        else if (i == 0)
            check(line.size() == 45, "the multi head line is not 45 characters");
        else if (dump_values)
            check(line.size() == 59, "a multi sheet row is not 59 characters");
    }
    write_to_screen(lines);
    print_to_memory(lines, print_multi_sheet, patch_store.multis[slot]);
}

void draw_grid(RecordKind kind) {
    ScreenCells before = screen_cells;
    show_bank_grid(kind, patch_store);
    check(frame_intact(before), "the bank grid left the desktop's text area");
    check(cursor_in_area(), "the cursor left the desktop's text area");
}

// The kind and data size that a K1 dump head gives.
RecordKind kind_by_head(const RecordHeader& head, std::size_t& data_size) {
    const auto number = static_cast<std::int8_t>(head[7]);
    if (head[3] == 0x20) {
        data_size = number >= 0x40 ? multi_size : single_size;
        return number >= 0x40 ? RecordKind::OneMulti : RecordKind::OneSingle;
    }
    data_size = head[7] == 0x40 ? multi_size * slot_count : single_size * slot_count;
    return head[7] == 0x40 ? RecordKind::MultiBank : RecordKind::SingleBank;
}

// A raw file's record: its bytes in the file, the real-time bytes taken out,
// are F0, the head, the data in the slots and the closing byte (if any).
void check_raw_record(const std::uint8_t* data, const ScannedRecord& r, std::size_t data_size) {
    std::string expected;
    for (std::uint64_t i = r.offset; i < r.end; ++i)
        if (data[i] < 0xF8) expected += static_cast<char>(data[i]);
    const std::uint8_t* slots =
        is_multi_kind(r.kind) ? patch_store.multis[0].data() : patch_store.singles[0].data();
    std::string taken(reinterpret_cast<const char*>(r.head.data()), header_size);
    taken.append(reinterpret_cast<const char*>(slots), data_size);
    if (r.closing != Closing::missing) taken += static_cast<char>(r.closing_byte);
    check(expected == taken, "a record's bytes are not those of the file");
}

void show_record(RecordKind kind) {
    switch (kind) {
        case RecordKind::OneSingle:
            check_single(0);
            break;
        case RecordKind::OneMulti:
            check_multi(0);
            break;
        case RecordKind::SingleBank:
            draw_grid(kind);
            for (std::int16_t slot = 0; slot < slot_count; ++slot) check_single(slot);
            break;
        case RecordKind::MultiBank:
            draw_grid(kind);
            for (std::int16_t slot = 0; slot < slot_count; ++slot) check_multi(slot);
            break;
        case RecordKind::NoRecord:
            break;
    }
}

// A record or part in a line: everything the walk tells of it, a record's
// data bytes included.
std::string event_line(const SkippedPart& p) {
    char line[160];
    std::snprintf(line, sizeof(line), "part %d @%llu+%llu x%llu r%d k%d %zu/%zu h%d", int(p.kind),
                  static_cast<unsigned long long>(p.offset),
                  static_cast<unsigned long long>(p.length),
                  static_cast<unsigned long long>(p.count), p.record, int(p.record_kind),
                  p.data_bytes, p.data_size, p.head_length);
    return std::string(line) + std::string(p.head.begin(), p.head.begin() + p.head_length);
}

std::string event_line(const ScannedRecord& r, const std::uint8_t* data) {
    char line[160];
    std::snprintf(line, sizeof(line), "record %d %d @%llu-%llu c%d %02X ", int(r.kind), r.number,
                  static_cast<unsigned long long>(r.offset), static_cast<unsigned long long>(r.end),
                  int(r.closing), r.closing_byte);
    return line + std::string(r.head.begin(), r.head.end()) +
           std::string(reinterpret_cast<const char*>(data), r.data_size);
}

// The scanner fed a raw file one byte at a time: what the walk, which takes
// runs of bytes at once, must tell alike.
std::string scanned_byte_by_byte(const std::uint8_t* data, std::size_t size) {
    static SysexScanner scanner;
    scanner = SysexScanner{};
    std::string lines;
    ScanEvent events[most_scan_events];
    const auto take = [&](int count) {
        for (int i = 0; i < count; ++i) {
            lines += events[i].kind == ScanEvent::Kind::skipped
                         ? event_line(events[i].part)
                         : event_line(events[i].record, scanner.data.data());
            lines += '\n';
        }
    };
    for (std::size_t i = 0; i < size; ++i) take(sysex_scanner_feed(scanner, data[i], i, events));
    take(sysex_scanner_finish(scanner, size, events));
    return lines;
}

// Walks the bytes as a dump file and checks what the walk gives.
void walk_file(const std::uint8_t* data, std::size_t size) {
    con_reset();
    patch_store = PatchStore{};
    TextWindow* desktop = open_window(1, 1, 80, 25, 1, 0x1E, 1, 0x10);
    check(desktop != nullptr, "the desktop window did not open");
    Stream* stream = stream_open_memory_read(data, size);
    check(stream != nullptr, "a memory stream did not open");

    const bool raw = !(size >= 4 && std::memcmp(data, "MThd", 4) == 0);
    std::uint64_t at = 0;         // the end of the last record or top-level part
    std::uint64_t accounted = 0;  // raw bytes in records and top-level parts
    bool damaged = false;
    int cut = 0;
    std::string told;  // every record and part, in lines
    RecordWalk walk;
    walk.on_skipped = [&](const SkippedPart& p) {
        told += event_line(p) + '\n';
        check(!damaged, "a part was told after the damage");
        check(p.offset <= size && p.length <= size - p.offset, "a part runs past the file");
        switch (p.kind) {
            case PartKind::real_time:
                check(p.length > 0, "an empty run of real-time bytes");
                break;
            case PartKind::midi_damage:
                check(!raw, "a raw file told as a damaged MIDI file");
                damaged = true;
                break;
            case PartKind::cut_record:
                ++cut;
                [[fallthrough]];
            case PartKind::junk:
            case PartKind::message:
                check(p.length > 0, "an empty part");
                check(p.offset >= at, "parts out of order or overlapping");
                if (raw) {
                    check(p.offset == at, "raw bytes between parts told of nothing");
                    accounted += p.length;
                }
                at = p.offset + (raw ? p.length : 1);
                break;
        }
    };
    for (;;) {
        const RecordKind kind = next_record(walk, stream, patch_store);
        if (kind == RecordKind::NoRecord) break;
        const ScannedRecord& r = walk.record;
        check(!damaged, "a record was given after the damage");
        check(r.offset >= at && r.offset < r.end && r.end <= size,
              "a record out of order or past the file");
        check(patch_store.header == r.head, "the header buffer does not hold the record's head");
        check(r.head[0] == 0xF0 && r.head[1] == 0x40 && (r.head[3] == 0x20 || r.head[3] == 0x21) &&
                  r.head[4] == 0x00 && r.head[5] == 0x03,
              "a record whose head is not a K1 dump's");
        std::size_t data_size = 0;
        check(kind_by_head(r.head, data_size) == kind,
              "the record's kind does not follow from its head");
        check(r.number == walk.records && r.number == walk.read + cut,
              "records are not numbered in file order");
        if (raw) {
            check(r.offset == at, "raw bytes before a record told of nothing");
            check_raw_record(data, r, data_size);
            accounted += r.end - r.offset;
        }
        at = r.end;
        told += event_line(r, is_multi_kind(kind) ? patch_store.multis[0].data()
                                                  : patch_store.singles[0].data()) +
                '\n';
        show_record(kind);
    }
    check(next_record(walk, stream, patch_store) == RecordKind::NoRecord,
          "the walk went on after its end");
    if (raw) check(accounted == size, "raw bytes were passed over without a word");
    if (raw)
        check(told == scanned_byte_by_byte(data, size),
              "the walk does not tell what the scanner fed byte by byte tells");

    stream_close(stream);
    close_window(desktop);
    check(window_stack_top == nullptr, "a window was left open");
    check(stream_open_count() == 0, "a stream was left open");
}

// The bytes as the one track of a format 0 MIDI file.
std::string as_track(const std::uint8_t* data, std::size_t size) {
    std::string file("MThd\0\0\0\6\0\0\0\1\0\x60MTrk", 18);
    for (int shift = 24; shift >= 0; shift -= 8) file += static_cast<char>((size >> shift) & 0xFF);
    file.append(reinterpret_cast<const char*>(data), size);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    walk_file(data, size);
    const std::string track = as_track(data, size);
    walk_file(reinterpret_cast<const std::uint8_t*>(track.data()), track.size());
    return 0;
}
