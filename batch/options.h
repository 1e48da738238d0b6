// The command line of vellumtone-sheets: which patches, in what form, where.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/midi_options.h"
#include "dumpfile/patch_store.h"

enum class SheetFormat : std::uint8_t {
    text,    // the printed sheets
    json,    // one JSON object per patch, one per line
    csv,     // one row per patch
    html,    // one page for all the patches, for browsers and screen readers
    linear,  // one labelled fact per line, for reading aloud
};

// The formats made for reading aloud and for browsers.
constexpr bool readable_format(SheetFormat format) {
    return format == SheetFormat::html || format == SheetFormat::linear;
}

// Which patches a CSV table holds: the kind of the first patch, or the one named.
enum class CsvKind : std::uint8_t { first, singles, multis };

// What the command does: write sheets, or one of the commands of batch/tools.h.
enum class BatchTool : std::uint8_t {
    sheets,
    check,
    fix_checksums,
    diff,
    find,
    duplicates,
    retarget,  // the heads of a copy rewritten
    build,     // a bank built from patches of many files
    rename,    // a copy of one file with names changed
};

// A name to give a patch: --rename SLOT=NAME, or N:SLOT=NAME for a slot of
// record N of a file of several records.
struct Rename {
    int record = 0;  // 0: the first bank, or the one patch
    int slot = 0;
    std::string name;
};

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

    // What the heads of written banks hold; -1 where not given. The channel
    // as the head stores it (0 to 15), the memory 0 internal or 1 card, the
    // group 0 for I, 1 for i.
    int channel = -1;
    int memory = -1;
    int group = -1;
    std::string base;             // --base: the bank that fills the slots left
    std::vector<Rename> renames;  // --rename, in order
    std::string names_file;       // --names
    std::string multis;           // --multis: the multi bank to follow the singles
    std::string multis_output;    // --multis-output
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

// The options of the commands that write banks (--group, --base, --rename,
// --names, --multis, --multis-output; --channel and --memory are taken with
// the MIDI options and shared): true when `arg` is one of them, with
// `error` set for a bad value.
bool take_bank_option(std::string_view arg, int argc, char** argv, int& index,
                      BatchOptions& options, bool& missing, std::string& error);
// Their rules once all options are read, the channel and memory of the heads
// taken from the MIDI options' --channel and --memory for --build and
// --retarget; false with `error` set.
bool check_bank_options(BatchOptions& options, std::string& error);

// The rules of the commands' options, once all are read: false with `error`
// set for options that cannot go together.
bool check_tool_options(BatchOptions& options, std::string& error);
// The first of --list, --printer and --lp that is given, which a command
// that writes no sheets cannot take; null when none is.
const char* sheet_output_option(const BatchOptions& options);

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
