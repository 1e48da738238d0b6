// --diff A B: what differs between two patches or two banks, one line per
// parameter, named by the sheet's labels:
//
//   A3 "Peace" S2 Env Attack: 30 -> 45
//   A3 "Peace" Name: "Peace" -> "Calm"
//   record 2: 32 singles -> 32 multis
//
// A line is where the patch is (its record's number when the files hold more
// than one record, its slot in a bank, its name in A), the source S1 to S4 or
// the section 1 to 8 for a field of one, the label, and the two values. The
// values are those of the sheets; a switch shows as ON or OFF, the poly of an
// off section as "off". With --format json each line is an object with the
// JSON sheets' field names. Bytes that no field reads (the checksum among
// them) are not compared.
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <variant>

#include "batch/build.h"
#include "batch/html.h"
#include "batch/json.h"
#include "batch/linear.h"
#include "batch/readable.h"
#include "batch/tools.h"
#include "console/safe_text.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "platform/stream.h"

namespace {

struct Label {
    std::string_view field;
    std::string_view label;
};

// The fields that the sheet shows only in its head line (the name, and
// through the summary the number of sources and the mutes) or not at all (a
// section's play mode) have names of their own; every other field goes by
// the label of its sheet row
// (batch/readable.h), with the group a per-source line stands in (Freq, Env)
// in front, as the sheet reads from left to right.
constexpr Label single_head_labels[] = {
    {"name", "Name"},
    {"four_sources", "Four Sources"},
    {"source_mute", "Mute"},
};
constexpr Label multi_head_labels[] = {{"name", "Name"}, {"play_mode", "Play Mode"}};

// The wave number is one value on the sheet, read from two fields.
bool part_of_wave(std::string_view field) {
    return field == "wave_low" || field == "wave_high";
}

// One compared value of a kind of patch: its field, the source or section
// it belongs to (-1 for the whole patch), the table field it is read by
// (none for the name and a single's wave), and the words of its text lines,
// made once for every pair of patches.
struct Param {
    std::string_view field;
    int unit = -1;
    const single::Field* single_field = nullptr;
    const multi::Field* multi_field = nullptr;
    std::string label;       // as diff_label gives it
    std::string line_label;  // as a text line has it: "S2 Env Attack: ", "Volume: "
};

Param param(bool multi, std::string_view field, int unit) {
    Param p;
    p.field = field;
    p.unit = unit;
    p.label = diff_label(multi, field);
    if (unit >= 0) {
        const std::string_view word = multi ? "Section " : "S";
        p.line_label.append(word.data(), word.size());
        append_number(p.line_label, unit + 1);
        p.line_label += ' ';
    }
    p.line_label += p.label;
    p.line_label += ": ";
    return p;
}

// The values compared, in the order of the lines: the name, the fields of
// the whole patch, then source by source (section by section) their fields,
// a single's wave as one value where its two fields are.
const std::vector<Param>& params_of(bool multi) {
    static const std::vector<Param> singles = [] {
        std::vector<Param> params;
        params.push_back(param(false, "name", -1));
        for (const single::Field& f : single::patch_fields) {
            params.push_back(param(false, f.name, -1));
            params.back().single_field = &f;
        }
        for (int s = 0; s < single::source_total; ++s)
            for (const single::Field& f : single::source_fields) {
                if (f.name == "wave_low") params.push_back(param(false, "wave", s));
                if (part_of_wave(f.name)) continue;
                params.push_back(param(false, f.name, s));
                params.back().single_field = &f;
            }
        return params;
    }();
    static const std::vector<Param> multis = [] {
        std::vector<Param> params;
        params.push_back(param(true, "name", -1));
        for (const multi::Field& f : multi::patch_fields) {
            params.push_back(param(true, f.name, -1));
            params.back().multi_field = &f;
        }
        for (int s = 0; s < multi::section_total; ++s)
            for (const multi::Field& f : multi::section_fields) {
                params.push_back(param(true, f.name, s));
                params.back().multi_field = &f;
            }
        return params;
    }();
    return multi ? multis : singles;
}

// The value of a patch that a compared value reads.
FieldValue value_of(const Param& param, const LoadedPatch& p, const MultiRecord& multi) {
    if (param.multi_field != nullptr)
        return param.multi_field->value(multi, std::max(param.unit, 0));
    if (param.single_field != nullptr)
        return param.single_field->value(p.bytes, std::max(param.unit, 0));
    if (param.field == "wave") return single::wave_select(p.bytes, param.unit);
    return std::string(patch_name_view(p.bytes));  // both kinds begin with their name
}

void append_value_text(std::string& out, const FieldValue& v, bool quoted) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += "off";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += x ? "ON" : "OFF";
            } else if constexpr (std::is_same_v<T, int>) {
                append_number(out, x);
            } else if (quoted) {
                out += '"';
                append_shown_patch_name(out, x);
                out += '"';
            } else {
                append_glyphs(out, x);
            }
        },
        v);
}

