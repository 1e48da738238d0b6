// The output run: one sheet for every selected slot of the record just read,
// in slot order, either on the screen (a pause after each) or to the print
// stream chosen in the dialog, with one or two sheets to a printed page and
// every page closed by a form feed.
#include "output/run.h"

#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/utf8.h"
#include "console/window.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "output/dialog.h"
#include "output/print_job.h"
#include "output/sheets.h"
#include "platform/stream.h"
#include "ui/desktop.h"
#include "ui/help.h"
#include "ui/status_rows.h"

OutputState output_state{};

namespace {

// The name the dump file was opened by, for the titles of print jobs.
std::string dump_file_name;

// The sheets of the run on the screen: the one shown last, of how many.
int sheet_shown = 0;
int sheets_to_show = 0;

using SheetWriter = void (*)(std::int16_t slot);

// A one-patch record is always in slot 0; a bank goes by its flags alone.
void write_sheets(RecordKind kind, SheetWriter single_writer, SheetWriter multi_writer) {
    switch (kind) {
        case RecordKind::OneSingle:
            single_writer(0);
            break;
        case RecordKind::OneMulti:
            multi_writer(0);
            break;
        case RecordKind::SingleBank:
        case RecordKind::MultiBank: {
            SheetWriter writer = kind == RecordKind::SingleBank ? single_writer : multi_writer;
            for (int slot = 0; slot < slot_count; ++slot)
                if (selection_flags[static_cast<std::size_t>(slot)] != 0)
                    writer(static_cast<std::int16_t>(slot));
            break;
        }
        case RecordKind::NoRecord:
            break;
    }
}

// The title of a job of the record's selected sheets.
std::string job_title(RecordKind kind) {
    const bool multi = is_multi_kind(kind);
    const bool bank = is_bank_kind(kind);
    int count = 1;  // a one-patch record is slot 0
    std::size_t only = 0;
    if (bank) {
        count = 0;
        for (std::size_t slot = slot_count; slot-- > 0;)
            if (selection_flags[slot] != 0) {
                ++count;
                only = slot;
            }
    }
    const std::string name =
        multi ? multi::name(patch_store.multis[only]) : single::name(patch_store.singles[only]);
    return print_job_title(dump_file_name, multi ? 0 : count, multi ? count : 0, name);
}

}  // namespace

// The sheets on the screen, each followed by the pause.
void show_sheets(RecordKind kind, int count) {
    sheet_shown = 0;
    sheets_to_show = count;
    write_sheets(kind, show_single_sheet, show_multi_sheet);
    sheets_to_show = 0;
}

void output_set_dump_file_name(std::string_view name) {
    dump_file_name = std::string(name);
}

void output_selected(RecordKind kind) {
    int selected = 0;
    for (std::uint8_t flag : selection_flags)
        if (flag != 0) ++selected;
    if (selected == 0) {
        show_message("No patches selected for display");
        return;
    }

    std::int16_t destination = choose_output();
    if (destination == output_to_print) {
        print_selected(kind);
        // A run to a print queue goes as one job now; if the job is not
        // taken, the sheets are shown on the screen rather than lost.
        if (print_job_collects(output_state.stream)) {
            std::string message;
            const bool accepted = print_job_send(output_state.stream, job_title(kind), message);
            output_state.stream = nullptr;
            show_message(message.c_str());
            if (!accepted) show_sheets(kind, selected);
            return;
        }
        // A full disk or a printer that went away must not pass for success.
        int closed = stream_close(output_state.stream);
        const std::string reason = closed != 0 ? std::strerror(errno) : "";
        output_state.stream = nullptr;
        if (closed != 0)
            show_message(
                ("Output could not be written completely: " + glyph_codes(reason)).c_str());
    } else if (destination == output_to_screen) {
        show_sheets(kind, selected);
    }
}

void print_selected(RecordKind kind) {
    output_state.written = 0;
    write_sheets(kind, print_single_sheet, print_multi_sheet);
    if (output_state.written % output_state.per_page != 0) stream_write(output_state.stream, "\f");
}

// Nothing prompts in the text area: the sheet stays on the screen with the
// cursor after it, and the bottom frame row says which sheet it is. F1 shows
// the keys and waits on; any other key ends the pause.
void pause_or_abort() {
    ++sheet_shown;
    std::string hints = "Sheet " + std::to_string(sheet_shown);
    if (sheets_to_show > 0) hints += " of " + std::to_string(sheets_to_show);
    hints += sheet_shown < sheets_to_show ? "  any key next" : "  any key go on";
    show_key_hints(hints + "  Esc quit");
    int code = con_read_key();
    while (code == 0 && con_pending_scan() == 0x3B) {
        con_drop_pending_scan();
        show_help(HelpTopic::sheet_pause);
        code = con_read_key();
    }
    if (code == 27) {
        show_message("Remaining patches ignored");
        end_program();
    }
}

void paging_step() {
    assert(output_state.per_page == 1 || output_state.per_page == 2);
    output_state.written = static_cast<std::int16_t>(output_state.written + 1);
    if (output_state.written % output_state.per_page == 0)
        stream_write(output_state.stream, "\f");
    else
        stream_write(output_state.stream, "\n\n\n\n\n");
}
