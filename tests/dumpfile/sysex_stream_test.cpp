// The system-exclusive scanner fed byte strings: the records and skipped
// parts each gives, as a table. Offsets are the bytes' places in the string.
#include "dumpfile/sysex_stream.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dumpfile/dump_parts.h"
#include "tests/support/dumps.h"

namespace {

using dumps::Bytes;

// One outcome in a few words: "OneSingle 1 @0-97 F7", "record ... 21" (its
// closing byte taken), "... missing"; "junk @97+3", "message @0+9 <text>",
// "cut 2 @5+20 <kind> 12/88", "real_time 1 @12+2".
std::string shown(const ScanEvent& e) {
    if (e.kind == ScanEvent::Kind::record) {
        const ScannedRecord& r = e.record;
        // Indexed by the enum's value, so the order here must match RecordKind.
        const char* kinds[] = {"NoRecord", "OneSingle", "OneMulti", "SingleBank", "MultiBank"};
        std::string text = std::string(kinds[int(r.kind)]) + " " + std::to_string(r.number) + " @" +
                           std::to_string(r.offset) + "-" + std::to_string(r.end);
        if (r.closing == Closing::end) return text + " F7";
        if (r.closing == Closing::missing) return text + " missing";
        // Reached only for a closing byte other than F7, the one case where the byte itself has to
        // be shown.
        char byte[8];
        std::snprintf(byte, sizeof(byte), " %02X", r.closing_byte);
        return text + byte;
    }
    const SkippedPart& p = e.part;
    const std::string at = " @" + std::to_string(p.offset) + "+" + std::to_string(p.length);
    switch (p.kind) {
        case PartKind::junk:
            return "junk" + at;
        case PartKind::message:
            return "message" + at + " " + message_text(p);
        // Data bytes received over data bytes expected, the eight head bytes left out: 50 bytes of
        // a single give 42/88.
        case PartKind::cut_record:
            return "cut " + std::to_string(p.record) + at + " " +
                   std::string(record_kind_words(p.record_kind).phrase) + " " +
                   std::to_string(p.data_bytes) + "/" + std::to_string(p.data_size);
        case PartKind::real_time:
            return "real_time " + std::to_string(p.record) + at;
        // The scanner tests expect no such part, so it falls through to "?", which matches no
        // outcome in the table.
        case PartKind::midi_damage:
            break;
    }
    return "?";
}

// Feeds one byte at a time along with its offset, the way the scanner is meant to be driven. A
// call reports how many entries of the events array it filled, and only those may be read, since
// the array is reused and older events stay in it.
std::vector<std::string> scan(const Bytes& bytes) {
    SysexScanner scanner;
    std::vector<std::string> out;
    ScanEvent events[most_scan_events];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int count = sysex_scanner_feed(scanner, bytes[i], i, events);
        for (int n = 0; n < count; ++n) out.push_back(shown(events[n]));
    }
    // What is still open when the bytes run out is told only here: junk, a message, a cut record,
    // or a whole record that lacks its closing byte. The size is passed as the end offset.
    const int count = sysex_scanner_finish(scanner, bytes.size(), events);
    for (int n = 0; n < count; ++n) out.push_back(shown(events[n]));
    return out;
}

// Inserts `inserted` before place `at` of `bytes`.
Bytes with(Bytes bytes, std::size_t at, const Bytes& inserted) {
    // The vector is taken by value, so the shared sample records stay as they are. In nested calls
    // the later place is filled first: F8 goes in at 50, then FE at 20 moves it to 51.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
    return bytes;
}

// The sizes, on which the offsets in the table rest, are head + data + closing byte: 8 + 88 + 1
// and 8 + 76 + 1.
const Bytes single = dumps::one_single(dumps::single_named("S"));  // 97 bytes
const Bytes multi = dumps::one_multi(dumps::multi_named("M"));     // 85 bytes
// A DX7 voice edit buffer message, shortened: F0 43 00 00 01 1B ... F7.
const Bytes yamaha = {0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B, 0x10, 0x20, 0xF7};
// A Roland data set: F0 41 10 16 12 address data checksum F7.
const Bytes roland = {0xF0, 0x41, 0x10, 0x16, 0x12, 0x00, 0x00, 0x00, 0x05, 0x7B, 0xF7};
// The K1's one-patch data request: function 00.
const Bytes k1_request = {0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7};

