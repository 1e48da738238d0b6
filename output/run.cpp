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
#include "console/pc_keys.h"
#include "console/utf8.h"
#include "console/window.h"
#include "output/dialog.h"
#include "output/print_job.h"
#include "output/sheets.h"
#include "platform/stream.h"
#include "ui/desktop.h"
#include "ui/help.h"
#include "ui/status_rows.h"

namespace {

// The sheets of the run on the screen: the one shown last, of how many.
int sheet_shown = 0;
int sheets_to_show = 0;

// Calls `write` with each slot whose sheet the record gives, in slot order:
// a one-patch record is always in slot 0; a bank goes by its flags alone.
template <typename Writer>
void for_each_sheet(RecordKind kind, const SelectionFlags& flags, Writer write) {
    if (kind == RecordKind::NoRecord) return;
    if (!is_bank_kind(kind)) {
        write(0);
        return;
    }
    for (int slot = 0; slot < slot_count; ++slot)
        if (flags[static_cast<std::size_t>(slot)] != 0) write(slot);
}

// The title of a job of the record's selected sheets.
std::string job_title(RecordKind kind, const PatchStore& store, const SelectionFlags& flags,
                      std::string_view dump_file_name) {
    const bool multi = is_multi_kind(kind);
    const bool bank = is_bank_kind(kind);
    int count = 1;  // a one-patch record is slot 0
    std::size_t only = 0;
    if (bank) {
        count = 0;
        for (std::size_t slot = slot_count; slot-- > 0;)
            if (flags[slot] != 0) {
                ++count;
                only = slot;
            }
    }
    return print_job_title(dump_file_name, multi ? 0 : count, multi ? count : 0,
                           slot_patch_name(kind, store, static_cast<int>(only)));
}

// The sheets on the screen, each followed by the pause.
void show_sheets(RecordKind kind, const PatchStore& store, const SelectionFlags& flags, int count) {
    sheet_shown = 0;
    sheets_to_show = count;
    for_each_sheet(kind, flags, [&](int slot) {
        if (is_multi_kind(kind))
            show_multi_sheet(store.multis[static_cast<std::size_t>(slot)]);
        else
            show_single_sheet(store.singles[static_cast<std::size_t>(slot)]);
    });
    sheets_to_show = 0;
}

}  // namespace

void output_selected(RecordKind kind, const PatchStore& store, const SelectionFlags& flags,
                     const DumpSource& dump) {
    int selected = 0;
    for (std::uint8_t flag : flags)
        if (flag != 0) ++selected;
    if (selected == 0) {
        show_message("No patches selected for display");
        return;
    }

    OutputState out;
    std::int16_t destination = choose_output(out, dump.stream);
    if (destination == output_to_print) {
        // The window shows no sheet while they are printed.
        con_clear();
        print_selected(kind, store, flags, out.stream, out.per_page);
        // A run to a print queue goes as one job now; if the job is not
        // taken, the sheets are shown on the screen rather than lost.
        if (print_job_collects(out.stream)) {
            std::string message;
            const bool accepted =
                print_job_send(out.stream, job_title(kind, store, flags, dump.name), message);
            show_message(message.c_str());
            if (!accepted) show_sheets(kind, store, flags, selected);
            return;
        }
        // A full disk or a printer that went away must not pass for success.
        const int closed = stream_close(out.stream);
        const std::string reason = closed != 0 ? std::strerror(errno) : "";
        if (closed != 0)
            show_message(
                ("Output could not be written completely: " + glyph_codes(reason)).c_str());
    } else if (destination == output_to_screen) {
        show_sheets(kind, store, flags, selected);
    }
}

void print_selected(RecordKind kind, const PatchStore& store, const SelectionFlags& flags,
                    Stream* stream, int per_page) {
    OutputState out{stream, static_cast<std::int16_t>(per_page), 0};
    for_each_sheet(kind, flags, [&](int slot) {
        if (is_multi_kind(kind))
            print_multi_sheet(out, store.multis[static_cast<std::size_t>(slot)]);
        else
            print_single_sheet(out, store.singles[static_cast<std::size_t>(slot)]);
    });
    if (out.written % out.per_page != 0) stream_write(out.stream, "\f");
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
    while (code == 0 && con_pending_scan() == scan_f1) {
        con_drop_pending_scan();
        show_help(HelpTopic::sheet_pause);
        code = con_read_key();
    }
    if (code == 27) {
        show_message("Remaining patches ignored");
        end_program();
    }
}

void paging_step(OutputState& out) {
    assert(out.per_page == 1 || out.per_page == 2);
    out.written = static_cast<std::int16_t>(out.written + 1);
    if (out.written % out.per_page == 0)
        stream_write(out.stream, "\f");
    else
        stream_write(out.stream, "\n\n\n\n\n");
}
