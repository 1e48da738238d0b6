// The output run: one sheet for every selected slot of the record just read,
// in slot order, either on the screen (a pause after each) or to the print
// stream chosen in the dialog, with one or two sheets to a printed page and
// every page closed by a form feed.
#include "output/run.h"

#include <cassert>
#include <string>

#include "console/console.h"
#include "console/window.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "flow/driver.h"
#include "output/dialog.h"
#include "output/print_job.h"
#include "output/sheets.h"
#include "platform/stream.h"

OutputState output_state{};

namespace {

// The name the dump file was opened by, for the titles of print jobs.
std::string dump_file_name;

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
    const bool multi = kind == RecordKind::OneMulti || kind == RecordKind::MultiBank;
    const bool bank = kind == RecordKind::SingleBank || kind == RecordKind::MultiBank;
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
            if (!accepted) write_sheets(kind, show_single_sheet, show_multi_sheet);
            return;
        }
        // A full disk or a printer that went away must not pass for success.
        int closed = stream_close(output_state.stream);
        output_state.stream = nullptr;
        if (closed != 0) show_message("Output could not be written completely");
    } else if (destination == output_to_screen) {
        write_sheets(kind, show_single_sheet, show_multi_sheet);
    }
}

void print_selected(RecordKind kind) {
    output_state.written = 0;
    write_sheets(kind, print_single_sheet, print_multi_sheet);
    if (output_state.written % output_state.per_page != 0) stream_write(output_state.stream, "\f");
}

// Nothing prompts: the sheet stays on the screen with the cursor after it.
void pause_or_abort() {
    if (con_read_key() == 27) {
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