void append_json_value(std::string& out, const FieldValue& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                out += "null";
            else if constexpr (std::is_same_v<T, bool>)
                out += x ? "true" : "false";
            else if constexpr (std::is_same_v<T, int>)
                append_number(out, x);
            else
                append_json_name(out, x);
        },
        v);
}

// Writes the lines of a comparison, as text or as JSON.
class DiffWriter {
public:
    DiffWriter(Stream* out, bool json, bool many_records)
        : stream_(out), json_(json), many_records_(many_records) {}

    int lines = 0;
    // For html and linear: each pair of patches that differ and each record
    // of another kind is handed here as an entry instead of written.
    std::function<void(const ReadableDiff::Entry& entry)> readable;

    // Every parameter of the two patches that differs; `a` names the place.
    void patches(const LoadedPatch& a, const LoadedPatch& b, bool show_slot) {
        const bool multi = a.is_multi();
        const MultiRecord multi_a = multi ? a.multi() : MultiRecord{};
        const MultiRecord multi_b = multi ? b.multi() : MultiRecord{};
        name_ = patch_name_of(a);
        line_head_.clear();
        if (readable) {
            entry_.a = a;
            entry_.show_slot = show_slot;
            entry_.show_record = many_records_;
            entry_.differences.clear();
        }
        for (const Param& param : params_of(multi)) {
            FieldValue from = value_of(param, a, multi_a);
            FieldValue to = value_of(param, b, multi_b);
            if (from != to) parameter(a, show_slot, param, from, to);
        }
        if (readable && !entry_.differences.empty()) readable(entry_);
        write_out();
    }

    // A record that is of another kind in B, or in one file only.
    void record(int number, RecordKind from, RecordKind to) {
        ++lines;
        if (readable) {
            ReadableDiff::Entry entry;
            entry.record = number;
            entry.kind_text = kind_words(from) + " in A, " + kind_words(to) + " in B";
            readable(entry);
            return;
        }
        if (json_) {
            out_ += "{\"record\":" + std::to_string(number) + ",\"field\":\"kind\",\"from\":";
            kind_json(from);
            out_ += ",\"to\":";
            kind_json(to);
            out_ += "}\n";
        } else {
            out_ += "record " + std::to_string(number) + ": " + kind_text(from) + " -> " +
                    kind_text(to) + "\n";
        }
        write_out();
    }

private:
    PieceWriter stream_;
    std::string out_;            // the lines of one call, written out at its end
    ReadableDiff::Entry entry_;  // the pair of patches being compared, for `readable`
    std::string name_;           // the name of A of the pair
    std::string line_head_;      // what its text lines begin with, once a line needs it
    bool json_;
    bool many_records_;

    void write_out() {
        stream_.write(out_);
        out_.clear();
    }

