/*
 * Supplies the tables and wording from which readable sheets of patches are put together. The
 * tables list the rows of the single and the multi sheet by field name; row_value finds the layout
 * field behind a row and reads it, row_shows tells whether a unit has anything to show there, and
 * append_value_words turns the value into text. Rows are looked up by their address in these
 * tables, so pass them on by reference and not as copies. Names from patches and files have their
 * control characters replaced before they go into text, and HTML escaping is a separate step.
 */
#include "batch/readable.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <variant>

#include "batch/tools.h"
#include "console/cp437.h"
#include "console/safe_text.h"
#include "console/utf8.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"

namespace {

// The single sheet's groups: the common lines, then the per-source blocks in
// the order the sheet reads, left half before right half on each line.
constexpr SheetRow single_common_rows[] = {
    {"volume", "Volume"},
    {"vibrato_depth", "Vibrato Depth"},
    {"vibrato_speed", "Vibrato Speed"},
    {"vibrato_shape", "Vibrato Shape"},
    {"vibrato_prs_depth", "Vibrato PrsDepth"},
    {"wheel_assign", "Wheel"},
    {"autobend_depth", "AutoBend Depth"},
    {"autobend_time", "AutoBend Time"},
    {"autobend_vel_depth", "AutoBend Vel-Depth"},
    {"autobend_ks_time", "AutoBend KS-Time"},
    {"prs_freq", "PrsFreq"},
    {"pitch_bend", "Pitch Bend"},
    {"ks_curve", "KS Curve"},
    {"poly_mode", "Poly Mode"},
};
// The two numbers are the first and last source that the row applies to, counted from 0 with both
// ends included; row_shows tests them.
constexpr SheetRow single_freq_rows[] = {
    {"coarse", "Coarse (Fix)", 0, 3}, {"fine", "Fine", 0, 3},
    {"key_track", "Key Track", 0, 3}, {"vib_autobend", "Vib/AutoBend", 0, 3},
    {"prs_freq_on", "PrsFreq", 0, 3}, {"ks_freq", "KS-Freq", 0, 3},
};
// Each AM row covers one pair of sources, 0 and 1 or 2 and 3, so a source shows one of the two and
// never both. The "wave" row is worked out by row_value itself and not through a layout field.
constexpr SheetRow single_wave_rows[] = {
    {"wave", "Wave Select", 0, 3},
    {"am_s1s2", "AM S1.S2", 0, 1},
    {"am_s3s4", "AM S3.S4", 2, 3},
};
constexpr SheetRow single_env_rows[] = {
    {"env_level", "Level", 0, 3},           {"env_delay", "Delay", 0, 3},
    {"env_attack", "Attack", 0, 3},         {"env_decay", "Decay", 0, 3},
    {"env_sustain", "Sustain", 0, 3},       {"env_release", "Release", 0, 3},
    {"vel_curve", "Vel Curve", 0, 3},       {"vel_env_level", "Vel-Env Lev", 0, 3},
    {"prs_env_level", "Prs-Env Lev", 0, 3}, {"ks_env_level", "KS-Env Lev", 0, 3},
    {"vel_env_time", "Vel-Env Time", 0, 3}, {"ks_env_time", "KS-Env Time", 0, 3},
};
// The Wave block's labels name themselves ("Wave Select", "AM S1.S2").
constexpr SheetGroup single_group_table[] = {
    {"Common", false, false, single_common_rows},
    {"Freq", true, true, single_freq_rows},
    {"Wave", false, true, single_wave_rows},
    {"Env", true, true, single_env_rows},
};

// The multi sheet: its volume from the head line, then its four windows.
constexpr SheetRow multi_common_rows[] = {{"volume", "Volume"}};
// The rows of the multi windows give no unit range and so take the defaults of SheetRow.
constexpr SheetRow multi_win1_rows[] = {{"single_assign", "Sngl Assign"}};
constexpr SheetRow multi_win2_rows[] = {
    {"zone_low", "Zone Lo"}, {"zone_high", "Zone Hi"}, {"velocity_switch", "Velocity SW"}};
constexpr SheetRow multi_win3_rows[] = {{"poly", "Poly"}, {"receive_channel", "Rcv Ch"}};
constexpr SheetRow multi_win4_rows[] = {
    {"transpose", "Transpose"}, {"tune", "Tune"}, {"level", "Level"}, {"output", "Output"}};
constexpr SheetGroup multi_group_table[] = {
    {"Common", false, false, multi_common_rows}, {"Win 1", true, true, multi_win1_rows},
    {"Win 2", true, true, multi_win2_rows},      {"Win 3", true, true, multi_win3_rows},
    {"Win 4", true, true, multi_win4_rows},
};

// The layout field of a row, looked up by name among the patch's and the
// units' fields.
template <typename Field>
const Field* layout_field(std::span<const Field> patch, std::span<const Field> units,
                          std::string_view name) {
    // The patch's own fields come first, so a name found in both lists means the patch's field. A
    // name in neither gives null, which row_value turns into an empty FieldValue.
    for (const Field& f : patch)
        if (f.name == name) return &f;
    for (const Field& f : units)
        if (f.name == name) return &f;
    return nullptr;
}

// The place in the list is the character's code, so the order must not change: code 27 is "ESC".
constexpr std::array<std::string_view, 32> control_names = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

void append_hex_byte(std::string& out, unsigned byte) {
    out += '<' + hex_byte(static_cast<int>(byte & 0xFF)) + '>';
}

// A control character (C0, DEL, C1) by its name or number in angle brackets.
void append_control(std::string& out, unsigned code) {
    // Codes 0 to 31 have names; DEL and the C1 codes lie past the end of the list and are written
    // as numbers.
    if (code < control_names.size()) {
        out += '<';
        out += control_names[code];
        out += '>';
    } else {
        append_hex_byte(out, code);
    }
}

// "S1, S2 and S4", "1 and 2": a list of names read as a sentence.
std::string listed(const std::vector<std::string>& names) {
    // Three names take a comma after the first and "and" before the last; two take just the "and".
    // One name stands alone, and an empty list gives empty text.
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace

std::span<const SheetGroup> sheet_groups(bool multi) {
    // Both tables last as long as the program, so the span and the addresses of its rows stay good
    // to keep.
    if (multi) return multi_group_table;
    return single_group_table;
}

std::string spoken_label(const SheetGroup& group, const SheetRow& row) {
    std::string label;
    append_spoken_label(label, group, row);
    return label;
}

void append_spoken_label(std::string& out, const SheetGroup& group, const SheetRow& row) {
    // A row "Coarse (Fix)" in the "Freq" group is spoken as "Freq Coarse (Fix)", while "Wave
    // Select" goes without its group's title.
    if (group.said) {
        out += group.title;
        out += ' ';
    }
    out += row.label;
}

// Gives the first row with that field name. The sheet must be the right one, since "volume" is in
// both. `group` may be null, and what it points to is set only when a row is found.
const SheetRow* sheet_row_of(bool multi, std::string_view field, const SheetGroup** group) {
    for (const SheetGroup& g : sheet_groups(multi))
        for (const SheetRow& row : g.rows)
            if (row.field == field) {
                if (group != nullptr) *group = &g;
                return &row;
            }
    return nullptr;
}

namespace {

// The layout field of each row of the sheet's groups, found by its name
// once, and then by the row's place in memory: the rows are written for
// every patch.
template <typename Field>
const Field* row_field(bool multi, std::span<const Field> patch, std::span<const Field> units,
                       const SheetRow& row) {
    using RowField = std::pair<const SheetRow*, const Field*>;
    // Built on the first call for each Field type and kept from then on, with the arguments of
    // that call. A Field type must therefore always come with the same `multi` and the same two
    // lists, as it does in both forms of row_value.
    static const std::vector<RowField> fields = [&] {
        std::vector<RowField> all;
        for (const SheetGroup& group : sheet_groups(multi))
            for (const SheetRow& r : group.rows)
                all.emplace_back(&r, layout_field(patch, units, r.field));
        // The rows lie in several separate arrays. std::less orders pointers across arrays, which
        // a plain < does not promise; the search below must use the same order.
        std::sort(all.begin(), all.end(), [](const RowField& a, const RowField& b) {
            return std::less<const SheetRow*>()(a.first, b.first);
        });
        return all;
    }();
    const auto at = std::lower_bound(fields.begin(), fields.end(), &row,
                                     [](const RowField& f, const SheetRow* r) {
                                         return std::less<const SheetRow*>()(f.first, r);
                                     });
    // lower_bound gives the first row that is not before the wanted one, which may be a different
    // row, so the address is compared once more.
    if (at != fields.end() && at->first == &row) return at->second;
    return layout_field(patch, units, row.field);  // a row of no group
}

}  // namespace

FieldValue row_value(const SingleRecord& r, const SheetRow& row, int unit) {
    // The number is shown counted from 1, so a wave_number of 0 reads as 1.
    if (row.field == "wave") return single::wave_number(r, unit) + 1;
    const single::Field* f = row_field(false, single::patch_fields, single::source_fields, row);
    return f == nullptr ? FieldValue{} : f->value(r, unit);
}

FieldValue row_value(const MultiRecord& r, const SheetRow& row, int unit) {
    const multi::Field* f = row_field(true, multi::patch_fields, multi::section_fields, row);
    return f == nullptr ? FieldValue{} : f->value(r, unit);
}

bool row_shows(const SingleRecord& r, const SheetRow& row, int unit) {
    // The range is tested first, so a unit outside it is never looked up in the patch. For "AM
    // S3.S4", with units 2 to 3, unit 1 gives false at once.
    return unit >= row.first_unit && unit <= row.last_unit && single::source_in_use(r, unit);
}

bool row_shows(const MultiRecord& r, const SheetRow& row, int unit) {
    return unit >= row.first_unit && unit <= row.last_unit && !multi::section_off(r, unit);
}

void append_safe_name(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        // Made unsigned first: where char is signed, bytes from 0x80 up would be negative and fail
        // the comparisons below.
        const auto byte = static_cast<std::uint8_t>(c);
        // Printable ASCII stays as it is, and the rest below 0x80 goes into angle brackets, so
        // byte 0x1B becomes <ESC>. Bytes from 0x80 up are read as code page 437 characters and
        // written in UTF-8.
        if (byte >= 0x20 && byte < 0x7F)
            out += c;
        else if (byte < 0x80)
            append_control(out, byte);
        else
            utf8_append(out, cp437_to_unicode(byte));
    }
}

void append_safe_file_name(std::string& out, std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t code_point = 0;
        const std::size_t length = utf8_sequence(bytes, code_point);
        // No valid sequence starts here. One byte alone is written as a number and passed over, so
        // a good character right after a bad byte is still read whole.
        if (length == 0) {
            append_hex_byte(out, static_cast<std::uint8_t>(bytes[0]));
            bytes.remove_prefix(1);
            continue;
        }
        // U+0080 to U+009F are control characters too, though they take two bytes in UTF-8; they
        // are written by code point and not byte by byte.
        if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0))
            append_control(out, static_cast<unsigned>(code_point));
        else
            out.append(bytes.data(), length);
        bytes.remove_prefix(length);
    }
}

