// What the two formats made for reading aloud and for browsers (--format
// linear and --format html) share: the sheet's groups of rows as data, the
// words for values and names, and the patches of a call collected in order,
// with what was skipped, so that a page can begin with its contents.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/patches.h"
#include "dumpfile/layout.h"
#include "dumpfile/patch_store.h"

// One row of a sheet: the layout field it shows (by its name in the layout
// tables; "wave" is the wave number, read from two fields), the sheet's label
// and the sources or sections whose column holds a value (the AM rows show
// under two sources only).
struct SheetRow {
    std::string_view field;
    std::string_view label;
    int first_unit = 0;
    int last_unit = 7;
};

// A group of rows as the sheet sets them apart with empty lines. `title` is
// the word that the sheet writes in front of the group ("Env", "Win 2"), or
// the name of the group of the common lines; `said` when a value's name
// begins with it ("Env Attack", but "Vibrato Depth", whose label holds its
// own). A group `per_unit` has a column per source or section, else one
// value per row.
struct SheetGroup {
    std::string_view title;
    bool said;
    bool per_unit;
    std::span<const SheetRow> rows;
};

std::span<const SheetGroup> sheet_groups(bool multi);

// The name a value goes by in a sentence: the label, after the group's
// title where the group is said ("Env Attack", "Win 2 Zone Lo").
std::string spoken_label(const SheetGroup& group, const SheetRow& row);
// The same appended to `out`.
void append_spoken_label(std::string& out, const SheetGroup& group, const SheetRow& row);
// The row and group that show a field, or null for a field that the sheet
// shows only in its head (the name, the number of sources, the mutes).
const SheetRow* sheet_row_of(bool multi, std::string_view field, const SheetGroup** group);

// A row's value for source or section `unit` (ignored for a common row).
FieldValue row_value(const SingleRecord& r, const SheetRow& row, int unit);
FieldValue row_value(const MultiRecord& r, const SheetRow& row, int unit);

// Whether the row has a value in the column of `unit`: the source is in use
// or the section is on, and the row shows under it.
bool row_shows(const SingleRecord& r, const SheetRow& row, int unit);
bool row_shows(const MultiRecord& r, const SheetRow& row, int unit);

// Text that is safe anywhere: printable ASCII as it stands, the control
// bytes as their names in angle brackets (<ESC>, <BEL>, <NUL>; DEL as
// <0x7F>), bytes 128 to 255 as their code page 437 glyphs in UTF-8. For
// patch names.
void append_safe_name(std::string& out, std::string_view bytes);
// The same for a file name: valid UTF-8 as it stands (file names are UTF-8
// on Linux), a control character as its name, a byte outside valid UTF-8 as
// <0xNN>.
void append_safe_file_name(std::string& out, std::string_view bytes);
// A display value in words: a number, "on" or "off" for a switch, a text as
// a safe name with runs of blanks made one, "off" for nothing (the poly of a
// section that is off).
std::string value_words(const FieldValue& value);
// The same appended to `out`.
void append_value_words(std::string& out, const FieldValue& value);
// A text made fit for HTML: & < > " and ' as character references.
void append_html_escaped(std::string& out, std::string_view text);

// One patch of the call: where it is and its bytes, and for a multi the
// names of the singles its sections play (empty where not known).
struct ReadablePatch {
    LoadedPatch patch;  // its file an index into ReadableSheets::files
    SectionSingles singles;
    bool singles_known = false;
};

// A record read: its file, number and kind and how many of its patches the
// call writes.
struct ReadableRecord {
    std::string file;
    int number = 0;
    RecordKind kind = RecordKind::NoRecord;
    int patches = 0;
};

// A part of a file that was not read: where it begins and what it was.
struct ReadableSkip {
    std::string file;
    std::uint64_t offset = 0;
    std::string text;
};

// Everything a page holds, collected where it cannot be read twice (from
// standard input or a pipe): the files, the records and the patches in the
// order they were read, and the parts skipped.
struct ReadableSheets {
    std::vector<std::string> files;  // as named in messages, each once
    std::vector<ReadableRecord> records;
    std::vector<ReadablePatch> patches;
    std::vector<ReadableSkip> skips;

    void add_file(const std::string& file);
    void add_record(const ReadableRecord& record);
    void add_patch(ReadablePatch patch);
    void add_skip(const ReadableSkip& skip);
};

// "A3 Warm Pad", "Multi Demo": the slot for a patch of a bank, the name as a
// safe name, without trailing blanks.
std::string patch_slot_and_name(const LoadedPatch& p);
// "A3 Warm Pad, single, 2 sources", "Multi Demo, multi, 2 sections on": the
// slot for a patch of a bank, the name as a safe name.
std::string patch_heading(const LoadedPatch& p);
// "Checksum: right" or "Checksum: wrong, stored 0x12, computed 0x34".
std::string checksum_words(const LoadedPatch& p);
// "Sources in use: S1, S2 and S4; muted: S3", "Sections on: 1 and 2".
std::string units_in_use_words(const LoadedPatch& p);
// "demo.syx, record 1: one single, 1 patch".
std::string record_summary(const ReadableRecord& record);
// "demo.syx, byte 40: skipped 12 bytes: ...".
std::string skip_words(const ReadableSkip& skip);

// What --diff finds, for the readable formats: the two sides' names, and
// each entry as the comparison comes to it: a record of another kind or a
// pair of patches that differ.
struct ReadableDiff {
    struct Difference {
        std::string label;  // "Env Attack, source 2", "Name"
        std::string from;   // in words
        std::string to;
    };
    struct Entry {
        // A pair of patches (`differences` not empty) or, when `kind_text`
        // is not empty, a record that is of another kind in B.
        LoadedPatch a;
        bool show_slot = false;
        bool show_record = false;
        std::vector<Difference> differences;
        int record = 0;
        std::string kind_text;  // "a bank of 32 singles in A, a bank of 32 multis in B"
    };
    std::string a_name;  // as given on the command line
    std::string b_name;

    // "Env Attack, source 2": a compared field of source or section `unit`
    // (-1 for the whole patch) by the sheet's words.
    static std::string label_of(bool multi, std::string_view field, int unit);
    // "A3 Peace", "record 2, A3 Peace": where the entry's patch is.
    std::string place_of(const Entry& entry) const;
};
