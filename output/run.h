// The output run: after each record, one sheet for every selected slot, to the
// screen (each followed by a pause) or to a print stream (with paging).
#pragma once

#include <cstdint>

#include "dumpfile/patch_store.h"

struct Stream;

struct OutputState {
    Stream* stream;         // the open printer, serial device or text file
    std::int16_t per_page;  // sheets per printed page, 1 or 2
    std::int16_t written;   // sheets written in the current printed run
};

extern OutputState output_state;

// Writes the sheets of the record just read.
void output_selected(RecordKind kind);
// The wait after a screen sheet; Esc ends the program.
void pause_or_abort();
// After every printed sheet: a form feed when the page is full, else five
// line feeds.
void paging_step();
