/*
 * Builds a page of HTML, either the sheets of patches or the differences between two files, by
 * appending markup to a string that the caller owns. append_html makes a whole sheets page from
 * the same pieces that are offered one by one, so a page can also be built in parts. The pieces
 * keep no state and check no order: what a start function opens stays open until the matching end
 * function is called. Plain text is passed down and escaped where it is put into the markup. A
 * patch's number ties its line in the contents to its section.
 */
#include "batch/html.h"

#include <variant>

#include "dumpfile/multi.h"
#include "dumpfile/single.h"

namespace {

// Black on white and dark red for what is wrong (always with its words too),
// both well above the contrast that WCAG asks for; in print each patch
// begins a page and is not split.
constexpr const char* style_sheet =
    "body{font-family:sans-serif;margin:1em 2em;color:#000;background:#fff}"
    "table{border-collapse:collapse;margin:0 0 1em}"
    "caption{text-align:left;font-weight:bold;padding:.2em 0}"
    "th,td{border:1px solid #555;padding:.15em .5em;text-align:left}"
    "td{text-align:right}"
    ".wrong{color:#a00000;font-weight:bold}"
    "@media print{nav{display:none}"
    ".patch{break-inside:avoid;page-break-inside:avoid}"
    ".patch+.patch{break-before:page;page-break-before:always}}";

// Gives the escaped text as a string of its own, for use inside a concatenation; where the text
// stands alone, append_html_escaped writes straight into the page.
std::string escaped(std::string_view text) {
    std::string out;
    append_html_escaped(out, text);
    return out;
}

// The result is not yet escaped for HTML. Its users here pass it through escaped, page_start or
// table_start, which do that.
std::string safe_file_name(const std::string& file) {
    std::string text;
    append_safe_file_name(text, file);
    return text;
}

// Takes the title as plain text and escapes it in both places; a title escaped beforehand would
// show its entities to the reader. The style sheet is written into the head, so the page needs no
// second file. Body and main are left open for page_end.
void page_start(std::string& out, const std::string& title) {
    out +=
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    out += escaped(title);
    out += "</title>\n<style>";
    out += style_sheet;
    out += "</style>\n</head>\n<body>\n<main>\n<h1>";
    out += escaped(title);
    out += "</h1>\n";
}

void page_end(std::string& out) {
    out += "</main>\n</body>\n</html>\n";
}

// "a.syx", "a.syx and b.syx", "a.syx, b.syx and c.syx".
std::string files_words(const std::vector<std::string>& files) {
    std::string text;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // With three names, i = 1 puts ", " before the second and i = 2 puts " and " before the
        // last; a single name gets neither.
        if (i > 0) text += i + 1 == files.size() ? " and " : ", ";
        text += safe_file_name(files[i]);
    }
    // An empty list still gives words, so that a title ending in these names does not stop at its
    // colon.
    return text.empty() ? std::string("no file") : text;
}

void list_item(std::string& out, const std::string& text) {
    out += "<li>";
    append_html_escaped(out, text);
    out += "</li>\n";
}

// A table's head row: the corner over the row headers, then the columns.
void head_row(std::string& out, const std::vector<std::string>& columns) {
    out += "<thead>\n<tr><th scope=\"col\">Setting</th>";
    for (const std::string& column : columns) {
        out += "<th scope=\"col\">";
        append_html_escaped(out, column);
        out += "</th>";
    }
    out += "</tr>\n</thead>\n";
}

// Leaves the table's body open: rows follow, then table_end. Caption and column heads are plain
// text, escaped here and in head_row.
void table_start(std::string& out, const std::string& caption,
                 const std::vector<std::string>& columns) {
    out += "<table>\n<caption>";
    append_html_escaped(out, caption);
    out += "</caption>\n";
    head_row(out, columns);
    out += "<tbody>\n";
}

void table_end(std::string& out) {
    out += "</tbody>\n</table>\n";
}

// Leaves the row open. The caller adds one cell for each column and then closes the row itself.
void row_start(std::string& out, std::string_view label) {
    out += "<tr><th scope=\"row\">";
    append_html_escaped(out, label);
    out += "</th>";
}

// Empty text still makes a cell, which keeps the cells after it under their own heads.
void cell(std::string& out, std::string_view text) {
    out += "<td>";
    append_html_escaped(out, text);
    out += "</td>";
}

// A cell of a value in words; a number, the most of them, as it stands.
void value_cell(std::string& out, const FieldValue& value) {
    // get_if gives null when the value is not an int. Digits need no escaping, so a number skips
    // both value_words and the escaping.
    if (const int* number = std::get_if<int>(&value)) {
        out += "<td>";
        append_number(out, *number);
        out += "</td>";
        return;
    }
    cell(out, value_words(value));
}

