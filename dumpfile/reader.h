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
RecordKind read_record();
