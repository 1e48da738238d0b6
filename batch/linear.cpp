/*
 * Appends patches, record lines, skipped parts and differences to the caller's string as lines of
 * plain text. A patch starts with its heading, checksum and units in use, then goes through the
 * table of sheet groups for its kind, one line per value; a multi can end with the names of the
 * singles it plays. Nothing here writes to a stream, so the caller decides when the text goes out.
 */
#include "batch/linear.h"

#include <array>

#include "dumpfile/multi.h"
#include "dumpfile/single.h"

namespace {

// The lines of every group of rows, row by row and within a row source by
// source (or section by section), as the sheet reads.
template <typename Record>
void append_facts(std::string& out, const Record& r, bool multi) {
    for (const SheetGroup& group : sheet_groups(multi))
        for (const SheetRow& row : group.rows) {
            // A row of the whole patch has one value, read as unit 0; its unit range and row_shows
            // are not consulted.
            if (!group.per_unit) {
                append_spoken_label(out, group, row);
                out += ": ";
                append_value_words(out, row_value(r, row, 0));
                out += '\n';
                continue;
            }
            // Both ends are included and count from 0, while the text counts from 1: unit 1 is
            // written as source 2.
            for (int unit = row.first_unit; unit <= row.last_unit; ++unit) {
                if (!row_shows(r, row, unit)) continue;
                append_spoken_label(out, group, row);
                out += multi ? ", section " : ", source ";
                append_number(out, unit + 1);
                out += ": ";
                append_value_words(out, row_value(r, row, unit));
                out += '\n';
            }
        }
}

// "Sections: 1 IA-1 Peace, 2 iB-6": the multi's sections that are on, with
// the names of the singles they play where these are known.
std::string sections_words(const MultiRecord& r, const SectionSingles& singles) {
    std::string line;
    for (int s = 0; s < multi::section_total; ++s) {
        if (multi::section_off(r, s)) continue;
        // An empty line marks the first section that is on, so the prefix comes once even when
        // section 1 is off, and the result stays empty when all are off.
        line += line.empty() ? "Sections: " : ", ";
        // Gives one digit, which holds for section numbers up to 9.
        line += static_cast<char>('1' + s);
        line += ' ';
        const std::array<char, 4> assign = multi::single_assign_chars(r, s);
        line.append(assign.data(), assign.size());
        std::string name;
        append_safe_name(name, singles[s]);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // A name left empty by the trim adds nothing, not even the blank, and the section shows
        // just its assignment.
        if (!name.empty()) line += ' ' + name;
    }
    return line;
}

}  // namespace

void append_linear_patch(std::string& out, const ReadablePatch& entry) {
    const LoadedPatch& p = entry.patch;
    out += '\n';
    out += patch_heading(p) + '\n';
    out += checksum_words(p) + '\n';
    out += units_in_use_words(p) + '\n';
    if (p.is_multi()) {
        const MultiRecord r = p.multi();
        append_facts(out, r, true);
        if (entry.singles_known) {
            const std::string sections = sections_words(r, entry.singles);
            if (!sections.empty()) out += sections + '\n';
        }
    } else {
        append_facts(out, p.single(), false);
    }
}

void append_linear_record(std::string& out, const ReadableRecord& record) {
    out += record_summary(record) + '\n';
}

void append_linear_skip(std::string& out, const ReadableSkip& skip) {
    out += skip_words(skip) + '\n';
}

void append_linear_diff_start(std::string& out, const ReadableDiff& diff, int count) {
    std::string a;
    std::string b;
    append_safe_file_name(a, diff.a_name);
    append_safe_file_name(b, diff.b_name);
    out += "Comparing " + a + " with " + b + ": ";
    out += count == 0   ? std::string("no differences")
           : count == 1 ? std::string("1 difference")
                        : std::to_string(count) + " differences";
    out += '\n';
}

void append_linear_diff_entry(std::string& out, const ReadableDiff& diff,
                              const ReadableDiff::Entry& entry) {
    // An entry with a kind text is about a whole record and gives this one line; its differences
    // are not written.
    if (!entry.kind_text.empty()) {
        out += "Record " + std::to_string(entry.record) + ": " + entry.kind_text + '\n';
        return;
    }
    const std::string place = diff.place_of(entry);
    for (const ReadableDiff::Difference& d : entry.differences)
        out += place + ": " + d.label + ": from " + d.from + " to " + d.to + '\n';
}
