// Arbitrary bytes as a dump file: every record that the record walk finds is
// checked against the file's bytes, turned into the sheets of all its slots,
// written to the emulated screen as the screen writer writes them and printed
// to a memory stream by the print writer, and a bank is drawn as the grid. A
// check that fails aborts, so libFuzzer keeps the input.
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
#include "output/run.h"
#include "output/sheets.h"
#include "platform/stream.h"
#include "selection/grid.h"

namespace {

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
void print_to_memory(const SheetLines& lines, void (*print)(std::int16_t), std::int16_t slot) {
    Stream* stream = stream_open_memory_write();
    check(stream != nullptr, "a memory stream did not open");
    output_state = OutputState{stream, 1, 0};
    ScreenCells before = screen_cells;
    print(slot);
    std::string text = "\n\n\n";
    for (const std::string& line : lines) text += line + "\n";
    text += "\f";
    std::string expected;
    for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    check(stream_memory_contents(stream) == expected,
          "the printed sheet is not its lines with CR LF line ends and a form feed");
    check(output_state.written == 1, "the printed sheet was not counted");
    check(frame_intact(before), "a printed sheet wrote outside the desktop's text area");
    check(stream_close(stream) == 0, "a memory stream failed to close");
    output_state = OutputState{};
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
    print_to_memory(lines, print_single_sheet, slot);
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
    print_to_memory(lines, print_multi_sheet, slot);
}

void draw_grid(RecordKind kind) {
    ScreenCells before = screen_cells;
    show_bank_grid(kind);
    check(frame_intact(before), "the bank grid left the desktop's text area");
    check(cursor_in_area(), "the cursor left the desktop's text area");
}

// The bytes of the record's data in the file, and where they landed.
struct Expected {
    RecordKind kind;
    std::size_t data_size;  // of the whole record's data
    std::uint8_t* slots;
};

Expected expected_for(const std::uint8_t* head) {
    const auto number = static_cast<std::int8_t>(head[7]);
    if (head[3] == 0x20) {
        if (number >= 0x40) return {RecordKind::OneMulti, multi_size, patch_store.multis[0].data()};
        return {RecordKind::OneSingle, single_size, patch_store.singles[0].data()};
    }
    if (head[3] == 0x21) {
        if (head[7] == 0x40)
            return {RecordKind::MultiBank, multi_size * slot_count, patch_store.multis[0].data()};
        return {RecordKind::SingleBank, single_size * slot_count, patch_store.singles[0].data()};
    }
    return {RecordKind::NoRecord, 0, nullptr};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    con_reset();
    patch_store = PatchStore{};
    TextWindow* desktop = open_window(1, 1, 80, 25, 1, 0x1E, 1, 0x10);
    check(desktop != nullptr, "the desktop window did not open");

    Stream* stream = stream_open_memory_read(data, size);
    check(stream != nullptr, "a memory stream did not open");
    dump_stream = stream;

    std::size_t at = 0;  // where the next record begins in the file
    RecordWalk walk;
    int whole = 0;  // records read whole
    for (;;) {
        const RecordKind kind = next_record(walk);
        if (size - at < header_size) {
            check(kind == RecordKind::NoRecord, "a record was read from a head cut short");
            break;
        }
        check(std::memcmp(patch_store.header.data(), data + at, header_size) == 0,
              "the header buffer does not hold the record's head");
        const Expected expected = expected_for(data + at);
        const std::size_t left = size - at - header_size;
        if (expected.kind == RecordKind::NoRecord) {
            check(kind == RecordKind::NoRecord, "a head of an unknown function was taken");
            break;
        }
        // The bytes that were there to read are stored, a partly read item's too.
        const std::size_t stored = left < expected.data_size ? left : expected.data_size;
        check(std::memcmp(expected.slots, data + at + header_size, stored) == 0,
              "the slots do not hold the record's bytes as they stand in the file");
        if (left < expected.data_size) {
            check(kind == RecordKind::NoRecord, "a record cut short was taken");
            break;
        }
        check(kind == expected.kind, "the record's kind does not follow from its head");
        ++whole;
        // The walk took the closing byte, where there was one: the next head
        // is checked against the bytes that follow it.
        at += header_size + expected.data_size + (left > expected.data_size ? 1 : 0);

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

    check(walk.records == whole, "the walk does not count the records it read");

    stream_close(stream);
    dump_stream = nullptr;
    close_window(desktop);
    check(window_stack_top == nullptr, "a window was left open");
    check(stream_open_count() == 0, "a stream was left open");
    return 0;
}