// What a column without a value says: a source not in use, a section that
// is off, or nothing where the sheet never has a value (AM S1.S2 under S3).
std::string_view no_value_words(const SheetRow& row, int unit, bool multi) {
    // The range is inclusive and is tested first: with first_unit 0 and last_unit 1, unit 2 (S3)
    // stays blank whether or not that source is in use.
    if (unit < row.first_unit || unit > row.last_unit) return {};
    return multi ? "off" : "not in use";
}

// `multi` must agree with Record: it picks the number of units, the column heads and the words for
// a missing value, while Record decides which row_value and row_shows are called.
template <typename Record>
void group_table(std::string& out, const Record& r, const SheetGroup& group, bool multi,
                 const std::string& patch, const ReadablePatch& entry) {
    const int units = multi ? multi::section_total : single::source_total;
    // The columns' heads, made once.
    static const auto unit_columns = [](bool sections) {
        std::vector<std::string> columns;
        for (int unit = 0; unit < (sections ? multi::section_total : single::source_total); ++unit)
            columns.push_back(
                std::string(sections ? "Section " : "S").append(std::to_string(unit + 1)));
        return columns;
    };
    // Built on the first call and kept until the program ends, so the reference chosen below stays
    // valid and no list is copied for each table.
    static const std::vector<std::string> source_columns = unit_columns(false);
    static const std::vector<std::string> section_columns = unit_columns(true);
    static const std::vector<std::string> value_column = {"Value"};
    const std::vector<std::string>& columns = !group.per_unit ? value_column
                                              : multi         ? section_columns
                                                              : source_columns;
    out += "<h3>";
    append_html_escaped(out, group.title);
    out += "</h3>\n";
    std::string caption(group.title);
    caption += ", ";
    caption += patch;
    table_start(out, caption, columns);
    for (const SheetRow& row : group.rows) {
        row_start(out, row.label);
        // A group that is not per unit has a single column, read as unit 0. Otherwise each unit
        // gets a cell, with a value or with words, so that the row is as long as the head.
        if (!group.per_unit)
            value_cell(out, row_value(r, row, 0));
        else
            for (int unit = 0; unit < units; ++unit)
                if (row_shows(r, row, unit))
                    value_cell(out, row_value(r, row, unit));
                else
                    cell(out, no_value_words(row, unit, multi));
        out += "</tr>\n";
        // The singles that the sections play, beside their places.
        if constexpr (std::is_same_v<Record, MultiRecord>) {
            // This extra row is compiled for multis alone. When the singles are not known it is
            // left out, rather than saying of each section that its single is missing.
            if (row.field == "single_assign" && entry.singles_known) {
                row_start(out, "Single");
                for (int unit = 0; unit < units; ++unit) {
                    std::string name;
                    append_safe_name(name, entry.singles[unit]);
                    while (!name.empty() && name.back() == ' ') name.pop_back();
                    // Being off comes before the name: a section that is off says so even if its
                    // single was found.
                    if (multi::section_off(r, unit))
                        cell(out, "off");
                    else
                        cell(out, name.empty() ? std::string("not in the files") : name);
                }
                out += "</tr>\n";
            }
        }
    }
    table_end(out);
}

}  // namespace

// `number` counts from 0 and the ids from 1, so number 0 becomes "patch-1". It must be the number
// given to append_html_contents_item for the same patch, or the link there leads elsewhere, and it
// must not repeat within a page.
void append_html_patch(std::string& out, const std::string& file, const ReadablePatch& entry,
                       std::size_t number) {
    const LoadedPatch& p = entry.patch;
    const std::string id = "patch-" + std::to_string(number + 1);
    const std::string heading = patch_heading(p);
    out += "<section class=\"patch\" aria-labelledby=\"" + id + "\">\n";
    out += "<h2 id=\"" + id + "\">" + escaped(heading) + "</h2>\n";
    out += "<p>From " + escaped(safe_file_name(file)) + ", record " + std::to_string(p.record) +
           ".</p>\n";
    const std::string checksum = checksum_words(p);
    // Chooses only the paragraph's class; the words come from checksum_words, so the result can be
    // read without the colour.
    const bool wrong = !(p.is_multi() ? checksum_right(p.multi()) : checksum_right(p.single()));
    out += wrong ? "<p class=\"wrong\">" : "<p>";
    out += escaped(checksum) + ".</p>\n";
    out += "<p>" + escaped(units_in_use_words(p)) + ".</p>\n";
    // The heading without the kind names the patch in each table's caption.
    const std::string patch = patch_slot_and_name(p);
    if (p.is_multi()) {
        // Taken once for all the groups; the `true` passed below goes with this record type, as
        // `false` does with SingleRecord.
        const MultiRecord r = p.multi();
        for (const SheetGroup& group : sheet_groups(true))
            group_table(out, r, group, true, patch, entry);
    } else {
        const SingleRecord r = p.single();
        for (const SheetGroup& group : sheet_groups(false))
            group_table(out, r, group, false, patch, entry);
    }
    out += "</section>\n";
}

