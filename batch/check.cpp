// --check: everything in the files that is not as a K1 sends it, one line per
// problem on standard output, in file order:
//
//   bank.syx: byte 2825: skipped 163 bytes: a system-exclusive message ...
//   bank.syx: record 1 (32 singles): memory byte 0x05, not 0x00 (internal) or 0x01 (card)
//   bank.syx: record 1 (32 singles), A3 "Peace": checksum 0x12, should be 0x34
//   bank.syx: record 1 (32 singles), A3 "Peace": byte 2245 (byte 47 of the patch) is 0x85, above
//   127 bank.syx: record 1 (32 singles), A3 "Peace": S2 Env Attack 101, the K1 uses 0 to 100
//
// The walk finds K1 records by their head (maker 40, function 20 or 21, model
// 00 03), so another maker's message, a head that is not a K1 dump's and a
// record cut short are parts it passes over: each is a line with its byte
// offset. What the walk takes whatever it holds is looked at here: the
// channel, memory and patch number or block selector of the head, the byte
// that closes the record, every patch's checksum, its data bytes and the
// fields whose values lie outside the instrument's ranges, which the layout
// tables give beside the decoders (dumpfile/layout.h). Every byte named is
// counted from the start of the file, as the walk found it; the lines of a
// file come in the order of the places they tell of (a MIDI file's damage
// found only at its end, at the chunk it lies in, before what the chunk held).
// Lines are written as they are found, but for those of a record that a
// part found inside it may still come before; a MIDI file's lines are held
// until its end, for the damage that the end may find.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "batch/tools.h"
#include "console/safe_text.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "platform/stream.h"

namespace {

constexpr std::uint8_t largest_data_byte = 0x7F;
// One-patch multis are numbered 0x40 (A1) to 0x5F (D8).
constexpr int largest_multi_number = 0x5F;

// The field's bits of source or section s, as stored.
template <typename Record>
int stored_bits(const RecordField<Record>& f, const Record& r, int s) {
    const int first = f.first_bit_of(s);
    const int count = f.last_bit_of(s) - first + 1;
    int value = (r[f.byte_of(s)] >> first) & ((1 << count) - 1);
    if (f.high_offset >= 0) value |= ((r[f.high_byte_of(s)] >> f.high_bit) & 1) << count;
    return value;
}

// Writes the problems of one file.
class FileChecker {
public:
    FileChecker(Stream* out, const std::string& name) : out_(out) {
        append_name_for_terminal(file_, name);
    }
    ~FileChecker() { finish(); }
    FileChecker(const FileChecker&) = delete;
    FileChecker& operator=(const FileChecker&) = delete;

    int problems = 0;
    bool k1_dump_seen = false;  // a K1 dump's head, of a record whole or cut

    void skipped(const SkippedPart& part) {
        if (part.kind == PartKind::cut_record) k1_dump_seen = true;
        at_ = part.offset;
        line(file_ + ": byte " + std::to_string(part.offset) + ": " + part_text(part));
    }

    void record(const RecordWalk& walk, RecordKind kind, const PatchStore& store) {
        const ScannedRecord& r = walk.record;
        const bool multi = is_multi_kind(kind);
        const bool bank = is_bank_kind(kind);
        // Nothing found from here on tells of a place before this record,
        // but in a MIDI file.
        if (!walk.midi_file) write_before(r.offset);
        at_ = r.offset;
        scanner_ = &walk.scanner;
        k1_dump_seen = true;
        place_ = file_ + ": record " + std::to_string(r.number) + " (" +
                 std::string(record_kind_words(kind).contents) + ")";
        head(r.head, kind);
        if (r.closing == Closing::other)
            line(place_ + ": ends with " + hex_byte(r.closing_byte) + ", not 0xF7");
        else if (r.closing == Closing::missing)
            line(place_ + ": has no closing byte 0xF7");
        for (int slot = 0; slot < (bank ? slot_count : 1); ++slot) {
            first_data_ = static_cast<std::size_t>(slot) * (multi ? multi_size : single_size);
            where_ = place_;
            where_ += ", ";
            if (bank) {
                where_ += static_cast<char>('A' + slot / 8);
                where_ += static_cast<char>('1' + slot % 8);
                where_ += ' ';
            }
            where_ += '"';
            if (multi) {
                const MultiRecord& m = store.multis[slot];
                append_shown_patch_name(where_, patch_name_view(m));
                where_ += '"';
                patch(where_, m, true);
            } else {
                const SingleRecord& s = store.singles[slot];
                append_shown_patch_name(where_, patch_name_view(s));
                where_ += '"';
                patch(where_, s, false);
            }
        }
    }

