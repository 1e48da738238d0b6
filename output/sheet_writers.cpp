// The screen and print writers of the single and multi patch sheets. Each
// sheet is formatted once into its lines; the writers differ only in the line
// end, the three empty lines that open a printed sheet, and what follows the
// last line (the pause, or the paging step).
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

void print_lines(OutputState& out, const SheetLines& lines) {
    stream_write(out.stream, "\n\n\n");
    for (const std::string& line : lines) {
        stream_write(out.stream, line);
        stream_write(out.stream, "\n");
    }
    paging_step(out);
}

}  // namespace

void show_single_sheet(const SingleRecord& record) {
    show_lines(single_sheet_lines(record));
}

void print_single_sheet(OutputState& out, const SingleRecord& record) {
    print_lines(out, single_sheet_lines(record));
}

void show_multi_sheet(const MultiRecord& record) {
    show_lines(multi_sheet_lines(record));
}

void print_multi_sheet(OutputState& out, const MultiRecord& record) {
    print_lines(out, multi_sheet_lines(record));
}