TEST(SysexStream, RecordsAndSkippedPartsOfByteStrings) {
    Bytes k4 = single;
    // This byte is part of what marks a K1 dump, so changing it turns all 97 bytes into one
    // skipped message.
    k4[5] = 0x04;  // a K4 single's head, data of the K1's size
    Bytes wrong_closing = single;
    wrong_closing.back() = 0x21;
    // All the data is there, so the record still counts as whole; compare the next sample, which
    // ends inside the data.
    const Bytes no_closing(single.begin(), single.end() - 1);
    const Bytes cut(single.begin(), single.begin() + 50);
    struct Case {
        const char* what;
        Bytes bytes;
        // In the order the scanner gives them, which also fixes the order within one call:
        // real-time bytes are told before the record they were found in.
        std::vector<std::string> outcomes;
    };
    // Neighbouring messages of one maker merge into one part: two Roland messages of 11 bytes give
    // @0+22, and a Yamaha one after them starts a new part. Messages take no record number, but a
    // cut record does, so the record after it is number 2. Six head bytes are enough to count as a
    // cut record, with 0/0 because the byte that tells its kind has not come; five are only a
    // Kawai message.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a single", single, {"OneSingle 1 @0-97 F7"}},
        {"a single and a multi back to back",
         dumps::join({single, multi}),
         {"OneSingle 1 @0-97 F7", "OneMulti 2 @97-182 F7"}},
        {"text", {'h', 'e', 'l', 'l', 'o'}, {"junk @0+5"}},
        {"stray bytes around a record",
         dumps::join({{0x00, 0xF7, 0xFE}, single, {0x0A}}),
         {"junk @0+3", "OneSingle 1 @3-100 F7", "junk @100+1"}},
        {"a Yamaha message between two records",
         dumps::join({single, yamaha, single}),
         {"OneSingle 1 @0-97 F7", "message @97+9 a system-exclusive message of maker 43 (Yamaha)",
          "OneSingle 2 @106-203 F7"}},
        {"a K1 data request before a record",
         dumps::join({k1_request, multi}),
         {"message @0+9 a K1 message that is not a dump (function 00)", "OneMulti 1 @9-94 F7"}},
        {"a K4 single",
         k4,
         {"message @0+97 a Kawai message for another instrument (group 00, machine 04)"}},
        {"two Roland messages, then a Yamaha one",
         dumps::join({roland, roland, yamaha}),
         {"message @0+22 system-exclusive messages of maker 41 (Roland)",
          "message @22+9 a system-exclusive message of maker 43 (Yamaha)"}},
        {"a Roland dump of four messages is one part",
         dumps::join({roland, roland, roland, roland, single}),
         {"message @0+44 system-exclusive messages of maker 41 (Roland)",
          "OneSingle 1 @44-141 F7"}},
        {"a run of F0 bytes is one part",
         Bytes(5, 0xF0),
         {"message @0+5 empty or cut system-exclusive messages"}},
        {"an empty message",
         {0xF0, 0xF7},
         {"message @0+2 an empty or cut system-exclusive message"}},
        {"a status byte where the maker byte belongs",
         {0xF0, 0x90, 0x3C, 0x64, 0xF7},
         {"message @0+5 a system-exclusive message without a maker byte"}},
        {"real-time bytes inside a record",
         with(with(single, 50, {0xF8}), 20, {0xFE}),
         {"real_time 1 @20+2", "OneSingle 1 @0-99 F7"}},
        {"real-time bytes inside a head and before the closing byte",
         with(with(single, 96, {0xFF}), 3, {0xF8}),
         {"real_time 1 @3+2", "OneSingle 1 @0-99 F7"}},
        {"a closing byte that is not F7",
         dumps::join({wrong_closing, multi}),
         {"OneSingle 1 @0-97 21", "OneMulti 2 @97-182 F7"}},
        {"the next record's F0 where the closing byte belongs",
         dumps::join({no_closing, multi}),
         {"OneSingle 1 @0-96 missing", "OneMulti 2 @96-181 F7"}},
        {"no closing byte at the end", no_closing, {"OneSingle 1 @0-96 missing"}},
        {"a record cut by the next one",
         dumps::join({cut, single}),
         {"cut 1 @0+50 one single 42/88", "OneSingle 2 @50-147 F7"}},
        {"a record cut by the end", cut, {"cut 1 @0+50 one single 42/88"}},
        {"a head cut after six bytes",
         dumps::join({Bytes(single.begin(), single.begin() + 6), multi}),
         {"cut 1 @0+6 a record 0/0", "OneMulti 2 @6-91 F7"}},
        {"a Kawai head cut after five bytes",
         dumps::join({Bytes(single.begin(), single.begin() + 5), multi}),
         {"message @0+5 a Kawai message", "OneMulti 1 @5-90 F7"}},
        {"a record inside another maker's message is still found",
         dumps::join({Bytes(yamaha.begin(), yamaha.end() - 1), single}),
         {"message @0+8 a system-exclusive message of maker 43 (Yamaha)", "OneSingle 1 @8-105 F7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing whole lists also catches an extra, missing or misplaced outcome. Real-time
        // bytes count in offsets but not in the data: two of them stretch a single's end from 97
        // to 99, and their part gives the place of the first and how many there were, though they
        // lie apart.
        EXPECT_EQ(scan(c.bytes), c.outcomes);
    }
}

// The scanner asks for no byte past the end of the next record.
TEST(SysexStream, WantsNoMoreThanTheNextRecordNeeds) {
    SysexScanner scanner;
    ScanEvent events[most_scan_events];
    // Before any byte is seen the kind is unknown, so only the smallest size can be asked for
    // without running past a short record.
    EXPECT_EQ(sysex_scanner_wanted(scanner), 85u) << "the smallest record: a head, a multi, F7";
    // A bank is 8 + 2816 + 1 = 2825 bytes, far more than the first 85 asked for, so the scanner
    // has to raise its request once the head has told the kind.
    const Bytes bank = dumps::single_bank(dumps::numbered_singles());
    std::size_t fed = 0;
    while (fed < bank.size()) {
        const std::size_t wanted = sysex_scanner_wanted(scanner);
        // Checked before feeding, and fatal, because the inner loop would otherwise index past the
        // bank. The outer loop also relies on a request of at least one byte while the record is
        // unfinished; zero would keep it from ending.
        ASSERT_LE(fed + wanted, bank.size()) << "after " << fed << " bytes";
        for (std::size_t i = 0; i < wanted; ++i, ++fed)
            sysex_scanner_feed(scanner, bank[fed], fed, events);
    }
    // Once the closing byte is in, the scanner is between records again and asks for the smallest
    // record as it did at the start.
    EXPECT_EQ(sysex_scanner_wanted(scanner), 85u);
}

// An event with all that the scanner holds for it: a record's data bytes and
// where each lies in the file.
std::string shown_whole(const SysexScanner& scanner, const ScanEvent& e) {
    std::string text = shown(e);
    if (e.kind == ScanEvent::Kind::record) {
        // Thousands of bytes a bank, for hundreds of banks: written with
        // to_chars into one buffer rather than a string for each number.
        std::vector<char> bytes(e.record.data_size * 26);
        char* at = bytes.data();
        for (std::size_t i = 0; i < e.record.data_size; ++i) {
            *at++ = ' ';
            at = std::to_chars(at, bytes.data() + bytes.size(), scanner.data[i]).ptr;
            *at++ = '@';
            at = std::to_chars(at, bytes.data() + bytes.size(), sysex_data_offset(scanner, i)).ptr;
        }
        text.append(bytes.data(), at);
    } else if (e.part.kind == PartKind::message) {
        text += " head " + std::to_string(e.part.head_length) + " count " +
                std::to_string(e.part.count);
    }
    return text;
}

// The bytes fed one at a time at their offsets: the events, the number of
// bytes the scanner asks for after each byte, the records it counted.
struct OneByOne {
    std::vector<std::uint64_t> offsets;  // of the bytes this was made for
    std::vector<std::string> events;
    std::vector<std::size_t> wanted;
    int records = 0;
};

// What feeding the bytes one at a time at `offsets` gives, `end` being the
// offset after the last; `kept` holds it for the next pieces of the same
// bytes, whose offsets are the same where no gap parts them.
const OneByOne& one_by_one(const Bytes& bytes, const std::vector<std::uint64_t>& offsets,
                           std::uint64_t end, OneByOne& kept) {
    if (!kept.wanted.empty() && kept.offsets == offsets) return kept;
    kept = {offsets, {}, {}, 0};
    ScanEvent events[most_scan_events];
    SysexScanner one;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int count = sysex_scanner_feed(one, bytes[i], offsets[i], events);
        for (int n = 0; n < count; ++n) kept.events.push_back(shown_whole(one, events[n]));
        kept.wanted.push_back(sysex_scanner_wanted(one));
    }
    const int count = sysex_scanner_finish(one, end, events);
    for (int n = 0; n < count; ++n) kept.events.push_back(shown_whole(one, events[n]));
    kept.records = one.records;
    return kept;
}

