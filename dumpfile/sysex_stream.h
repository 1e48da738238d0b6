// Finding the K1 dump records in a stream of system-exclusive bytes, as a
// MIDI receiver would. Pure: the caller feeds the bytes one by one with their
// offsets in the file, and gets back the records and the skipped parts.
//
// A K1 dump record is known by its head: F0 40 (Kawai), the channel (any
// byte), the dump function 20 (one patch) or 21 (a block of 32), 00 03 (the
// K1; the K1m and K1r send the same), the memory (any byte) and the patch
// number or block selector, which with the function gives the kind and the
// size of the data (88, 76, 2816 or 2432 bytes). The byte after the data
// closes the record, whatever it is; only a new F0 is never taken for it.
//
// Real-time bytes (F8 to FF) inside a record are dropped. A new F0 before the
// data is complete cuts the record short, and the F0 starts the next message.
// Everything else up to the next F0 that begins a K1 dump is skipped:
// another maker's messages, K1 messages that are not dumps, stray bytes.
// Skipped parts of the same kind that follow each other are joined into one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dumpfile/dump_parts.h"
#include "dumpfile/patch_store.h"

// The largest data of a record: a bank of 32 singles.
constexpr std::size_t largest_record_data = slot_count * single_size;
// The fewest bytes a whole record takes: a head, one multi and the closing byte.
constexpr std::size_t smallest_record = header_size + multi_size + 1;

// A record found whole.
struct ScannedRecord {
    RecordKind kind = RecordKind::NoRecord;
    int number = 0;            // in the file, from 1, cut records counted
    std::uint64_t offset = 0;  // of its F0
    std::uint64_t end = 0;     // just after its last byte
    RecordHeader head{};
    Closing closing = Closing::end;
    std::uint8_t closing_byte = sysex_end;  // Closing::other: the byte taken
    std::size_t data_size = 0;
};

struct ScanEvent {
    enum class Kind : std::uint8_t { skipped, record };
    Kind kind = Kind::skipped;
    SkippedPart part;      // Kind::skipped
    ScannedRecord record;  // Kind::record; its data is the scanner's `data`
};

// Most events a single byte can give: a joined part let go, a cut record or
// a whole one, and the real-time bytes dropped inside it.
constexpr int most_scan_events = 3;

struct SysexScanner {
    enum class State : std::uint8_t { outside, message, head, data, closing };
    State state = State::outside;
    std::uint64_t last_offset = 0;  // of the byte fed last
    int records = 0;                // K1 dump heads found, cut ones too

    // The junk run or message being passed over.
    SkippedPart passing{};
    // The part passed over last, held back in case the next one joins it.
    SkippedPart held{};
    bool holding = false;

    // The message that may be a K1 dump: its head so far, and every byte fed
    // since its F0 (real-time bytes too).
    RecordHeader head{};
    int head_length = 0;
    std::uint64_t head_offset = 0;
    std::uint64_t message_bytes = 0;
    bool is_dump = false;  // bytes 1, 3, 4 and 5 of the head are those of a K1 dump
    int number = 0;        // the dump's number, once is_dump
    SkippedPart real_time{};

    RecordKind kind = RecordKind::NoRecord;
    std::size_t data_size = 0;
    std::size_t data_length = 0;
    // Where the data bytes lie in the file: the first one, and each after
    // which they do not follow on (a real-time byte dropped between, a MIDI
    // file's event frame), for the same record as `data`.
    struct DataRun {
        std::size_t index;     // of the data byte that begins the run
        std::uint64_t offset;  // its offset in the file
    };
    std::vector<DataRun> data_runs;
    std::uint64_t next_data_offset = 0;
    // The data of the record being read, and of the one found last until the
    // next head is complete.
    std::array<std::uint8_t, largest_record_data> data{};
};

// Feeds the byte found at `offset`; writes the events it gives to `events`
// and returns their number.
int sysex_scanner_feed(SysexScanner& scanner, std::uint8_t byte, std::uint64_t offset,
                       ScanEvent events[most_scan_events]);

// Takes the bytes at the start of `bytes` (at most `count` of them, the first
// at `offset`, the others following on) that give no event: the data bytes of
// the record being read, junk between messages, the rest of a message passed
// over. The scanner ends as the same bytes fed one by one would leave it.
// Returns how many it took; the byte that stopped it goes to
// sysex_scanner_feed.
std::size_t sysex_scanner_take_run(SysexScanner& scanner, const std::uint8_t* bytes,
                                   std::size_t count, std::uint64_t offset);

// The end of the stream, `end` being the offset just after its last byte:
// gives the record or part in progress and the part held back.
int sysex_scanner_finish(SysexScanner& scanner, std::uint64_t end,
                         ScanEvent events[most_scan_events]);

// The offset in the file of data byte `index` of the record found last (or
// being read).
std::uint64_t sysex_data_offset(const SysexScanner& scanner, std::size_t index);

// How many more bytes the scanner is sure to take before it can give a
// record: a reader that asks for no more than this never waits for bytes
// beyond the end of the next record.
std::size_t sysex_scanner_wanted(const SysexScanner& scanner);