    // Writes the file's lines in the order of their places in it.
    void finish() { write_before(UINT64_MAX); }

private:
    PieceWriter out_;
    std::string file_;   // the file's name as shown
    std::string place_;  // "FILE: record N (KIND)"
    // The lines so far, each with the place in the file it tells of and
    // where its text (line feed included) lies in text_.
    struct Line {
        std::uint64_t at;
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Line> lines_;
    std::string text_;
    std::string where_;     // the patch being told: "FILE: record N (KIND), A3 "NAME""
    std::uint64_t at_ = 0;  // where the part or record being told begins
    // The record being told: where its data bytes lie in the file, and the
    // index among them of the patch's first byte.
    const SysexScanner* scanner_ = nullptr;
    std::size_t first_data_ = 0;

    // Writes the lines held that tell of places before `end`, in the order
    // of their places; those of the same place in the order found.
    void write_before(std::uint64_t end) {
        const auto by_place = [](const Line& a, const Line& b) { return a.at < b.at; };
        // Mostly they were found in order, and all go.
        if (!std::is_sorted(lines_.begin(), lines_.end(), by_place))
            std::stable_sort(lines_.begin(), lines_.end(), by_place);
        std::size_t written = 0;
        for (; written < lines_.size() && lines_[written].at < end; ++written) {
            const Line& l = lines_[written];
            out_.write(std::string_view(text_).substr(l.begin, l.end - l.begin));
        }
        if (written == lines_.size()) {
            lines_.clear();
            text_.clear();
            return;
        }
        // The lines held on, their texts moved up.
        std::string rest;
        std::size_t kept = 0;
        for (std::size_t i = written; i < lines_.size(); ++i) {
            const Line& l = lines_[i];
            const std::size_t begin = rest.size();
            rest.append(text_, l.begin, l.end - l.begin);
            lines_[kept++] = {l.at, begin, rest.size()};
        }
        lines_.resize(kept);
        text_.swap(rest);
    }

    // A line of the problem at at_: its text is appended to what begin_line
    // gives, and end_line ends it.
    std::string& begin_line() {
        line_begin_ = text_.size();
        return text_;
    }
    void end_line() {
        text_ += '\n';
        lines_.push_back({at_, line_begin_, text_.size()});
        ++problems;
    }
    std::size_t line_begin_ = 0;

    void line(const std::string& text) {
        begin_line() += text;
        end_line();
    }

    void head(const RecordHeader& h, RecordKind kind) {
        if (h[head_channel] > largest_channel)
            line(place_ + ": channel byte " + hex_byte(h[head_channel]) + ", above 0x0F");
        if (h[head_memory] > 1)
            line(place_ + ": memory byte " + hex_byte(h[head_memory]) +
                 ", not 0x00 (internal) or 0x01 (card)");
        const int number = h[head_number];
        if (kind == RecordKind::SingleBank && number != singles_block_i &&
            number != singles_block_small_i)
            line(place_ + ": block selector " + hex_byte(number) +
                 ", not 0x00 (singles I) or 0x20 (singles i)");
        else if (kind == RecordKind::OneSingle && number > largest_data_byte)
            line(place_ + ": patch number " + hex_byte(number) + ", above 0x7F");
        else if (kind == RecordKind::OneMulti && number > largest_multi_number)
            line(place_ + ": patch number " + hex_byte(number) +
                 ", above 0x5F (the last multi, D8)");
    }

    template <typename Record>
    void patch(const std::string& where, const Record& r, bool multi) {
        if (!checksum_right(r))
            line(where + ": checksum " + hex_byte(stored_checksum(r)) + ", should be " +
                 hex_byte(computed_checksum(r)));
        bool bytes_right = true;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i] > largest_data_byte) {
                line(where + ": byte " +
                     std::to_string(sysex_data_offset(*scanner_, first_data_ + i)) + " (byte " +
                     std::to_string(i) + " of the patch) is " + hex_byte(r[i]) + ", above 127");
                bytes_right = false;
            }
        // A byte above 127 is its own problem; the fields it holds are not
        // looked at as well.
        if (bytes_right) fields(where, r, multi);
    }

