// --check: everything in the files that is not as a K1 sends it, one line per
// problem on standard output, in file order:
//
//   bank.syx: byte 2825: skipped 163 bytes: a system-exclusive message ...
//   bank.syx: record 1 (32 singles): memory byte 0x05, not 0x00 (internal) or 0x01 (card)
//   bank.syx: record 1 (32 singles), A3 "Peace": checksum 0x12, should be 0x34
//   bank.syx: record 1 (32 singles), A3 "Peace": byte 47 is 0x85, above 127
//   bank.syx: record 1 (32 singles), A3 "Peace": S2 Env Attack 101, the K1 uses 0 to 100
//
// The walk finds K1 records by their head (maker 40, function 20 or 21, model
// 00 03), so another maker's message, a head that is not a K1 dump's and a
// record cut short are parts it passes over: each is a line with its byte
// offset. What the walk takes whatever it holds is looked at here: the
// channel, memory and patch number or block selector of the head, the byte
// that closes the record, every patch's checksum, its data bytes and the
// fields whose values lie outside the instrument's ranges.
#include <cstdio>
#include <string>

#include "batch/tools.h"
#include "console/safe_text.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"

namespace {

// Head bytes that the walk takes whatever they hold.
constexpr int head_channel = 2;  // the MIDI channel, 0 to 15
constexpr int head_memory = 6;   // 0 internal, 1 card
constexpr int largest_channel = 0x0F;
constexpr std::uint8_t largest_data_byte = 0x7F;

// The ranges of the fields that the instrument keeps within less than their
// bits could hold, as stored. They are its parameters' ranges as the record
// layout stores them and the sheets show them: a value shown -50 to +50 is
// stored 0 to 100, a volume shown 1 to 100 is stored 0 to 99, a transpose
// shown -24 to +24 is stored 0 to 48, a coarse frequency with key track shown
// -24 to +24 is stored 60 to 108; the fourth value of a two-bit field whose
// name table has three names ("???" on the sheets) is one it never sends.
// Every patch of the dumps taken from instruments lies within them. Fields
// not listed use every value their bits can hold (waves, curves, key zones,
// channels, single assignments, a fixed coarse key), and bits that no field
// reads are not looked at, since the instrument sets some of them (the play
// mode in a multi's channel and poly bytes).
struct Range {
    std::string_view field;                // its name in the layout table
    int low, high;                         // as stored, in the field's bits
    std::string_view low_text, high_text;  // as the sheets show them
};

constexpr Range single_ranges[] = {
    {"volume", 0, 99, "1", "100"},
    {"poly_mode", 0, 2, "PL1", "SOLO"},
    {"am_s1s2", 0, 2, "OFF", "2->1"},
    {"am_s3s4", 0, 2, "OFF", "4->3"},
    {"prs_freq", 0, 100, "-50", "50"},
    {"vibrato_depth", 0, 100, "-50", "50"},
    {"vibrato_prs_depth", 0, 100, "-50", "50"},
    {"pitch_bend", 0, 12, "0", "12"},
    {"vibrato_speed", 0, 100, "0", "100"},
    {"wheel_assign", 0, 1, "DEP", "SPD"},
    {"autobend_depth", 0, 100, "-50", "50"},
    {"autobend_time", 0, 100, "0", "100"},
    {"autobend_vel_depth", 0, 100, "-50", "50"},
    {"autobend_ks_time", 0, 100, "-50", "50"},
    {"fine", 0, 100, "-50", "50"},
    {"env_level", 0, 100, "0", "100"},
    {"env_delay", 0, 100, "0", "100"},
    {"env_attack", 0, 100, "0", "100"},
    {"env_decay", 0, 100, "0", "100"},
    {"env_sustain", 0, 100, "0", "100"},
    {"env_release", 0, 100, "0", "100"},
    {"vel_env_level", 0, 100, "-50", "50"},
    {"prs_env_level", 0, 100, "-50", "50"},
    {"ks_env_level", 0, 100, "-50", "50"},
    {"vel_env_time", 0, 100, "-50", "50"},
    {"ks_env_time", 0, 100, "-50", "50"},
    {"ks_freq", 0, 100, "-50", "50"},
};
// With key track; a fixed coarse key may be any note.
constexpr Range coarse_key_track = {"coarse", 60, 108, "-24", "24"};

constexpr Range multi_ranges[] = {
    {"volume", 0, 99, "1", "100"},     {"velocity_switch", 0, 2, "ALL", "LOUD"},
    {"transpose", 0, 48, "-24", "24"}, {"tune", 0, 100, "-50", "50"},
    {"level", 0, 100, "0", "100"},     {"output", 0, 2, "R", "L"},
};

// "S2 ", "Section 3 ": where a field of source or section s is.
std::string unit_name(const char* prefix, int s) {
    std::string name = prefix;
    name += std::to_string(s + 1);
    name += ' ';
    return name;
}

// The field's bits of source or section s, as stored.
template <typename Record>
int stored_bits(const RecordField<Record>& f, const Record& r, int s) {
    const int first = f.first_bit_of(s);
    const int count = f.last_bit_of(s) - first + 1;
    return (r[f.byte_of(s)] >> first) & ((1 << count) - 1);
}

template <typename Record>
const RecordField<Record>* find_field(std::span<const RecordField<Record>> table,
                                      std::string_view name) {
    for (const RecordField<Record>& f : table)
        if (f.name == name) return &f;
    return nullptr;
}

// Writes the problems of one file.
class FileChecker {
public:
    FileChecker(std::string& out, const std::string& name) : out_(out) {
        append_name_for_terminal(file_, name);
    }

