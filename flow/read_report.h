// What the record loop tells the user of the parts of a dump file that it
// could not read: a record cut short as soon as it is found, and when the
// file ends, in one message, the bytes skipped, the records whose closing
// byte was not F7 and the damage of a MIDI file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dumpfile/dump_parts.h"
#include "dumpfile/reader.h"
#include "dumpfile/sysex_stream.h"

struct ReadReport {
    std::uint64_t skipped_bytes = 0;  // other messages, stray and real-time bytes
    int first_cut = 0;                // cut records not told yet: the first
    int cuts = 0;                     // and how many
    int first_wrong_closing = 0;      // records not closed by F7
    int wrong_closings = 0;
    bool damaged = false;  // a MIDI file damaged at damage_offset
    std::uint64_t damage_offset = 0;
};

void note_part(ReadReport& report, const SkippedPart& part);
void note_record(ReadReport& report, const ScannedRecord& record);

// "Record 3 is cut short" (or "Records 3 to 5 are cut short") for the cut
// records not told yet, which then count as told; empty when there are none.
std::string take_cut_message(ReadReport& report);

// What to say when the file ends: one message, or where one would not fit
// the bar, one for each thing; none when all was read.
std::vector<std::string> end_messages(const ReadReport& report);

// The notice of a long read, one line of at most message_bar_width characters:
// "Reading z.syx: 120 of 4,096 MiB; Esc stops", "Reading zero: 120 MiB; Esc
// stops", "Counting the records of big.syx: 40 of 64 MiB; Esc stops". A long
// name is cut with "...".
std::string read_notice_text(const std::string& name, const WalkProgress& progress);
