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

// A walk over the records of a dump stream in file order, from its first
// byte to its end: the one way a dump file is gone through, by the program's
// record loop and by vellumtone-sheets alike (walk_records below).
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

// The walk's next whole record: reads on from `dump_stream` to the end of the
// next whole record, telling on_skipped of each part it passes over, and puts
// the record into `store`, whose other slots keep what they held. NoRecord
// at the end of the file, and from then on. The walk reads only from the one
// stream it is started on.
RecordKind next_record(RecordWalk& walk, Stream* dump_stream, PatchStore& store);

// How a walk over a whole file ended.
enum class WalkEnd : std::uint8_t {
    all_read,     // every part of the file was read as a whole record
    partly_read,  // its records were read, and some part of it was skipped
    no_record,    // the file holds not one whole record: it is no dump file
};

// What the user is told of a file that holds no whole record.
constexpr const char* no_record_message = "File doesn't match MIDIEX format.";

// The record walk of a whole file: each whole record of `dump_stream` in
// file order is put into `store` and handed to `each`, each part passed over
// to walk.on_skipped as it is found, until the end of the file or until
// `each` returns false.
WalkEnd walk_records(RecordWalk& walk, Stream* dump_stream, PatchStore& store,
                     const std::function<bool(RecordKind kind)>& each);

// The K1 records of the named file, cut ones included, counted by reading it
// through without taking any; -1 when it cannot be opened. The file is read
// once more by the walk that shows it, so it must be one that can be read
// twice (not a pipe).
int count_file_records(const char* path);