    void fields(const std::string& where, const SingleRecord& r, bool) {
        fields(where, r, single::patch_fields, single::source_fields, single::source_total, "S",
               false);
    }

    void fields(const std::string& where, const MultiRecord& r, bool) {
        fields(where, r, multi::patch_fields, multi::section_fields, multi::section_total,
               "Section ", true);
    }

    // The fields that have a range, in the order of the layout: those of the
    // whole patch, those of each source or section, and last the ranges
    // that hold only in some case.
    template <typename Record>
    void fields(const std::string& where, const Record& r,
                std::span<const RecordField<Record>> patch_table,
                std::span<const RecordField<Record>> unit_table, int units, const char* prefix,
                bool multi) {
        for (const bool when : {false, true}) {
            for (const RecordField<Record>& f : patch_table)
                if (has_range(f, when) && (!when || f.range_applies(r, 0)))
                    value(where, nullptr, f, r, 0, multi);
            for (const RecordField<Record>& f : unit_table)
                for (int s = 0; has_range(f, when) && s < units; ++s)
                    if (!when || f.range_applies(r, s)) value(where, prefix, f, r, s, multi);
        }
    }

    // Whether the field has a range: one that always holds, or with `when`,
    // one that holds only in some case.
    template <typename Record>
    static bool has_range(const RecordField<Record>& f, bool when) {
        return f.range.given() && (f.range_applies != nullptr) == when;
    }

    // A field of the whole patch has no unit prefix; one of a source or a
    // section is named after it, the name made only for a line written.
    template <typename Record>
    void value(const std::string& where, const char* unit_prefix, const RecordField<Record>& f,
               const Record& r, int s, bool multi) {
        const FieldRange& range = f.range;
        const int byte = r[f.byte_of(s)];
        const int stored = range.whole_byte ? byte : stored_bits(f, r, s);
        if (stored >= range.low && stored <= range.high) return;
        // A whole byte beyond the field's bits is told as the byte: the sheets'
        // value of its bits would look like a legal one.
        const bool beyond_bits = range.whole_byte && stored != stored_bits(f, r, s);
        std::string& text = begin_line();
        text += where;
        text += ": ";
        if (unit_prefix != nullptr) {
            text += unit_prefix;
            append_number(text, s + 1);
            text += ' ';
        }
        text += label_of(f, multi);
        text += ' ';
        if (beyond_bits)
            append_number(text, byte);
        else
            text += field_value_text(f.value(r, s));
        text += ", the K1 uses ";
        text += range.low_text;
        text += " to ";
        text += range.high_text;
        end_line();
    }

    // The field's label in the lines, found once for each field of the
    // layout tables.
    template <typename Record>
    static const std::string& label_of(const RecordField<Record>& f, bool multi) {
        static std::deque<std::pair<const RecordField<Record>*, std::string>> labels;
        for (const auto& [field, label] : labels)
            if (field == &f) return label;
        labels.emplace_back(&f, diff_label(multi, f.name));
        return labels.back().second;
    }
};

}  // namespace

int write_check(const BatchOptions& options, Stream* out, const FileReporter& reporter) {
    int status = 0;
    bool problems = false;
    for (const std::string& file : options.files) {
        FileChecker checker(out, shown_file_name(file));
        FileReporter checking;
        checking.message = reporter.message;
        checking.skipped = [&](const std::string&, const SkippedPart& part) {
            checker.skipped(part);
        };
        checking.record = [&](const std::string&, const RecordWalk& walk, RecordKind kind,
                              const PatchStore& store) { checker.record(walk, kind, store); };
        PatchStore store{};
        const LoadResult read = walk_dump_file(file, store, &checking, {});
        checker.finish();
        // A file that holds K1 dumps, even only cut ones, was checked and has
        // what was found in it to tell; one that could not be read, or holds
        // nothing of a K1 dump, is no file to check.
        if (read == LoadResult::failed && !checker.k1_dump_seen) status = 1;
        if (checker.problems > 0) problems = true;
    }
    if (status == 0 && problems) status = exit_problems;
    return status;
}
