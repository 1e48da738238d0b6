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

#include <charconv>
#include <map>
#include <variant>

#include "batch/build.h"
#include "batch/html.h"
#include "batch/json.h"
#include "batch/linear.h"
#include "batch/readable.h"
#include "batch/text.h"
#include "batch/tools.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"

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

// One compared value: its field, the source or section it belongs to (-1
// for the whole patch) and the value.
struct Param {
    std::string_view field;
    int unit;
    FieldValue value;
};

std::vector<Param> single_params(const SingleRecord& r) {
    std::vector<Param> params;
    params.push_back({"name", -1, single::name(r)});
    for (const single::Field& f : single::patch_fields)
        params.push_back({f.name, -1, f.value(r, 0)});
    for (int s = 0; s < single::source_total; ++s)
        for (const single::Field& f : single::source_fields) {
            if (f.name == "wave_low") params.push_back({"wave", s, single::wave_select(r, s)});
            if (!part_of_wave(f.name)) params.push_back({f.name, s, f.value(r, s)});
        }
    return params;
}

std::vector<Param> multi_params(const MultiRecord& r) {
    std::vector<Param> params;
    params.push_back({"name", -1, multi::name(r)});
    for (const multi::Field& f : multi::patch_fields) params.push_back({f.name, -1, f.value(r, 0)});
    for (int s = 0; s < multi::section_total; ++s)
        for (const multi::Field& f : multi::section_fields)
            params.push_back({f.name, s, f.value(r, s)});
    return params;
}

std::vector<Param> params_of(const LoadedPatch& p) {
    return p.is_multi() ? multi_params(p.multi()) : single_params(p.single());
}

std::string value_text(const FieldValue& v, bool quoted) {
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>)
                return "off";
            else if constexpr (std::is_same_v<T, bool>)
                return x ? "ON" : "OFF";
            else if constexpr (std::is_same_v<T, int>)
                return std::to_string(x);
            else if (quoted)
                return '"' + shown_patch_name(x) + '"';
            else {
                std::string glyphs;
                append_glyphs(glyphs, x);
                return glyphs;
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
                out += std::to_string(x);
            else
                append_json_name(out, x);
        },
        v);
}

// Writes the lines of a comparison, as text or as JSON.
class DiffWriter {
public:
    DiffWriter(std::string& out, bool json, bool many_records)
        : out_(out), json_(json), many_records_(many_records) {}

    int lines = 0;
    // For html and linear: the differences are collected here instead.
    ReadableDiff* readable = nullptr;

    // Every parameter of the two patches that differs; `a` names the place.
    void patches(const LoadedPatch& a, const LoadedPatch& b, bool show_slot) {
        const std::vector<Param> from = params_of(a);
        const std::vector<Param> to = params_of(b);
        const std::string name = patch_name_of(a);
        if (readable != nullptr) {
            ReadableDiff::Entry entry;
            entry.a = a;
            entry.show_slot = show_slot;
            entry.show_record = many_records_;
            readable->entries.push_back(entry);
        }
        for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
            if (from[i].value != to[i].value) parameter(a, show_slot, name, from[i], to[i].value);
        if (readable != nullptr && readable->entries.back().differences.empty())
            readable->entries.pop_back();
    }

    // A record that is of another kind in B, or in one file only.
    void record(int number, RecordKind from, RecordKind to) {
        ++lines;
        if (readable != nullptr) {
            ReadableDiff::Entry entry;
            entry.record = number;
            entry.kind_text = kind_words(from) + " in A, " + kind_words(to) + " in B";
            readable->entries.push_back(entry);
            return;
        }
        if (json_) {
            out_ += "{\"record\":" + std::to_string(number) + ",\"field\":\"kind\",\"from\":";
            kind_json(from);
            out_ += ",\"to\":";
            kind_json(to);
            out_ += "}\n";
            return;
        }
        out_ += "record " + std::to_string(number) + ": " + kind_text(from) + " -> " +
                kind_text(to) + "\n";
    }

private:
    std::string& out_;
    bool json_;
    bool many_records_;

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

    void parameter(const LoadedPatch& a, bool show_slot, const std::string& name, const Param& from,
                   const FieldValue& to) {
        ++lines;
        const bool multi = a.is_multi();
        if (readable != nullptr) {
            readable->entries.back().differences.push_back(
                {ReadableDiff::label_of(multi, from.field, from.unit), value_words(from.value),
                 value_words(to)});
            return;
        }
        if (json_) {
            out_ += "{\"record\":" + std::to_string(a.record);
            if (show_slot)
                out_ += ",\"slot\":" + std::to_string(a.slot) + ",\"grid\":\"" + slot_name(a.slot) +
                        '"';
            out_ += ",\"name\":";
            append_json_name(out_, name);
            if (from.unit >= 0)
                out_ += std::string(multi ? ",\"section\":" : ",\"source\":") +
                        std::to_string(from.unit + 1);
            out_ += ",\"field\":\"" + std::string(from.field) + "\",\"label\":\"" +
                    std::string(diff_label(multi, from.field)) + "\",\"from\":";
            append_json_value(out_, from.value);
            out_ += ",\"to\":";
            append_json_value(out_, to);
            out_ += "}\n";
            return;
        }
        if (many_records_) out_ += "record " + std::to_string(a.record) + " ";
        if (show_slot) out_ += slot_name(a.slot) + " ";
        out_ += '"' + shown_patch_name(name) + "\" ";
        if (from.unit >= 0)
            out_ += (multi ? "Section " : "S") + std::to_string(from.unit + 1) + " ";
        out_ += diff_label(multi, from.field);
        const bool quoted = from.field == "name";
        out_ += ": " + value_text(from.value, quoted) + " -> " + value_text(to, quoted) + "\n";
    }
};

