// What reading a dump file finds besides its K1 records: the parts that are
// passed over, each with its place in the file, and how a record ended. The
// system-exclusive scanner and the MIDI file decoder report in these terms;
// the record walk hands them on to the program and to vellumtone-sheets.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dumpfile/patch_store.h"

// MIDI status bytes that matter to a system-exclusive stream.
constexpr std::uint8_t sysex_start = 0xF0;
constexpr std::uint8_t sysex_end = 0xF7;
constexpr std::uint8_t first_real_time = 0xF8;  // F8 to FF: real-time bytes

constexpr bool is_real_time(std::uint8_t byte) {
    return byte >= first_real_time;
}

// What went wrong in a MIDI file, from which point on nothing more is read.
enum class MidiFault : std::uint8_t {
    none,
    head_cut,          // the file ends inside its MThd chunk
    head_too_short,    // the MThd chunk is shorter than its six bytes
    chunk_head_cut,    // the file ends inside a chunk's type and length
    chunk_past_end,    // a chunk's length runs past the end of the file
    bad_number,        // a variable-length number of more than four bytes
    bad_status,        // a data byte with no status before it, or a status
                       // that a MIDI file cannot hold (F1 to F6, F8 to FE)
    event_past_track,  // an event runs past the end of its track chunk
    sysex_after_end    // a system-exclusive event after the end of its track
};

enum class PartKind : std::uint8_t {
    junk,        // bytes outside any system-exclusive message
    message,     // a system-exclusive message that is not a K1 dump
    cut_record,  // a K1 dump cut short by a new F0 or the end of the data
    real_time,   // real-time bytes inside a K1 dump, dropped
    midi_damage  // the MIDI file is damaged here; the rest is not read
};

// One part of a file that was not read as a K1 record.
struct SkippedPart {
    PartKind kind = PartKind::junk;
    std::uint64_t offset = 0;  // in the file, of the part's first byte
    // The part's bytes; in a MIDI file, of the system-exclusive data only.
    std::uint64_t length = 0;
    std::uint64_t count = 1;  // message: messages of the same kind joined in it
    // message: its first bytes, F0 and up to seven more, as far as it had them.
    std::array<std::uint8_t, header_size> head{};
    int head_length = 0;
    // cut_record and real_time: the record's number in the file (from 1).
    int record = 0;
    // cut_record: the kind its head gives (NoRecord when cut inside the head)
    // and the data bytes it had of the data it needed.
    RecordKind record_kind = RecordKind::NoRecord;
    std::size_t data_bytes = 0;
    std::size_t data_size = 0;
    MidiFault fault = MidiFault::none;  // midi_damage
};

// How a record's data was followed.
enum class Closing : std::uint8_t {
    end,      // by F7, the end of the message
    other,    // by another byte, taken as its closing byte all the same
    missing,  // by a new F0 or by the end of the file
};

// What a skipped part was, as a phrase for a message line: "skipped 163
// bytes: a system-exclusive message of maker 43 (Yamaha)", "record 3 is cut
// short: ...". Numbers without separators.
std::string part_text(const SkippedPart& part);

// What a message part is, without its length ("a K1 message that is not a
// dump (function 00)"); for one message, the same text for messages that
// may be joined.
std::string message_text(const SkippedPart& part);

// How messages name a kind of record: as a phrase ("one single", "a bank of
// 32 multis"), in a listing ("bank of 32 multis"), and as what a record
// holds ("32 multis"). No record: "a record", "no record", "no record".
struct RecordKindWords {
    std::string_view phrase;
    std::string_view listed;
    std::string_view contents;
};
const RecordKindWords& record_kind_words(RecordKind kind);

// A count with a comma between each three digits: 1,024.
std::string grouped_number(std::uint64_t n);
// A byte as messages name it: 0x3F.
std::string hex_byte(int byte);
