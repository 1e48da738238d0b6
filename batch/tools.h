// The commands of vellumtone-sheets that look at the patches of all the
// files given at once: CSV tables, comparing two patches or banks, finding
// names and duplicates, checking dumps and mending their checksums. Each is
// in a file of its own; run_tool picks the one the options ask for.
#pragma once

#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "batch/options.h"
#include "batch/patches.h"
#include "dumpfile/layout.h"

struct Stream;

// Exit statuses beyond 0 (all well), 1 (a file could not be read) and 2 (a
// bad option) that the commands give.
constexpr int exit_differ = 1;     // --diff: the two differ
constexpr int exit_not_found = 1;  // --find, --duplicates: nothing found
constexpr int exit_trouble = 2;    // --diff, --find, --duplicates: a file could not be read
constexpr int exit_problems = 3;   // --check: problems found
constexpr int exit_partly = 3;     // --format csv: some part of a file was skipped

// Whether the options ask for one of these commands rather than sheets.
bool is_tool(const BatchOptions& options);
// The files the command opens, for the rule that the output is never one of
// them: the file parts of --diff's FILE:SLOT.
std::vector<std::string> tool_input_files(const BatchOptions& options);
// The exit status when the output could not be written.
int output_failure_status(const BatchOptions& options);
// Runs the command, writing to `out` and telling what the files' walks find
// through `reporter`; returns the exit status.
int run_tool(const BatchOptions& options, Stream* out, const FileReporter& reporter);
// --fix-checksums: writes its own output, the mended copy.
int fix_checksums(const BatchOptions& options, const FileReporter& reporter);

// The commands, each reading the files the options give and writing its
// output into `out` as it goes; each returns its exit status.
int write_csv(const BatchOptions& options, Stream* out, const FileReporter& reporter);
int write_diff(const BatchOptions& options, Stream* out, const FileReporter& reporter);
int write_check(const BatchOptions& options, Stream* out, const FileReporter& reporter);
int write_find(const BatchOptions& options, Stream* out, const FileReporter& reporter);
// A patch's sound told in 128 bits, from the bytes that make it (all but
// its name and checksum).
struct Sound {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    friend auto operator<=>(const Sound&, const Sound&) = default;
};
using SoundHash = Sound (*)(bool multi, std::span<const std::uint8_t> bytes);
// --duplicates groups the patches by `hash` (null: the program's own), then
// lists only those whose bytes are the same.
int write_duplicates(const BatchOptions& options, Stream* out, const FileReporter& reporter,
                     SoundHash hash = nullptr);

// A command's output collected in pieces of about 32 KiB before it is
// written, as the sheets are: few writes, whatever the size of each line.
// Half of a pipe's usual 64 KiB, so that a reader down a pipe empties one
// piece while the next is made: pieces as large as the pipe wait for it
// to be emptied whole.
class PieceWriter {
public:
    explicit PieceWriter(Stream* out) : out_(out) {}
    ~PieceWriter() { flush(); }
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;

    void write(std::string_view text) {
        piece_ += text;
        if (piece_.size() >= piece_size) flush();
    }
    // Writes out what is collected.
    void flush();

private:
    static constexpr std::size_t piece_size = 32 * 1024;
    Stream* out_;
    std::string piece_;
};

// How the files of a command were read: every one of them, and whether some
// part of one was skipped.
struct FilesRead {
    bool all_read = true;
    bool skipped = false;
};
// Every file in turn, each patch handed to `each` as it is read, each file's
// name put in `set`; a file that cannot be read is told and the others are
// read all the same.
FilesRead walk_files(const std::vector<std::string>& files, PatchSet& set,
                     const FileReporter& reporter, const EachPatch& each);
// The same, every patch kept in `set`.
FilesRead load_files(const std::vector<std::string>& files, PatchSet& set,
                     const FileReporter& reporter);

// Writes the whole of a file's bytes where -o names it: to standard output
// for "-" (as an input "-" is standard input), else to a file replaced as a
// whole (file_write_replacing). False with the reason in `error`.
bool write_output_file(const std::string& name, std::span<const std::uint8_t> bytes,
                       std::string& error);
// How messages name the file that -o names: "standard output" for "-".
std::string output_file_name(const std::string& name);

// A side of --diff: a file, or a file and a slot ("bank.syx:A3"): of its
// first bank, of its record N ("set.syx:3:A1"), or the place of a one-patch
// dump in it. A name that is a file is a file, colon or not; a file followed
// by a colon and what is no slot is a slot wrongly named (bad_slot, with the
// text after the colon).
constexpr int bad_slot = -2;
struct DiffSide {
    std::string file;
    int slot = -1;
    int record = 0;  // 0: the first bank
    std::string slot_text = {};
};
DiffSide diff_side(const std::string& arg);
// --diff of two sides whose patches are read: what write_diff writes.
int write_set_diff(const BatchOptions& options, const DiffSide sides[2], const PatchSet sets[2],
                   Stream* out, const FileReporter& reporter);
// The label of a field in diff lines: the sheet's ("Env Attack"; a multi's
// without its window, "Zone Lo"); empty for a field that none names.
std::string diff_label(bool multi, std::string_view field);
// A display value as the diff and check lines show it: a number, ON or OFF
// for a switch, a text with its bytes as glyphs, "off" for nothing.
std::string field_value_text(const FieldValue& value);

// The single names of every single in the set, for multis' sections.
SingleNames single_names_of(const PatchSet& set);

// One CSV field, RFC 4180: quoted when it holds a comma, a quote, a line
// break or blanks at either end, quotes doubled within.
void append_csv_field(std::string& out, std::string_view text);
// The heading of a CSV table of singles or multis: its column names.
std::vector<std::string> csv_columns(bool multis);
// Lower case for ASCII letters.
std::string ascii_lower(std::string_view text);
