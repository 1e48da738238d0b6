// The output run: after each record, one sheet for every selected slot, to the
// screen (each followed by a pause) or to a print stream (with paging).
#pragma once

#include <cstdint>
#include <string_view>

#include "dumpfile/patch_store.h"

struct Stream;

// Where a printed run goes: the dialog fills the stream and the sheets per
// page, and the run counts its sheets. Each run has its own.
struct OutputState {
    Stream* stream = nullptr;   // the open printer, serial device or text file
    std::int16_t per_page = 1;  // sheets per printed page, 1 or 2
    std::int16_t written = 0;   // sheets written in the current printed run
};

// The dump file whose record is written: it is never a print target, and
// print jobs are titled with the name it was opened by.
struct DumpSource {
    const Stream* stream = nullptr;
    std::string_view name;
};

// Writes the sheets of the record just read into `store`, of the slots that
// `flags` select.
void output_selected(RecordKind kind, const PatchStore& store, const SelectionFlags& flags,
                     const DumpSource& dump);
// The printed run of the record just read: every selected sheet in slot
// order to `stream`, `per_page` sheets (1 or 2) to a page. The count of
// sheets starts at 0, each sheet ends with the paging step, and a last page
// left part-filled gets the form feed that closes it, so that the run always
// ends with one. The stream is left open; the screen is not touched.
void print_selected(RecordKind kind, const PatchStore& store, const SelectionFlags& flags,
                    Stream* stream, int per_page);
// The wait after a screen sheet; Esc ends the program.
void pause_or_abort();
// After every printed sheet: a form feed when the page is full, else five
// line feeds.
void paging_step(OutputState& out);