    static std::string kind_words(RecordKind kind) {
        return kind == RecordKind::NoRecord ? "no record"
                                            : std::string(record_kind_words(kind).phrase);
    }
    static std::string kind_text(RecordKind kind) {
        return kind == RecordKind::NoRecord ? "none"
                                            : std::string(record_kind_words(kind).contents);
    }
    void kind_json(RecordKind kind) {
        if (kind == RecordKind::NoRecord)
            out_ += "null";
        else
            out_ += '"' + std::string(record_kind_name(kind)) + '"';
    }

    void parameter(const LoadedPatch& a, bool show_slot, const Param& param, const FieldValue& from,
                   const FieldValue& to) {
        ++lines;
        const bool multi = a.is_multi();
        if (readable) {
            entry_.differences.push_back({ReadableDiff::label_of(multi, param.field, param.unit),
                                          value_words(from), value_words(to)});
            return;
        }
        if (json_) {
            out_ += "{\"record\":";
            append_number(out_, a.record);
            if (show_slot) {
                out_ += ",\"slot\":";
                append_number(out_, a.slot);
                out_ += ",\"grid\":\"";
                append_slot_name(a.slot);
                out_ += '"';
            }
            out_ += ",\"name\":";
            append_json_name(out_, name_);
            if (param.unit >= 0) {
                out_ += multi ? ",\"section\":" : ",\"source\":";
                append_number(out_, param.unit + 1);
            }
            out_ += ",\"field\":\"";
            out_ += param.field;
            out_ += "\",\"label\":\"";
            out_ += param.label;
            out_ += "\",\"from\":";
            append_json_value(out_, from);
            out_ += ",\"to\":";
            append_json_value(out_, to);
            out_ += "}\n";
            return;
        }
        // "record 2 A3 \"Peace\" ", the same for every line of the pair.
        if (line_head_.empty()) {
            if (many_records_) {
                line_head_ += "record ";
                append_number(line_head_, a.record);
                line_head_ += ' ';
            }
            if (show_slot) {
                line_head_ += static_cast<char>('A' + a.slot / 8);
                line_head_ += static_cast<char>('1' + a.slot % 8);
                line_head_ += ' ';
            }
            line_head_ += '"';
            append_shown_patch_name(line_head_, name_);
            line_head_ += "\" ";
        }
        out_ += line_head_;
        out_ += param.line_label;
        const bool quoted = param.field == "name";
        append_value_text(out_, from, quoted);
        out_ += " -> ";
        append_value_text(out_, to, quoted);
        out_ += '\n';
    }

    void append_slot_name(int slot) {
        out_ += static_cast<char>('A' + slot / 8);
        out_ += static_cast<char>('1' + slot % 8);
    }
};

// What the comparison needs of a side before it compares: how many patches
// it holds, its last record, and the first of its patches that each way of
// naming one (by a record and slot, a slot of the first bank, a slot that a
// one-patch dump's number names, the file's one patch) would take.
struct SideSummary {
    std::size_t patches = 0;
    int last_record = 0;
    LoadedPatch first;
    bool has_in_record = false;  // side.record > 0: its bank's slot, or its one patch
    LoadedPatch in_record;
    int bank_record = 0;  // the record of its first bank; 0 for none
    bool has_bank_slot = false;
    LoadedPatch bank_slot;
    bool has_numbered = false;  // the patch whose number names the slot
    LoadedPatch numbered;

    void add(const DiffSide& side, const LoadedPatch& p) {
        if (patches++ == 0) first = p;
        last_record = std::max(last_record, p.record);
        if (side.slot < 0) return;
        if (!has_in_record && side.record > 0 && p.record == side.record &&
            (!p.is_bank() || p.slot == side.slot)) {
            in_record = p;
            has_in_record = true;
        }
        if (p.is_bank()) {
            if (bank_record == 0) bank_record = p.record;
            if (!has_bank_slot && p.record == bank_record && p.slot == side.slot) {
                bank_slot = p;
                has_bank_slot = true;
            }
        }
        if (!has_numbered && record_group(p.kind, p.head) != PatchGroup::unknown &&
            p.slot == side.slot) {
            numbered = p;
            has_numbered = true;
        }
    }
};