void append_html_start(std::string& out, const std::vector<std::string>& files) {
    page_start(out, "Vellumtone sheets: " + files_words(files));
}

void append_html_list_start(std::string& out) {
    out += "<ul>\n";
}

// Also closes the list that append_html_skips_start or append_html_diff_kinds_start opens.
void append_html_list_end(std::string& out) {
    out += "</ul>\n";
}

void append_html_record(std::string& out, const ReadableRecord& record) {
    list_item(out, record_summary(record));
}

void append_html_no_record(std::string& out) {
    list_item(out, "No record was read.");
}

void append_html_skips_start(std::string& out) {
    out += "<h2>Parts not read</h2>\n<ul>\n";
}

void append_html_skip(std::string& out, const ReadableSkip& skip) {
    list_item(out, skip_words(skip));
}

// The style sheet hides nav in print, where links are of no use.
void append_html_contents_start(std::string& out) {
    out += "<nav aria-labelledby=\"contents\">\n<h2 id=\"contents\">Contents</h2>\n<ol>\n";
}

void append_html_contents_item(std::string& out, const LoadedPatch& p, std::size_t number) {
    out += "<li><a href=\"#patch-" + std::to_string(number + 1) + "\">" +
           escaped(patch_heading(p)) + "</a></li>\n";
}

void append_html_contents_end(std::string& out) {
    out += "</ol>\n</nav>\n";
}

void append_html_end(std::string& out) {
    page_end(out);
}

// The contents come before the sections they link to, so the patches are gone through twice, with
// the same index both times. Skips and contents are left out entirely when there are none, while
// an empty list of records gets a line saying so.
void append_html(std::string& out, const ReadableSheets& sheets) {
    append_html_start(out, sheets.files);
    append_html_list_start(out);
    for (const ReadableRecord& record : sheets.records) append_html_record(out, record);
    if (sheets.records.empty()) append_html_no_record(out);
    append_html_list_end(out);
    if (!sheets.skips.empty()) {
        append_html_skips_start(out);
        for (const ReadableSkip& skip : sheets.skips) append_html_skip(out, skip);
        append_html_list_end(out);
    }
    if (!sheets.patches.empty()) {
        append_html_contents_start(out);
        for (std::size_t i = 0; i < sheets.patches.size(); ++i)
            append_html_contents_item(out, sheets.patches[i].patch, i);
        append_html_contents_end(out);
    }
    for (std::size_t i = 0; i < sheets.patches.size(); ++i) {
        const ReadablePatch& entry = sheets.patches[i];
        // The patch's file is an index into sheets.files and is not checked here, so the patches
        // and the list of files must belong together.
        append_html_patch(out, sheets.files[static_cast<std::size_t>(entry.patch.file)], entry, i);
    }
    page_end(out);
}

// The count is the caller's and is not checked against the diff; it stands above the entries, so
// it must be known before they are written. The page is left open for append_html_end.
void append_html_diff_start(std::string& out, const ReadableDiff& diff, int count) {
    page_start(out, "Vellumtone differences: " + safe_file_name(diff.a_name) + " and " +
                        safe_file_name(diff.b_name));
    out += "<p>" +
           escaped(count == 0   ? std::string("No differences.")
                   : count == 1 ? std::string("1 difference.")
                                : std::to_string(count) + " differences.") +
           "</p>\n";
}

// Each difference makes one row: its label, the value in the first file, then the value in the
// second, in the order of the two column heads.
void append_html_diff_patch(std::string& out, const ReadableDiff& diff,
                            const ReadableDiff::Entry& entry, std::size_t number) {
    const std::string place = diff.place_of(entry);
    const std::string id = "patch-" + std::to_string(number + 1);
    out += "<section class=\"patch\" aria-labelledby=\"" + id + "\">\n";
    out += "<h2 id=\"" + id + "\">" + escaped(place) + "</h2>\n";
    table_start(out, "Differences in " + place,
                {"In " + safe_file_name(diff.a_name), "In " + safe_file_name(diff.b_name)});
    for (const ReadableDiff::Difference& d : entry.differences) {
        row_start(out, d.label);
        cell(out, d.from);
        cell(out, d.to);
        out += "</tr>\n";
    }
    table_end(out);
    out += "</section>\n";
}

void append_html_diff_kinds_start(std::string& out) {
    out += "<h2>Records of another kind</h2>\n<ul>\n";
}

// Uses only the entry's record number and kind_text; its differences are not written here.
void append_html_diff_kind(std::string& out, const ReadableDiff::Entry& entry) {
    list_item(out, "Record " + std::to_string(entry.record) + ": " + entry.kind_text + ".");
}
