// The command line of vellumtone-sheets: which patches, in what form, where.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/midi_options.h"
#include "dumpfile/patch_store.h"

enum class SheetFormat : std::uint8_t {
    text,  // the printed sheets
    json,  // one JSON object per patch, one per line
    csv,   // one row per patch
};

// Which patches a CSV table holds: the kind of the first patch, or the one named.
enum class CsvKind : std::uint8_t { first, singles, multis };

// What the command does: write sheets, or one of the commands of batch/tools.h.
enum class BatchTool : std::uint8_t { sheets, check, fix_checksums, diff, find, duplicates };

struct BatchOptions {
    SelectionFlags slots{};  // the patches of a bank to write; all by default
    bool list = false;       // names only, in the bank grid
    SheetFormat format = SheetFormat::text;
    CsvKind csv_kind = CsvKind::first;
    BatchTool tool = BatchTool::sheets;
    std::string tool_option;  // the option that chose `tool`, for messages
    std::string find_text;    // --find
    bool select_given = false;
    bool printer = false;  // exactly the bytes of a print file
    int per_page = 1;      // sheets per printed page, with printer
    bool lp = false;       // the printer output sent to a print queue as one job
    std::string queue;     // with lp: the queue; empty for the default destination
    bool has_output = false;
    std::string output;  // -o: written instead of standard output
    std::vector<std::string> files;
    MidiChoices midi;  // talking to the instrument
};

enum class ParseResult : std::uint8_t {
    run,
    help,
    version,
    error,  // `error` says what is wrong
};

// "A1", "b3": the slot, or -1 for anything else.
int parse_slot_name(std::string_view text);
// "all", "A1", "B3-B8", "A1,C2-C4": sets the flags of the slots named, in the
// grid's order; false with `error` set for a bad list.
bool parse_slot_list(std::string_view text, SelectionFlags& flags, std::string& error);

// The rules of the commands' options, once all are read: false with `error`
// set for options that cannot go together.
bool check_tool_options(BatchOptions& options, std::string& error);

// An option that takes a value: "--name VALUE" or "--name=VALUE" (and for a
// short option also "-oVALUE"). Returns false when `arg` is not this option;
// sets `missing` when it is but no value follows.
bool take_value(std::string_view arg, std::string_view name, int argc, char** argv, int& index,
                std::string& value, bool& missing);

// The MIDI options (batch/midi_options.cpp): true when `arg` is one, with
// `failed` and `error` set when its value is wrong.
bool take_midi_option(std::string_view arg, int argc, char** argv, int& index,
                      BatchOptions& options, std::string& error, bool& failed);
// Whether the command talks to the instrument, and the rules of its options
// once all are read.
bool is_midi_command(const BatchOptions& options);
bool check_midi_options(BatchOptions& options, std::string& error);

ParseResult parse_options(int argc, char** argv, BatchOptions& options, std::string& error);

extern const char* const usage_line;
extern const char* const help_text;
// "vellumtone-sheets VERSION" and a line end, for --version.
extern const char* const version_text;