    int problems = 0;

    void skipped(const SkippedPart& part) {
        line(file_ + ": byte " + std::to_string(part.offset) + ": " + part_text(part));
    }

    void record(const RecordWalk& walk, RecordKind kind) {
        const ScannedRecord& r = walk.record;
        const bool multi = is_multi_kind(kind);
        const bool bank = is_bank_kind(kind);
        place_ = file_ + ": record " + std::to_string(r.number) + " (" +
                 std::string(record_kind_words(kind).contents) + ")";
        head(r.head, kind);
        if (r.closing == Closing::other)
            line(place_ + ": ends with " + hex_byte(r.closing_byte) + ", not 0xF7");
        else if (r.closing == Closing::missing)
            line(place_ + ": has no closing byte 0xF7");
        for (int slot = 0; slot < (bank ? slot_count : 1); ++slot) {
            std::string where = place_ + ", ";
            if (bank) where += slot_name(slot) + " ";
            if (multi) {
                const MultiRecord& m = patch_store.multis[slot];
                patch(where + '"' + shown_patch_name(multi::name(m)) + '"', m, true);
            } else {
                const SingleRecord& s = patch_store.singles[slot];
                patch(where + '"' + shown_patch_name(single::name(s)) + '"', s, false);
            }
        }
    }

private:
    std::string& out_;
    std::string file_;   // the file's name as shown
    std::string place_;  // "FILE: record N (KIND)"

    void line(const std::string& text) {
        out_ += text;
        out_ += '\n';
        ++problems;
    }

    void head(const RecordHeader& h, RecordKind kind) {
        if (h[head_channel] > largest_channel)
            line(place_ + ": channel byte " + hex_byte(h[head_channel]) + ", above 0x0F");
        if (h[head_memory] > 1)
            line(place_ + ": memory byte " + hex_byte(h[head_memory]) +
                 ", not 0x00 (internal) or 0x01 (card)");
        const int number = h[header_number];
        if (kind == RecordKind::SingleBank && number != 0x00 && number != 0x20)
            line(place_ + ": block selector " + hex_byte(number) +
                 ", not 0x00 (singles I) or 0x20 (singles i)");
        else if ((kind == RecordKind::OneSingle || kind == RecordKind::OneMulti) &&
                 number > largest_data_byte)
            line(place_ + ": patch number " + hex_byte(number) + ", above 0x7F");
    }

    template <typename Record>
    void patch(const std::string& where, const Record& r, bool multi) {
        if (!checksum_right(r))
            line(where + ": checksum " + hex_byte(stored_checksum(r)) + ", should be " +
                 hex_byte(computed_checksum(r)));
        bool bytes_right = true;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i] > largest_data_byte) {
                line(where + ": byte " + std::to_string(i) + " is " + hex_byte(r[i]) +
                     ", above 127");
                bytes_right = false;
            }
        // A byte above 127 is its own problem; the fields it holds are not
        // looked at as well.
        if (bytes_right) fields(where, r, multi);
    }

    void fields(const std::string& where, const SingleRecord& r, bool) {
        for (const Range& range : single_ranges) {
            if (const single::Field* f = find_field(single::patch_fields, range.field)) {
                value(where, "", *f, r, 0, range, false);
                continue;
            }
            const single::Field* f = find_field(single::source_fields, range.field);
            for (int s = 0; f != nullptr && s < single::source_total; ++s)
                value(where, unit_name("S", s), *f, r, s, range, false);
        }
        const single::Field* coarse = find_field(single::source_fields, "coarse");
        for (int s = 0; coarse != nullptr && s < single::source_total; ++s)
            if (single::key_track(r, s))
                value(where, unit_name("S", s), *coarse, r, s, coarse_key_track, false);
    }

    void fields(const std::string& where, const MultiRecord& r, bool) {
        for (const Range& range : multi_ranges) {
            if (const multi::Field* f = find_field(multi::patch_fields, range.field)) {
                value(where, "", *f, r, 0, range, true);
                continue;
            }
            const multi::Field* f = find_field(multi::section_fields, range.field);
            for (int s = 0; f != nullptr && s < multi::section_total; ++s)
                value(where, unit_name("Section ", s), *f, r, s, range, true);
        }
    }

    template <typename Record>
    void value(const std::string& where, const std::string& unit, const RecordField<Record>& f,
               const Record& r, int s, const Range& range, bool multi) {
        const int stored = stored_bits(f, r, s);
        if (stored >= range.low && stored <= range.high) return;
        line(where + ": " + unit + std::string(diff_label(multi, f.name)) + " " +
             field_value_text(f.value(r, s)) + ", the K1 uses " + std::string(range.low_text) +
             " to " + std::string(range.high_text));
    }
};

}  // namespace

int write_check(const BatchOptions& options, std::string& out, const FileReporter& reporter) {
    int status = 0;
    bool problems = false;
    for (const std::string& file : options.files) {
        if (!open_dump_file(file, &reporter)) {
            status = 1;
            continue;
        }
        const std::string name = shown_file_name(file);
        FileChecker checker(out, name);
        RecordWalk walk;
        walk.on_skipped = [&](const SkippedPart& part) { checker.skipped(part); };
        for (;;) {
            const RecordKind kind = next_record(walk);
            if (kind == RecordKind::NoRecord) break;
            checker.record(walk, kind);
        }
        close_dump_file();
        if (walk.read == 0) {
            reporter.message(name + ": File doesn't match MIDIEX format.");
            status = 1;
        }
        if (checker.problems > 0) problems = true;
    }
    if (status == 0 && problems) status = exit_problems;
    return status;
}