// The patch that a side of the comparison names: a slot of a record, a slot
// of the file's first bank (or the one-patch dump whose number names it), or
// the file's one patch. Null with the reason told.
const LoadedPatch* chosen_patch(const DiffSide& side, const SideSummary& summary,
                                const FileReporter& reporter) {
    auto tell = [&](const std::string& text) {
        reporter.message("vellumtone-sheets: --diff: " + text);
    };
    const std::string file = shown_file_name(side.file);
    if (side.slot >= 0 && side.record > 0) {
        if (!summary.has_in_record) {
            tell(file + " has no record " + std::to_string(side.record));
            return nullptr;
        }
        if (summary.in_record.is_bank()) return &summary.in_record;
        tell(file + " record " + std::to_string(side.record) +
             " holds one patch, so it has no slot " + slot_name(side.slot));
        return nullptr;
    }
    if (side.slot >= 0) {
        if (summary.has_bank_slot) return &summary.bank_slot;
        // Without a bank: the one-patch dump whose number names the slot.
        if (summary.has_numbered) return &summary.numbered;
        tell(file + " holds no bank, nor a patch at " + slot_name(side.slot));
        return nullptr;
    }
    if (summary.patches == 1) return &summary.first;
    tell(file + " holds " + std::to_string(summary.patches) +
         " patches: name one as FILE:SLOT, or give two banks");
    return nullptr;
}

// The records of a side, one at a time in file order: the patches of each.
class RecordSource {
public:
    virtual ~RecordSource() = default;
    // The next record's patches; false after the last.
    virtual bool next(std::vector<LoadedPatch>& record) = 0;
};

// The records of patches held in memory.
class HeldRecords : public RecordSource {
public:
    explicit HeldRecords(const PatchSet& set) : patches_(set.patches) {}
    bool next(std::vector<LoadedPatch>& record) override {
        record.clear();
        while (at_ < patches_.size() &&
               (record.empty() || patches_[at_].record == record.front().record))
            record.push_back(patches_[at_++]);
        return !record.empty();
    }

private:
    const std::vector<LoadedPatch>& patches_;
    std::size_t at_ = 0;
};

// The records of a regular file, read through again quietly: what it holds
// was told when it was read the first time.
class FileRecords : public RecordSource {
public:
    explicit FileRecords(const std::string& file) : stream_(open_dump_file(file, nullptr)) {}
    ~FileRecords() override {
        if (stream_ != nullptr) stream_close(stream_);
    }
    FileRecords(const FileRecords&) = delete;
    FileRecords& operator=(const FileRecords&) = delete;

    bool next(std::vector<LoadedPatch>& record) override {
        record.clear();
        if (stream_ == nullptr) return false;
        const RecordKind kind = next_record(walk_, stream_, store_);
        if (kind == RecordKind::NoRecord) return false;
        const int slots = is_bank_kind(kind) ? slot_count : 1;
        record.resize(static_cast<std::size_t>(slots));
        for (int slot = 0; slot < slots; ++slot)
            take_patch(record[static_cast<std::size_t>(slot)], 0, walk_.records, kind, store_,
                       slot);
        return true;
    }

private:
    Stream* stream_;
    RecordWalk walk_;
    PatchStore store_{};
};

// The records of a side, read from its start each time they are asked for.
using RecordSources = std::function<std::unique_ptr<RecordSource>(int side)>;

