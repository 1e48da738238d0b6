// Reading the K1 records of a dump file: raw system-exclusive bytes (a .syx
// file, K1 records back to back or among other messages) or a Standard MIDI
// File, walked in file order. Each whole record lands in the patch store;
// what is passed over is told to the caller, with its place in the file.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "dumpfile/dump_parts.h"
#include "dumpfile/midi_file.h"
#include "dumpfile/patch_store.h"
#include "dumpfile/sysex_stream.h"

struct Stream;

// A regular file of at most this many bytes (far more than any K1 archive)
// is read into memory once, so that its records can be counted before they
// are shown; a larger one, a pipe and a device are read a block at a time
// as the walk goes.
constexpr std::uint64_t largest_file_in_memory = 64 << 20;
constexpr std::size_t read_block_size = 64 << 10;

// Where a long read stands, for a notice and a way to stop it.
struct WalkProgress {
    enum class Stage : std::uint8_t {
        loading,   // the file read into memory
        counting,  // its records counted
        walking,   // read on to the next record
    };
    Stage stage = Stage::walking;
    std::uint64_t done = 0;  // bytes of the file gone through
    std::uint64_t size = 0;  // the file's size; 0 when not known (a pipe, a device)
};

// A walk over the records of a dump stream in file order, from its first
// byte to its end: the one way a dump file is gone through, by the program's
// record loop and by vellumtone-sheets alike (walk_records below).
struct RecordWalk {
    // Told of each part of the file that is not read as a whole record, in
    // file order, as it is found.
    std::function<void(const SkippedPart&)> on_skipped;
    // Told after each block that the walk goes through; false stops the walk
    // there, as if the file ended, with `stopped` set. Empty: never stopped.
    std::function<bool(const WalkProgress&)> on_progress;

    // K1 records found so far, cut ones included: the number of the record
    // just read, and at the end of the walk of all the file holds.
    int records = 0;
    int read = 0;             // records read whole
    ScannedRecord record;     // the record just read: its place, head and closing
    bool midi_file = false;   // the file is a Standard MIDI File
    bool incomplete = false;  // some part of the file was skipped
    bool stopped = false;     // the walk was stopped before the end of the file

    // The walk's own state: the decoders and the bytes read ahead of them,
    // a block of the stream or the whole file (in_memory).
    SysexScanner scanner;
    MidiFileDecoder midi;
    std::vector<std::uint8_t> buffer;
    std::size_t buffered = 0;
    std::size_t taken = 0;
    std::uint64_t buffer_offset = 0;  // of buffer[0] in the file
    std::uint64_t size = 0;           // of a regular file; 0 when not known
    bool in_memory = false;
    bool started = false;
    bool ended = false;
    bool damaged = false;  // a MIDI file's damage is still to be told
    SkippedPart damage;
};

// Reads the whole of a regular file of at most largest_file_in_memory bytes
// into the walk, telling on_progress, and counts its records (cut ones
// included) from memory: the walk then goes through the same bytes. -1 for
// any other stream, which the walk reads as it goes, and when stopped (the
// walk then holds no record). To be called before the walk begins.
int walk_load(RecordWalk& walk, Stream* dump_stream);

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
    stopped,      // the walk was stopped before the end of the file
};

// What the user is told of a file that holds no whole record.
constexpr const char* no_record_message = "File doesn't match MIDIEX format.";
// And of a file whose reading the user stopped.
constexpr const char* stopped_message = "Reading stopped";

// The record walk of a whole file: each whole record of `dump_stream` in
// file order is put into `store` and handed to `each`, each part passed over
// to walk.on_skipped as it is found, until the end of the file or until
// `each` returns false.
WalkEnd walk_records(RecordWalk& walk, Stream* dump_stream, PatchStore& store,
                     const std::function<bool(RecordKind kind)>& each);

// The K1 records of the named file, cut ones included, counted by reading it
// through without taking any; -1 when it cannot be opened, or when it is no
// regular file that walk_load would hold in memory.
int count_file_records(const char* path);