std::string value_words(const FieldValue& value) {
    std::string words;
    append_value_words(words, value);
    return words;
}

void append_value_words(std::string& out, const FieldValue& value) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // A value that is null reads "off", the same as a bool that is false.
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                out += "off";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += x ? "on" : "off";
            } else if constexpr (std::is_same_v<T, int>) {
                append_number(out, x);
            } else {
                std::string safe;
                append_safe_name(safe, x);
                // Built apart from `out`, so that the test for a blank at the start looks at this
                // value alone and not at what the caller has written before it. Blanks at both
                // ends go and runs of them become one: "  A  B " gives "A B".
                std::string text;
                for (const char c : safe)
                    if (c != ' ' || (!text.empty() && text.back() != ' ')) text += c;
                while (!text.empty() && text.back() == ' ') text.pop_back();
                out += text;
            }
        },
        value);
}

namespace {

// Must agree with the cases in append_html_escaped: a character listed here without a case there
// would be written unchanged.
bool needs_reference(char c) {
    return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
}

}  // namespace

void append_html_escaped(std::string& out, std::string_view text) {
    // The runs between the characters that need a reference go whole.
    for (std::size_t at = 0; at < text.size();) {
        // For "a<b" the first turn writes "a" and "&lt;" and moves on to 2; the second writes "b"
        // and ends.
        std::size_t run_end = at;
        while (run_end < text.size() && !needs_reference(text[run_end])) ++run_end;
        out.append(text.data() + at, run_end - at);
        // The text ended with the run, so there is no character at run_end to read.
        if (run_end == text.size()) break;
        const char c = text[run_end];
        at = run_end + 1;
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                // Written as a number because HTML 4 has no named reference for the apostrophe.
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
}

void ReadableSheets::add_file(const std::string& file) {
    // Compares with the last name only: a file added several times in a row is listed once, but
    // one that comes back after another file is listed again.
    if (files.empty() || files.back() != file) files.push_back(file);
}

void ReadableSheets::add_record(const ReadableRecord& record) {
    records.push_back(record);
}

void ReadableSheets::add_patch(ReadablePatch patch) {
    // The patch comes by value and is moved into the list, so a caller that is done with its own
    // can move it in and save a copy.
    patches.push_back(std::move(patch));
}

void ReadableSheets::add_skip(const ReadableSkip& skip) {
    skips.push_back(skip);
}

std::string patch_slot_and_name(const LoadedPatch& p) {
    std::string text;
    // Only a bank's patches get their slot in front. The trimming below works on the whole text,
    // so a bank patch with a blank name leaves the slot name with no blank after it.
    if (p.is_bank()) text = slot_name(p.slot) + ' ';
    append_safe_name(text, patch_name_of(p));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string patch_heading(const LoadedPatch& p) {
    std::string text = patch_slot_and_name(p);
    if (p.is_multi()) {
        const MultiRecord r = p.multi();
        int on = 0;
        // Counts the sections that are on, not all eight: one gives "1 section on", none gives "0
        // sections on".
        for (int s = 0; s < multi::section_total; ++s)
            if (!multi::section_off(r, s)) ++on;
        text += ", multi, " + std::to_string(on) + (on == 1 ? " section on" : " sections on");
    } else {
        // The sources that the single has, muted ones included; units_in_use_words tells the two
        // apart.
        text += ", single, " + std::to_string(single::source_count(p.single())) + " sources";
    }
    return text;
}

std::string checksum_words(const LoadedPatch& p) {
    // One lambda serves both record types through the checksum functions for each. Its return type
    // is written out because one return gives a literal and the other a std::string, which could
    // not be deduced as one type.
    const auto words = [](const auto& r) -> std::string {
        if (checksum_right(r)) return "Checksum: right";
        return "Checksum: wrong, stored " + hex_byte(stored_checksum(r)) + ", computed " +
               hex_byte(computed_checksum(r));
    };
    return p.is_multi() ? words(p.multi()) : words(p.single());
}

std::string units_in_use_words(const LoadedPatch& p) {
    std::vector<std::string> on;
    std::vector<std::string> muted;
    if (p.is_multi()) {
        const MultiRecord r = p.multi();
        for (int s = 0; s < multi::section_total; ++s)
            if (!multi::section_off(r, s)) on.push_back(std::to_string(s + 1));
        // Sections that are off are not named anywhere, unlike the muted sources of a single.
        return on.empty() ? "Sections on: none" : "Sections on: " + listed(on);
    }
    const SingleRecord r = p.single();
    // Sources past the single's count go into neither list. With four sources and the third muted
    // the text is "Sources in use: S1, S2 and S4; muted: S3".
    for (int s = 0; s < single::source_count(r); ++s)
        (single::source_in_use(r, s) ? on : muted)
            .push_back(std::string("S").append(std::to_string(s + 1)));
    std::string text = on.empty() ? "Sources in use: none" : "Sources in use: " + listed(on);
    if (!muted.empty()) text += "; muted: " + listed(muted);
    return text;
}

std::string record_summary(const ReadableRecord& record) {
    std::string text;
    // The file's name may hold any bytes, so it goes through the escaping for file names and not
    // the one for patch names, which would read UTF-8 as code page 437.
    append_safe_file_name(text, record.file);
    text += ", record " + std::to_string(record.number) + ": ";
    text += record_kind_words(record.kind).phrase;
    text += ", " + std::to_string(record.patches) + (record.patches == 1 ? " patch" : " patches");
    return text;
}

std::string skip_words(const ReadableSkip& skip) {
    std::string text;
    append_safe_file_name(text, skip.file);
    text += ", byte " + std::to_string(skip.offset) + ": " + skip.text;
    return text;
}

std::string ReadableDiff::label_of(bool multi, std::string_view field, int unit) {
    const SheetGroup* group = nullptr;
    const SheetRow* row = sheet_row_of(multi, field, &group);
    // A field that has no row on the sheet is worded by diff_label. `group` is read only when a
    // row was found, which is when sheet_row_of has set it.
    std::string label = row != nullptr ? spoken_label(*group, *row) : diff_label(multi, field);
    // A negative unit means a value of the whole patch and adds nothing. Units count from 0, so
    // field "coarse" of unit 1 in a single gives "Freq Coarse (Fix), source 2".
    if (unit >= 0) label += (multi ? ", section " : ", source ") + std::to_string(unit + 1);
    return label;
}

std::string ReadableDiff::place_of(const Entry& entry) const {
    std::string text;
    // Record, slot and name are all taken from the entry's `a` patch.
    if (entry.show_record) text = "record " + std::to_string(entry.a.record) + ", ";
    if (entry.show_slot) text += slot_name(entry.a.slot) + ' ';
    // Trimmed by itself before it is joined, so a blank name leaves the record and slot in front
    // of it as they are.
    std::string name;
    append_safe_name(name, patch_name_of(entry.a));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return text + name;
}
