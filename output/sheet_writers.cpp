// The screen and print writers of the single and multi patch sheets. Each
// sheet is formatted once into its lines; the writers differ only in the line
// end, the three empty lines that open a printed sheet, and what follows the
// last line (the pause, or the paging step).
#include <cassert>

#include "console/console.h"
#include "output/run.h"
#include "output/sheets.h"
#include "platform/stream.h"

namespace {

// The console window is cleared first, so that it shows only this sheet.
void show_lines(const SheetLines& lines) {
    con_clear();
    for (const std::string& line : lines) {
        con_write_bytes(line.data(), line.size());
        con_write("\r\n");
    }
    pause_or_abort();
}

// The console window is cleared here too, and stays empty while printing.
void print_lines(const SheetLines& lines) {
    con_clear();
    stream_write(output_state.stream, "\n\n\n");
    for (const std::string& line : lines) {
        stream_write(output_state.stream, line);
        stream_write(output_state.stream, "\n");
    }
    paging_step();
}

const SingleRecord& single_at(std::int16_t slot) {
    assert(slot >= 0 && slot < slot_count);
    return patch_store.singles[static_cast<std::size_t>(slot)];
}

const MultiRecord& multi_at(std::int16_t slot) {
    assert(slot >= 0 && slot < slot_count);
    return patch_store.multis[static_cast<std::size_t>(slot)];
}

}  // namespace

void show_single_sheet(std::int16_t slot) {
    show_lines(single_sheet_lines(single_at(slot)));
}

void print_single_sheet(std::int16_t slot) {
    print_lines(single_sheet_lines(single_at(slot)));
}

void show_multi_sheet(std::int16_t slot) {
    show_lines(multi_sheet_lines(multi_at(slot)));
}

void print_multi_sheet(std::int16_t slot) {
    print_lines(multi_sheet_lines(multi_at(slot)));
}