// The comparison of two sides once both are read: of the two patches they
// name, or record by record and slot by slot, the records coming from
// `sources` as the lines are written. The html page and the linear text
// begin with how many differences there are: they compare once to count
// them, then again as they write (the page a third time for its list of
// records of another kind, when there are any), holding no more than a
// pair of records.
int compare_sides(const BatchOptions& options, const DiffSide sides[2],
                  const SideSummary summaries[2], const RecordSources& sources, Stream* out,
                  const FileReporter& reporter) {
    const bool json = options.format == SheetFormat::json;
    // The sides as the command line names them: a file, or FILE:SLOT.
    auto side_name = [&](const DiffSide& side) {
        const std::string file = shown_file_name(side.file);
        return side.slot >= 0 ? file + ':' + slot_name(side.slot) : file;
    };
    const ReadableDiff names{side_name(sides[0]), side_name(sides[1])};
    using Entries = std::function<void(const ReadableDiff::Entry& entry)>;

    // One pass of the comparison, its entries to `entries` for the readable
    // formats; the lines it found.
    std::function<int(const Entries& entries)> compare;
    if (sides[0].slot >= 0 || sides[1].slot >= 0 ||
        (summaries[0].patches == 1 && summaries[1].patches == 1)) {
        const LoadedPatch* a = chosen_patch(sides[0], summaries[0], reporter);
        const LoadedPatch* b =
            a == nullptr ? nullptr : chosen_patch(sides[1], summaries[1], reporter);
        if (a == nullptr || b == nullptr) return exit_trouble;
        if (a->is_multi() != b->is_multi()) {
            reporter.message("vellumtone-sheets: --diff: a single and a multi cannot be compared");
            return exit_trouble;
        }
        compare = [&, a, b](const Entries& entries) {
            DiffWriter writer(out, json, false);
            writer.readable = entries;
            writer.patches(*a, *b, a->is_bank());
            return writer.lines;
        };
    } else {
        // Two banks, or files of several records: record by record, slot by
        // slot.
        compare = [&](const Entries& entries) {
            const int last_record = std::max(summaries[0].last_record, summaries[1].last_record);
            const std::unique_ptr<RecordSource> from[2] = {sources(0), sources(1)};
            std::vector<LoadedPatch> records[2];
            bool more[2];
            for (int i = 0; i < 2; ++i) more[i] = from[i]->next(records[i]);
            DiffWriter writer(out, json, last_record > 1);
            writer.readable = entries;
            for (int number = 1; number <= last_record; ++number) {
                bool here[2];
                for (int i = 0; i < 2; ++i)
                    here[i] = more[i] && records[i].front().record == number;
                const RecordKind kind_a = here[0] ? records[0].front().kind : RecordKind::NoRecord;
                const RecordKind kind_b = here[1] ? records[1].front().kind : RecordKind::NoRecord;
                if (kind_a != kind_b) {
                    writer.record(number, kind_a, kind_b);
                } else if (here[0]) {
                    const auto& a = records[0];
                    const auto& b = records[1];
                    for (std::size_t slot = 0; slot < a.size(); ++slot)
                        if (!a[slot].is_bank() || options.slots[slot] != 0)
                            writer.patches(a[slot], b[slot], a[slot].is_bank());
                }
                for (int i = 0; i < 2; ++i)
                    if (here[i]) more[i] = from[i]->next(records[i]);
            }
            return writer.lines;
        };
    }
    if (!readable_format(options.format)) return compare(nullptr) > 0 ? exit_differ : 0;

    bool other_kinds = false;
    const int lines = compare([&](const ReadableDiff::Entry& entry) {
        if (!entry.kind_text.empty()) other_kinds = true;
    });
    PieceWriter page(out);
    std::string text;
    const auto write_text = [&] {
        page.write(text);
        text.clear();
    };
    if (options.format == SheetFormat::linear) {
        append_linear_diff_start(text, names, lines);
        compare([&](const ReadableDiff::Entry& entry) {
            append_linear_diff_entry(text, names, entry);
            write_text();
        });
    } else {
        append_html_diff_start(text, names, lines);
        std::size_t number = 0;
        compare([&](const ReadableDiff::Entry& entry) {
            if (entry.kind_text.empty()) append_html_diff_patch(text, names, entry, number++);
            write_text();
        });
        if (other_kinds) {
            append_html_diff_kinds_start(text);
            compare([&](const ReadableDiff::Entry& entry) {
                if (!entry.kind_text.empty()) append_html_diff_kind(text, entry);
                write_text();
            });
            append_html_list_end(text);
        }
        append_html_end(text);
    }
    write_text();
    return lines > 0 ? exit_differ : 0;
}

}  // namespace

