// The output run: after each record, one sheet for every selected slot, to the
// screen (each followed by a pause) or to a print stream (with paging).
#pragma once

#include <cstdint>
#include <string_view>

#include "dumpfile/patch_store.h"

struct Stream;

struct OutputState {
    Stream* stream;         // the open printer, serial device or text file
    std::int16_t per_page;  // sheets per printed page, 1 or 2
    std::int16_t written;   // sheets written in the current printed run
};

extern OutputState output_state;

// Keeps the name the dump file was opened by: print jobs are titled with it.
void output_set_dump_file_name(std::string_view name);
// Writes the sheets of the record just read.
void output_selected(RecordKind kind);
// The printed run of the record just read: every selected sheet in slot
// order to output_state.stream, output_state.per_page sheets to a page. The
// count of sheets starts at 0, each sheet ends with the paging step, and a
// last page left part-filled gets the form feed that closes it, so that the
// run always ends with one. The stream is left open.
void print_selected(RecordKind kind);
// The wait after a screen sheet; Esc ends the program.
void pause_or_abort();
// After every printed sheet: a form feed when the page is full, else five
// line feeds.
void paging_step();
