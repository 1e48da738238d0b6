// Reading the K1 records of a dump file: raw system-exclusive bytes (a .syx
// file, K1 records back to back or among other messages) or a Standard MIDI
// File, walked in file order. Each whole record lands in the patch store;
// what is passed over is told to the caller, with its place in the file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "dumpfile/dump_parts.h"
#include "dumpfile/midi_file.h"
#include "dumpfile/patch_store.h"
#include "dumpfile/sysex_stream.h"

struct Stream;

// The open dump file.
extern Stream* dump_stream;

// A walk over the records of dump_stream in file order, from its first byte
// to its end: the one way a dump file is gone through, by the program's
// record loop and by vellumtone-sheets alike.
struct RecordWalk {
    // Told of each part of the file that is not read as a whole record, in
    // file order, as it is found.
    std::function<void(const SkippedPart&)> on_skipped;

    // K1 records found so far, cut ones included: the number of the record
    // just read, and at the end of the walk of all the file holds.
    int records = 0;
    int read = 0;             // records read whole
    ScannedRecord record;     // the record just read: its place, head and closing
    bool midi_file = false;   // the file is a Standard MIDI File
    bool incomplete = false;  // some part of the file was skipped

    // The walk's own state: the decoders and the bytes read ahead of them.
    SysexScanner scanner;
    MidiFileDecoder midi;
    std::array<std::uint8_t, 4096> buffer{};
    std::size_t buffered = 0;
    std::size_t taken = 0;
    std::uint64_t buffer_offset = 0;  // of buffer[0] in the file
    bool started = false;
    bool ended = false;
    bool damaged = false;  // a MIDI file's damage is still to be told
    SkippedPart damage;
};

// The walk's next whole record: clears the selection flags, reads on to the
// end of the next whole record, telling on_skipped of each part it passes
// over, and puts the record into the patch store. NoRecord at the end of the
// file, and from then on.
RecordKind next_record(RecordWalk& walk);

// The K1 records of the named file, cut ones included, counted by reading it
// through without taking any; -1 when it cannot be opened. The file is read
// once more by the walk that shows it, so it must be one that can be read
// twice (not a pipe).
int count_file_records(const char* path);