std::string field_value_text(const FieldValue& value) {
    std::string text;
    append_value_text(text, value, false);
    return text;
}

std::string diff_label(bool multi, std::string_view field) {
    const SheetGroup* group = nullptr;
    if (const SheetRow* row = sheet_row_of(multi, field, &group))
        return multi ? std::string(row->label) : spoken_label(*group, *row);
    const std::span<const Label> labels = multi ? std::span<const Label>(multi_head_labels)
                                                : std::span<const Label>(single_head_labels);
    for (const Label& l : labels)
        if (l.field == field) return std::string(l.label);
    return {};
}

DiffSide diff_side(const std::string& arg) {
    const PatchSource source = patch_source(arg, false);
    if (source.first >= 0 && source.first == source.last)
        return {source.file, source.first, source.record};
    // The file is there: what follows its colon is no slot.
    struct stat st {};
    const std::size_t colon = arg.rfind(':');
    if (source.first < 0 && colon != std::string::npos && ::stat(arg.c_str(), &st) != 0 &&
        ::stat(arg.substr(0, colon).c_str(), &st) == 0)
        return {arg.substr(0, colon), bad_slot, 0, arg.substr(colon + 1)};
    // Or FILE:N: and no slot after the record's number (told with the
    // record, as it was named).
    const std::size_t record_colon =
        colon == std::string::npos || colon == 0 ? std::string::npos : arg.rfind(':', colon - 1);
    if (source.first < 0 && record_colon != std::string::npos && colon > record_colon + 1 &&
        arg.find_first_not_of("0123456789", record_colon + 1) == colon &&
        ::stat(arg.c_str(), &st) != 0 && ::stat(arg.substr(0, record_colon).c_str(), &st) == 0)
        return {arg.substr(0, colon), bad_slot, 0, arg.substr(colon + 1)};
    return {arg, -1};
}

// Regular files are read twice: once for what they hold, told as it is
// found, and again as they are compared, so that neither is held in memory.
// Standard input and pipes are held.
int write_diff(const BatchOptions& options, Stream* out, const FileReporter& reporter) {
    const DiffSide sides[2] = {diff_side(options.files[0]), diff_side(options.files[1])};
    for (const DiffSide& side : sides)
        if (side.slot == bad_slot) {
            reporter.message("vellumtone-sheets: --diff: " + side.file + ":" + side.slot_text +
                             ": no slot '" + side.slot_text + "': slots are A1 to D8");
            return exit_trouble;
        }
    if (!is_regular_file(sides[0].file) || !is_regular_file(sides[1].file)) {
        PatchSet sets[2];
        for (int i = 0; i < 2; ++i)
            if (load_patches(sides[i].file, sets[i], &reporter) == LoadResult::failed)
                return exit_trouble;
        return write_set_diff(options, sides, sets, out, reporter);
    }
    SideSummary summaries[2];
    for (int i = 0; i < 2; ++i) {
        PatchSet names;
        if (walk_patches(sides[i].file, names, &reporter, [&](const LoadedPatch& p) {
                summaries[i].add(sides[i], p);
            }) == LoadResult::failed)
            return exit_trouble;
    }
    return compare_sides(
        options, sides, summaries,
        [&](int side) { return std::make_unique<FileRecords>(sides[side].file); }, out, reporter);
}

int write_set_diff(const BatchOptions& options, const DiffSide sides[2], const PatchSet sets[2],
                   Stream* out, const FileReporter& reporter) {
    SideSummary summaries[2];
    for (int i = 0; i < 2; ++i)
        for (const LoadedPatch& p : sets[i].patches) summaries[i].add(sides[i], p);
    return compare_sides(
        options, sides, summaries,
        [&](int side) { return std::make_unique<HeldRecords>(sets[side]); }, out, reporter);
}