// The patch that a side of the comparison names: a slot of the file's first
// bank, or the file's one patch. Null with the reason told.
const LoadedPatch* chosen_patch(const DiffSide& side, const PatchSet& set,
                                const FileReporter& reporter) {
    auto tell = [&](const std::string& text) {
        reporter.message("vellumtone-sheets: --diff: " + text);
    };
    const std::string file = shown_file_name(side.file);
    if (side.slot >= 0 && side.record > 0) {
        for (const LoadedPatch& p : set.patches)
            if (p.record == side.record && (!p.is_bank() || p.slot == side.slot)) {
                if (p.is_bank()) return &p;
                tell(file + " record " + std::to_string(side.record) +
                     " holds one patch, so it has no slot " + slot_name(side.slot));
                return nullptr;
            }
        tell(file + " has no record " + std::to_string(side.record));
        return nullptr;
    }
    if (side.slot >= 0) {
        int bank_record = 0;
        for (const LoadedPatch& p : set.patches) {
            if (!p.is_bank()) continue;
            if (bank_record == 0) bank_record = p.record;
            if (p.record == bank_record && p.slot == side.slot) return &p;
        }
        // Without a bank: the one-patch dump whose number names the slot.
        for (const LoadedPatch& p : set.patches)
            if (record_group(p.kind, p.head) != PatchGroup::unknown && p.slot == side.slot)
                return &p;
        tell(file + " holds no bank, nor a patch at " + slot_name(side.slot));
        return nullptr;
    }
    if (set.patches.size() == 1) return &set.patches.front();
    tell(file + " holds " + std::to_string(set.patches.size()) +
         " patches: name one as FILE:SLOT, or give two banks");
    return nullptr;
}

bool one_patch_file(const PatchSet& set) {
    return set.patches.size() == 1;
}

}  // namespace

std::string field_value_text(const FieldValue& value) {
    return value_text(value, false);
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
    return {arg, -1};
}

int write_diff(const BatchOptions& options, std::string& out, const FileReporter& reporter) {
    const DiffSide sides[2] = {diff_side(options.files[0]), diff_side(options.files[1])};
    for (const DiffSide& side : sides)
        if (side.slot == bad_slot) {
            reporter.message("vellumtone-sheets: --diff: " + side.file + ":" + side.slot_text +
                             ": no slot '" + side.slot_text + "': slots are A1 to D8");
            return exit_trouble;
        }
    PatchSet sets[2];
    for (int i = 0; i < 2; ++i)
        if (load_patches(sides[i].file, sets[i], &reporter) == LoadResult::failed)
            return exit_trouble;
    return write_set_diff(options, sides, sets, out, reporter);
}

int write_set_diff(const BatchOptions& options, const DiffSide sides[2], const PatchSet sets[2],
                   std::string& out, const FileReporter& reporter) {
    const bool json = options.format == SheetFormat::Json;
    // The sides as the command line names them: a file, or FILE:SLOT.
    auto side_name = [&](const DiffSide& side) {
        const std::string file = shown_file_name(side.file);
        return side.slot >= 0 ? file + ':' + slot_name(side.slot) : file;
    };
    ReadableDiff readable{side_name(sides[0]), side_name(sides[1]), {}};
    ReadableDiff* collected = readable_format(options.format) ? &readable : nullptr;
    // The page or text of the differences, once all are known.
    auto finish = [&](int lines) {
        if (options.format == SheetFormat::Html) append_html_diff(out, readable);
        if (options.format == SheetFormat::Linear) append_linear_diff(out, readable);
        return lines > 0 ? exit_differ : 0;
    };

    if (sides[0].slot >= 0 || sides[1].slot >= 0 ||
        (one_patch_file(sets[0]) && one_patch_file(sets[1]))) {
        const LoadedPatch* a = chosen_patch(sides[0], sets[0], reporter);
        const LoadedPatch* b = a == nullptr ? nullptr : chosen_patch(sides[1], sets[1], reporter);
        if (a == nullptr || b == nullptr) return exit_trouble;
        if (a->is_multi() != b->is_multi()) {
            reporter.message("vellumtone-sheets: --diff: a single and a multi cannot be compared");
            return exit_trouble;
        }
        DiffWriter writer(out, json, false);
        writer.readable = collected;
        writer.patches(*a, *b, a->is_bank());
        return finish(writer.lines);
    }

    // Two banks, or files of several records: record by record, slot by slot.
    std::map<int, std::vector<const LoadedPatch*>> records[2];
    int last_record = 0;
    for (int i = 0; i < 2; ++i)
        for (const LoadedPatch& p : sets[i].patches) {
            records[i][p.record].push_back(&p);
            last_record = std::max(last_record, p.record);
        }
    DiffWriter writer(out, json, last_record > 1);
    writer.readable = collected;
    for (int number = 1; number <= last_record; ++number) {
        const auto& a = records[0][number];
        const auto& b = records[1][number];
        const RecordKind kind_a = a.empty() ? RecordKind::NoRecord : a.front()->kind;
        const RecordKind kind_b = b.empty() ? RecordKind::NoRecord : b.front()->kind;
        if (kind_a != kind_b) {
            writer.record(number, kind_a, kind_b);
            continue;
        }
        for (std::size_t slot = 0; slot < a.size(); ++slot)
            if (!a[slot]->is_bank() || options.slots[slot] != 0)
                writer.patches(*a[slot], *b[slot], a[slot]->is_bank());
    }
    return finish(writer.lines);
}