// The bytes fed through runs where they can be, in pieces of the given sizes
// (the last one repeated), each piece's first byte `gap` places after the
// last one's end, as a MIDI file's frames part the bytes: beside the same
// bytes fed one at a time at the same offsets (kept in `kept` from one call
// to the next), the same events, and the scanner asks for the same number
// of bytes after each.
void expect_runs_as_bytes(const Bytes& bytes, const std::vector<std::size_t>& pieces,
                          std::uint64_t gap, OneByOne& kept) {
    std::vector<std::uint64_t> offsets(bytes.size());
    std::vector<bool> piece_start(bytes.size(), false);
    std::uint64_t offset = 0;
    for (std::size_t at = 0, piece = 0; at < bytes.size(); ++piece) {
        const std::size_t n =
            std::min(pieces[std::min(piece, pieces.size() - 1)], bytes.size() - at);
        if (at > 0) offset += gap;
        piece_start[at] = true;
        for (std::size_t i = 0; i < n; ++i) offsets[at + i] = offset++;
        at += n;
    }
    ScanEvent events[most_scan_events];
    const OneByOne& expected = one_by_one(bytes, offsets, offset, kept);

    SysexScanner runs;
    std::vector<std::string> got;
    // The wanted count after each run and each byte fed alone, by the place
    // of its last byte.
    std::vector<std::pair<std::size_t, std::size_t>> got_wanted;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = at + 1;
        while (end < bytes.size() && !piece_start[end]) ++end;
        while (at < end) {
            const std::size_t taken =
                sysex_scanner_take_run(runs, bytes.data() + at, end - at, offsets[at]);
            ASSERT_LE(taken, end - at);
            at += taken;
            if (taken > 0) got_wanted.emplace_back(at - 1, sysex_scanner_wanted(runs));
            if (at == end) break;
            const int count = sysex_scanner_feed(runs, bytes[at], offsets[at], events);
            for (int n = 0; n < count; ++n) got.push_back(shown_whole(runs, events[n]));
            got_wanted.emplace_back(at, sysex_scanner_wanted(runs));
            ++at;
        }
    }
    const int count = sysex_scanner_finish(runs, offset, events);
    for (int n = 0; n < count; ++n) got.push_back(shown_whole(runs, events[n]));

    EXPECT_EQ(got, expected.events);
    for (const auto& [place, wanted] : got_wanted)
        ASSERT_EQ(wanted, expected.wanted[place]) << "after byte " << place;
    EXPECT_EQ(runs.records, expected.records);
}

// Whatever the bytes, taking runs at once gives exactly what feeding them
// one by one gives: streams made at random, read in one piece, in blocks,
// in pieces of one and a few bytes, and with the offsets jumping between
// pieces.
TEST(SysexStream, RunsTakenAtOnceGiveWhatBytesOneByOneGive) {
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const Bytes bytes = dumps::random_stream(random, 1000 + random() % 12000);
        OneByOne kept;
        expect_runs_as_bytes(bytes, {bytes.size()}, 0, kept);
        expect_runs_as_bytes(bytes, {4096}, 0, kept);
        expect_runs_as_bytes(bytes, {1, 2, 3, 5, 97, 7}, 0, kept);
        expect_runs_as_bytes(bytes, {13, 1, 300, 2}, 5, kept);
        if (HasFailure()) return;
    }
}

}  // namespace
