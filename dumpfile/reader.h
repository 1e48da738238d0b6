// Reading the records of a dump file: an 8-byte head, the data of one patch or
// a bank of 32, and a closing byte that the caller reads.
#pragma once

#include "dumpfile/patch_store.h"

struct Stream;

// The open dump file.
extern Stream* dump_stream;

// Head bytes that tell records apart.
constexpr int header_function = 3;  // 0x20 one patch, 0x21 a block of 32
constexpr int header_number = 7;    // patch number or block selector
constexpr std::uint8_t function_one_patch = 0x20;
constexpr std::uint8_t function_block = 0x21;

// Reads the next record from dump_stream into the patch store; NoRecord at
// the end of the file, for a record cut short or of an unknown function.
// After any other kind the stream stands at the record's closing byte.
RecordKind read_record();

// A walk over the records of dump_stream in file order, from its first byte
// up to the first record that cannot be read or is not recognised: the one
// way a dump file is gone through, by the program's record loop and by
// vellumtone-sheets alike.
struct RecordWalk {
    int records = 0;  // records read so far: the number of the one just read
};

// The walk's next record: clears the selection flags, reads the record into
// the patch store and takes the byte that closes it, by position alone and
// whatever its value (the last record's may be missing). NoRecord ends the
// walk; `records` then still counts the records before it, so 0 means the
// file held none.
RecordKind next_record(RecordWalk& walk);
