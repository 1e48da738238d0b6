/*
 * Turns the argument list into a filled BatchOptions or an error text, and holds the usage, help
 * and version texts. parse_options walks the arguments once and offers each option to the MIDI
 * reader, then take_flag, then take_valued; the shared index moves past an argument that was used
 * up as a value. Two different commands are refused during the walk by set_tool, while conflicts
 * between output forms wait until the walk is over, so the order of typing does not matter to
 * them. Patches of a bank are slots 0 to 31, counted down the columns of the grid, with one flag
 * each in SelectionFlags.
 */
#include "batch/options.h"

#include <sys/stat.h>

#include <cstring>
#include <utility>

#include "version.h"

// A const object at namespace scope is private to its source file by default. The extern
// declarations in batch/options.h are what let other files link to these three texts, so that
// header has to be included above them.
const char* const usage_line =
    "Usage: vellumtone-sheets [options] FILE...\n"
    "Try 'vellumtone-sheets --help' for more information.\n";

// One string joined from adjacent literals, so each line needs its own \n. It is kept by hand:
// nothing ties it to the readers below, and a new option, default or accepted value has to be
// entered here as well as in the code that parses it.
const char* const help_text =
    "Usage: vellumtone-sheets [options] FILE...\n"
    "Write the parameter sheets of the Kawai K1 single and multi patches held in\n"
    "system-exclusive dump files (MIDIEX format). Each FILE is read in order, each\n"
    "record in it in file order; '-' reads standard input.\n"
    "\n"
    "A FILE may be raw system-exclusive bytes (.syx, as librarians and MIDI\n"
    "monitors save them) or a Standard MIDI File (.mid, format 0 or 1, or one\n"
    "wrapped in RIFF, .rmi), and may hold other instruments' messages too. The\n"
    "K1 dumps in it are read; what is not read (other messages, stray bytes, a\n"
    "record cut short, the damaged rest of a MIDI file) is told on standard\n"
    "error, one line per part, with the file's name and the byte offset where\n"
    "the part begins. So are records that do not end with F7 and patches whose\n"
    "checksum is wrong; --list and json show the checksums too.\n"
    "\n"
    "A multi's sections name the singles they play (Sections: 1 IA-1 Peace, ...\n"
    "after its text sheet, single_name in json, lines after a --list grid) when\n"
    "the files also hold the banks of singles of the same memory.\n"
    "\n"
    "Options:\n"
    "  --select SLOTS    the patches of a bank to write, by their place in the bank\n"
    "                    grid: columns A to D, rows 1 to 8. A slot (A1), a range in\n"
    "                    slot order (B3-B8; A7-B2 is A7, A8, B1, B2), a list of\n"
    "                    these (A1,C2-C4), or all (the default). Lower case is\n"
    "                    accepted (b3 is B3). A one-patch record is always written.\n"
    "  --list            list the names instead of writing sheets: a bank as its\n"
    "                    grid, a one-patch record as one line\n"
    "  --format FORMAT   text (the default): the sheets as printed, one empty line\n"
    "                    between sheets; json: one JSON object per patch and line,\n"
    "                    with every field's display value and stored byte; csv:\n"
    "                    one row per patch and one column per field, headed by the\n"
    "                    json names (RFC 4180), the singles or the multis: the kind\n"
    "                    of the first patch, or csv-singles, csv-multis; linear:\n"
    "                    plain text to read aloud, one labelled fact per line\n"
    "                    (Env Attack, source 2: 20); html: one page, a table per\n"
    "                    group of the sheet with its headers, for browsers and\n"
    "                    screen readers\n"
    "                      vellumtone-sheets --format csv -o bank.csv bank.syx\n"
    "                      vellumtone-sheets --format html -o bank.html bank.syx\n"
    "  --printer         write exactly what vellumtone writes to a print file: three\n"
    "                    empty lines before each sheet, a form feed after each page,\n"
    "                    CR LF line ends\n"
    "  --per-page N      with --printer or --lp: 1 (the default) or 2 sheets per\n"
    "                    page\n"
    "  --lp[=QUEUE]      send what --printer writes to a print queue as one job:\n"
    "                    to QUEUE, or to the default destination as lp(1) picks it\n"
    "                    (--lp alone names no queue: the next argument is a file)\n"
    "  -o, --output FILE write to FILE instead of standard output (- is standard\n"
    "                    output); never to one of the input files\n"
    "  --check           tell everything that is not as a K1 sends it, one line per\n"
    "                    problem: the parts that are not K1 dumps, the head's\n"
    "                    channel, memory and patch number, the closing byte, each\n"
    "                    patch's checksum, data bytes above 127, values outside\n"
    "                    the instrument's ranges. Status 0 clean, 3 problems, 1 a\n"
    "                    file could not be read\n"
    "                      vellumtone-sheets --check *.syx\n"
    "  --fix-checksums   with -o OUT: a copy of the one FILE with the checksums\n"
    "                    that are wrong set right and no other byte changed\n"
    "                      vellumtone-sheets --fix-checksums -o fixed.syx bank.syx\n"
    "  --diff A B        what differs between two patches or two banks, one line\n"
    "                    per parameter with the sheet's labels; A and B are files,\n"
    "                    or FILE:SLOT for a patch of a bank (FILE:N:SLOT of its\n"
    "                    record N), or for the one-patch dump whose number puts\n"
    "                    it there; with --format json, one object per line;\n"
    "                    linear and html as those sheets. Status 0 equal, 1\n"
    "                    different, 2 trouble, as diff(1)\n"
    "                      vellumtone-sheets --diff old.syx:A3 new.syx:A3\n"
    "  --find TEXT       the patches whose names hold TEXT, or match it as a glob\n"
    "                    (* ? [...]), in any case: file, record, slot and name, one\n"
    "                    per line. Status 0 found, 1 none, 2 trouble\n"
    "                      vellumtone-sheets --find 'bass*' *.syx\n"
    "  --duplicates      the patches that are the same sound under any name\n"
    "                    (every byte but the name and the checksum), in groups,\n"
    "                    across all the files. Status as --find\n"
    "                      vellumtone-sheets --duplicates *.syx\n"
    "\n"
    "Writing dump files (each written beside its target and renamed, never over\n"
    "an input; what changes is told on standard output):\n"
    "  --build           with -o NEW: a bank of 32 from the FILEs, here SOURCEs, in\n"
    "                    order: FILE (all its patches), FILE:SLOT or FILE:SLOT-SLOT\n"
    "                    (of its first bank), FILE:N:SLOT or FILE:N:SLOT-SLOT (of\n"
    "                    record N); =SLOT after any of them puts the first there,\n"
    "                    the others fill the free slots from A1. Singles or\n"
    "                    multis, never both; checksums set. The head's channel,\n"
    "                    memory and group (--channel, --memory, --group) are by\n"
    "                    default the first source bank's\n"
    "                      vellumtone-sheets --build -o n.syx a.syx:A1-D7 b.syx:C3\n"
    "  --base FILE       with --build: the bank whose slots fill those that the\n"
    "                    sources leave\n"
    "  --retarget        with -o OUT: a copy of the one FILE in which the heads of\n"
    "                    the records alone are rewritten as the options say:\n"
    "                    channel, memory, group (--channel, --memory, --group)\n"
    "                      vellumtone-sheets --retarget --memory card -o o.syx a.syx\n"
    "  --group GROUP     for singles: I (IA-1 to ID-8) or i (iA-1 to iD-8)\n"
    "  --rename SLOT=NAME  with --build, or with -o and one FILE (a copy): the\n"
    "                    patch's new name, N:SLOT=NAME in record N; up to 10\n"
    "                    printable ASCII characters, padded with blanks; repeatable\n"
    "  --names FILE      new names, as --rename: lines A3,Warm Pad, or a table as\n"
    "                    csv writes it, by its grid and name columns (and file and\n"
    "                    record where it holds several banks); unchanged rows\n"
    "                    change nothing\n"
    "  --multis FILE     with --build and --multis-output NEW: the multi bank of the\n"
    "                    new bank's memory; NEW is a copy in which each section\n"
    "                    plays its single at its new place\n"
    "  --multis-output NEW  see --multis\n"
    "\n"
    "Talking to the instrument over MIDI (a raw MIDI device such as\n"
    "/dev/snd/midiC1D0, /dev/midiN, or a serial device):\n"
    "  --ports           list the raw MIDI devices, each with its card's name\n"
    "  --receive -o FILE ask the K1 for its patches and write them to FILE, each\n"
    "                    reply checked (head, length, F7, every checksum) and asked\n"
    "                    for again up to three more times; FILE is written only at\n"
    "                    the end, so a failure or Ctrl-C leaves it as it was\n"
    "                      vellumtone-sheets --receive -o k1.syx --memory both\n"
    "  --send FILE       send FILE's records (or with --select the chosen patches\n"
    "                    of its banks, as one-patch dumps) to the K1, paced; first\n"
    "                    what they overwrite is received and kept beside FILE as\n"
    "                    FILE.before-send-YYYY-MM-DD-HHMMSS.syx (or in the current\n"
    "                    folder); stops at the first reply that is not complete\n"
    "  --diff FILE --port P  FILE against what the K1 holds in the places of its\n"
    "                    records, as --diff compares two files (--format json,\n"
    "                    linear and html as well)\n"
    "  --port P          the MIDI port: a device path or a card's name (UM-ONE);\n"
    "                    else the devices file's MIDI line, else the first found\n"
    "  --channel N|auto  the K1's MIDI channel, 1 to 16; auto (the default) asks\n"
    "                    on each channel in turn until the K1 answers. For the\n"
    "                    heads that --build and --retarget write, 1 to 16\n"
    "  --memory M        internal (the default) or card; with --receive also both.\n"
    "                    For --send the default is each record's own memory. For\n"
    "                    the heads that --build and --retarget write, internal\n"
    "                    or card\n"
    "  --only WHAT       with --receive: singles, multis, or patches by the K1's\n"
    "                    names: IA-1 to ID-8, iA-1 to iD-8, MA-1 to MD-8 for multis\n"
    "                    (IA-1,iB-3; ranges IA1-IA8), each asked for alone\n"
    "  --pace B:MS[:MS]  send in pieces of B bytes MS milliseconds apart, and the\n"
    "                    last MS between messages (16:70:50, what real K1s need);\n"
    "                    off sends each message at once\n"
    "  --no-backup       with --send: do not receive what the send overwrites\n"
    "\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "Exit status: 0 when every file was read and written, 1 when a file could not\n"
    "be opened, holds no K1 dump, or the output could not be written (the other\n"
    "files are still read) or, with --lp, the print job was not accepted, 2 for a\n"
    "bad option, 3 when some part of a file was skipped (the sheets of the rest\n"
    "are written). --check, --diff, --find and --duplicates have their own, as\n"
    "above. --receive and --send: 0 done, 1 no answer, a reply that kept failing,\n"
    "a dump the K1 did not store or a file that could not be read or written;\n"
    "128 + the signal when interrupted. The writers of dump files: 0 when\n"
    "written, 1 when not.\n"
    "\n"
    "Example: vellumtone-sheets --select A1-A4 --printer -o sheets.txt bank.syx\n";

// VELLUMTONE_VERSION has to be a string literal macro, since the text is made by joining adjacent
// literals; a number or a pointer there would not compile.
const char* const version_text = "vellumtone-sheets " VELLUMTONE_VERSION "\n";

namespace {

// Rows in one column of the bank grid, and so the distance between the same row of neighbouring
// columns: A1 is slot 0, B1 is slot 8.
constexpr int grid_rows = 8;

// A text shorter than the prefix is simply unequal: substr cuts the length to what is there, and
// position 0 is valid even for an empty view.
bool has_prefix(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Strips blanks only, not tabs or line ends. The result is a view into the caller's characters, so
// it must not outlive them; a text of blanks alone becomes empty.
std::string_view trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// The length is tested first so that the loop cannot read past the view. Setting bit 0x20 turns an
// ASCII capital into its small letter, so "ALL" and "All" match too.
bool is_all(std::string_view text) {
    if (text.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i)
        if ((text[i] | 0x20) != "all"[i]) return false;
    return true;
}

// The options that choose one of the commands of batch/tools.h.
BatchTool tool_flag(std::string_view arg) {
    // Here sheets stands for "not one of these flags", which take_flag relies on to go on looking.
    // --find is absent because it needs a value; take_valued chooses that command.
    if (arg == "--check") return BatchTool::check;
    if (arg == "--fix-checksums") return BatchTool::fix_checksums;
    if (arg == "--diff") return BatchTool::diff;
    if (arg == "--duplicates") return BatchTool::duplicates;
    if (arg == "--retarget") return BatchTool::retarget;
    if (arg == "--build") return BatchTool::build;
    return BatchTool::sheets;
}

// Allows one command per run. Giving the same one twice is accepted, but a second, different one
// is refused, with the first named from tool_option as it was typed. On refusal the earlier choice
// stays in place.
bool set_tool(BatchOptions& options, BatchTool tool, std::string_view arg, std::string& error) {
    if (options.tool != BatchTool::sheets && options.tool != tool) {
        error = options.tool_option + " and " + std::string(arg) + " cannot be used together";
        return false;
    }
    options.tool = tool;
    options.tool_option = arg;
    return true;
}

// Sets the format and the kind of table together, and only on an exact match. Any other value
// returns false with the options untouched, so the caller can report it.
bool csv_format(std::string_view value, BatchOptions& options) {
    constexpr std::pair<std::string_view, CsvKind> kinds[] = {{"csv", CsvKind::first},
                                                              {"csv-singles", CsvKind::singles},
                                                              {"csv-multis", CsvKind::multis}};
    for (const auto& [name, kind] : kinds)
        if (value == name) {
            options.format = SheetFormat::csv;
            options.csv_kind = kind;
            return true;
        }
    return false;
}

}  // namespace

// Returns true as soon as the argument is this option, even when its value is absent; `missing`
// tells the two apart. That stops the caller's chain of tests at the right option and leaves one
// place to report the lack. In that case `value` keeps what it held before.
bool take_value(std::string_view arg, std::string_view name, int argc, char** argv, int& index,
                std::string& value, bool& missing) {
    if (arg == name) {
        if (index + 1 >= argc) {
            missing = true;
            return true;
        }
        // The increment moves the caller's loop past the value, which would otherwise be read
        // again as a file or an option. Whatever follows is taken, even if it starts with a dash.
        value = argv[++index];
        return true;
    }
    bool is_long = has_prefix(name, "--");
    // The test for '=' right after the name keeps an option from claiming a longer one: with the
    // name "--multis", the argument "--multis-output=x" has '-' at position 8 and does not match.
    // With "--output=x" the value starts at position 9. Nothing after '=' gives an empty value,
    // which is not `missing`.
    if (is_long && has_prefix(arg, name) && arg.size() > name.size() && arg[name.size()] == '=') {
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    // Only short options take a value glued on: "-obank.csv" gives "bank.csv". A '=' has no
    // special meaning here and would become part of the value.
    if (!is_long && has_prefix(arg, name) && arg.size() > name.size()) {
        value = std::string(arg.substr(name.size()));
        return true;
    }
    return false;
}

// Counts down each column before moving to the next, so B3 is 1 * 8 + 2 = 10 and D8 is 31. Exactly
// two characters are required, with no blanks around them; callers trim first.
int parse_slot_name(std::string_view text) {
    if (text.size() != 2) return -1;
    int column = (text[0] | 0x20) - 'a';
    int row = text[1] - '1';
    if (column < 0 || column > 3 || row < 0 || row >= grid_rows) return -1;
    return column * grid_rows + row;
}

// Splits at commas and handles each item as "all", a single slot or a range. Blanks around items
// and around the dash are dropped, so "A1, C2 - C4" is accepted. Items add up, and naming a slot
// twice does no harm.
bool parse_slot_list(std::string_view text, SelectionFlags& flags, std::string& error) {
    // Collected apart from the caller's flags, so a mistake in a later item does not leave a
    // half-applied selection behind.
    SelectionFlags chosen{};
    std::string_view rest = text;
    for (;;) {
        // Without a comma this is npos, and substr then takes all that is left as the last item.
        // The same holds for the dash below, where a lone slot becomes a range that starts and
        // ends at itself.
        std::size_t comma = rest.find(',');
        std::string_view item = trim(rest.substr(0, comma));
        if (is_all(item)) {
            chosen.fill(1);
        } else {
            std::size_t dash = item.find('-');
            std::string_view first_name = trim(item.substr(0, dash));
            std::string_view last_name =
                dash == std::string_view::npos ? first_name : trim(item.substr(dash + 1));
            int first = parse_slot_name(first_name);
            int last = parse_slot_name(last_name);
            // Has to come before the test for bad slots, since an empty item also fails to parse
            // and would be reported as a slot without a name. It catches an empty list, "A1,,B2"
            // and the trailing comma in "A1,".
            if (item.empty()) {
                error = "empty slot in '" + std::string(text) + "'";
                return false;
            }
            // The first bad end is the one reported. Only the first dash splits an item, so
            // "A1-B2-C3" fails here with "B2-C3" as the bad name.
            if (first < 0 || last < 0) {
                std::string bad(first < 0 ? first_name : last_name);
                error = "no slot '" + bad + "': slots are A1 to D8";
                return false;
            }
            // Compares slot numbers, not rows: A7-B2 is 6 to 9 and runs forwards, although its row
            // number falls. For B2-A7 the message offers the two ends swapped.
            if (last < first) {
                error = "the range '" + std::string(item) + "' runs backwards: write " +
                        slot_name(last) + "-" + slot_name(first);
                return false;
            }
            // Both ends are included, so equal ends mark one slot.
            for (int slot = first; slot <= last; ++slot) chosen[slot] = 1;
        }
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    // Replaces the caller's flags as a whole. This is how a selection overrides the default of all
    // slots, and why a repeated --select keeps only the last list.
    flags = chosen;
    return true;
}

namespace {

// What became of an argument that an option's reader looked at.
enum class Taken : std::uint8_t { yes, not_this, error };

// The options without a value: --list, --printer, the commands' own flags,
// --lp and --lp=QUEUE.
Taken take_flag(std::string_view arg, BatchOptions& options, std::string& error) {
    // Flags are compared whole, so a value attached to one, as in "--list=x", does not match and
    // falls through to the later readers.
    if (arg == "--list") {
        options.list = true;
        return Taken::yes;
    }
    if (arg == "--printer") {
        options.printer = true;
        return Taken::yes;
    }
    // A refusal by set_tool has to become an error here; returning not_this instead would let the
    // later readers see the flag and replace its message with "unknown option".
    if (const BatchTool tool = tool_flag(arg); tool != BatchTool::sheets)
        return set_tool(options, tool, arg, error) ? Taken::yes : Taken::error;
    if (arg == "--lp" || has_prefix(arg, "--lp=")) {
        options.lp = true;
        // "--lp" is 4 characters long, so its queue is the empty rest from position 4; "--lp=Q"
        // skips the '=' and starts at 5. The queue is assigned each time, so of several --lp
        // options the last one decides.
        options.queue = std::string(arg.substr(arg.size() > 4 ? 5 : 4));
        // An empty queue means the default destination, so "--lp=" would pass for plain --lp if
        // the length did not tell them apart.
        if (arg.size() > 4 && options.queue.empty()) {
            error = "--lp=: the queue name is empty; --lp alone is the default destination";
            return Taken::error;
        }
        return Taken::yes;
    }
    return Taken::not_this;
}

// The options with a value, given as the next argument or after "=":
// --select, --format, --per-page, -o and --output, --find.
Taken take_valued(std::string_view arg, int argc, char** argv, int& index, BatchOptions& options,
                  bool& per_page_given, std::string& error) {
    // Both stay at these values unless take_value or take_bank_option changes them. With a missing
    // value the text is therefore empty, and the branches below hold back their own complaints so
    // that the shared test at the end can speak.
    std::string value;
    bool missing = false;
    if (take_value(arg, "--select", argc, argv, index, value, missing)) {
        options.select_given = true;
        if (!missing && !parse_slot_list(value, options.slots, error)) {
            error = "--select: " + error;
            return Taken::error;
        }
    } else if (take_value(arg, "--format", argc, argv, index, value, missing)) {
        // The accepted spellings are tried in turn and must match exactly, in lower case.
        // csv_format stores its result itself, which is why its branch has no body. An empty value
        // from "--format=" matches none of them and is reported as wrong; a missing one passes
        // through.
        if (value == "text") {
            options.format = SheetFormat::text;
        } else if (value == "json") {
            options.format = SheetFormat::json;
        } else if (value == "html" || value == "linear") {
            options.format = value == "html" ? SheetFormat::html : SheetFormat::linear;
        } else if (csv_format(value, options)) {
        } else if (!missing) {
            error = "--format: '" + value +
                    "' is not text, json, csv, csv-singles, csv-multis, html or linear";
            return Taken::error;
        }
    } else if (take_value(arg, "--per-page", argc, argv, index, value, missing)) {
        if (value == "1" || value == "2") {
            // The value is known to be one digit, so subtracting '0' gives 1 or 2. The separate
            // flag is needed because an explicit 1 looks just like the default, and
            // options_fit_together must know whether the option was used.
            options.per_page = value[0] - '0';
            per_page_given = true;
        } else if (!missing) {
            error = "--per-page: '" + value + "' is neither 1 nor 2";
            return Taken::error;
        }
    } else if (take_value(arg, "-o", argc, argv, index, value, missing) ||
               take_value(arg, "--output", argc, argv, index, value, missing)) {
        // Catches "--output=" and an empty argument after -o, where a value is present but names
        // nothing.
        if (!missing && value.empty()) {
            // The argument may have a value attached, so it cannot be quoted as the option's name.
            // Its first two characters settle which form was typed: the long one begins with "--".
            error = std::string(arg.substr(0, 2) == "-o" ? "-o" : "--output") +
                    ": the file name is empty";
            return Taken::error;
        }
        options.has_output = true;
        options.output = value;
    } else if (take_value(arg, "--find", argc, argv, index, value, missing)) {
        // The command is chosen only once a value is there; otherwise the missing value is what
        // gets reported. An empty text is not refused at this point.
        if (!missing && !set_tool(options, BatchTool::find, "--find", error)) return Taken::error;
        options.find_text = value;
    } else if (take_bank_option(arg, argc, argv, index, options, missing, error)) {
        // A true result only says that the option was recognised, so a bad value shows in `error`
        // alone. This depends on `error` being empty when parsing starts: text left in it by a
        // caller would make a good option fail.
        if (!error.empty()) return Taken::error;
    } else {
        return Taken::not_this;
    }
    // One message for all the options above. A value can be missing only when the argument is the
    // bare option, so quoting the argument gives its name.
    if (missing) {
        error = "option '" + std::string(arg) + "' needs a value";
        return Taken::error;
    }
    return Taken::yes;
}

// --lp alone takes no queue: the argument after it is a file. One that is
// no file there may be a queue's name meant as --lp=QUEUE, which is said
// before anything is read or sent.
bool lp_takes_the_next_file(std::string_view next, std::string& error) {
    // Only whether the path exists is asked, so a folder passes as well. Opening and reading are
    // left for later.
    struct stat st;
    const std::string name(next);
    // An argument with a leading dash is standard input or another option and cannot be a
    // misplaced queue name, so it passes without a look at the disk.
    if (name == "-" || has_prefix(next, "-") || ::stat(name.c_str(), &st) == 0) return true;
    error =
        "--lp: '" + name + "' is no file here; a queue is named as --lp=QUEUE (--lp=" + name + ")";
    return false;
}

// The rules between the options, once all are read.
bool options_fit_together(BatchOptions& options, bool per_page_given, std::string& error) {
    // Commands that talk to the instrument are exempt, since they can run without a FILE argument.
    // The tests after this one go in order and the first that fails gives the message, so a
    // command line with several conflicts shows one at a time.
    if (options.files.empty() && !is_midi_command(options)) {
        error = "no input file";
        return false;
    }
    if (options.list && (options.printer || options.format == SheetFormat::json)) {
        error = "--list writes names only; it cannot be used with --printer or --format json";
        return false;
    }
    // Names the format from the enum, because the typed value is no longer at hand. With just two
    // readable formats, whatever is not html is linear; a third in readable_format would need its
    // own name here.
    if (readable_format(options.format) && (options.list || options.printer || options.lp)) {
        error = "--format " + std::string(options.format == SheetFormat::html ? "html" : "linear") +
                " writes its own form of the sheets; it cannot be used with --list, --printer or "
                "--lp";
        return false;
    }
    // --list and json also exclude each other above, so what remains for this test is either of
    // them together with --lp.
    if (options.lp && (options.list || options.format == SheetFormat::json)) {
        error = "--lp prints text sheets; it cannot be used with --list or --format json";
        return false;
    }
    // Only --lp is refused with an output file; --printer with -o is the way to write a print
    // file.
    if (options.lp && options.has_output) {
        error = "--lp sends the sheets to a print queue; it cannot be used with -o";
        return false;
    }
    if (options.printer && options.format == SheetFormat::json) {
        error = "--printer writes text sheets; it cannot be used with --format json";
        return false;
    }
    // Both options are tested because --lp has not yet switched `printer` on at this point; that
    // happens at the end of parse_options.
    if (per_page_given && !options.printer && !options.lp) {
        error = "--per-page pages printed output: use it with --printer or --lp";
        return false;
    }
    // Comes last, so a conflict in the general options is reported before one that concerns a
    // single command.
    return check_tool_options(options, error);
}

}  // namespace

// Fills the options from the defaults of BatchOptions and stops at the first error. Pass a fresh
// object: files are appended and flags are only switched on, so earlier contents would mix with
// the new ones. After anything but `run`, the options may be half filled and unchecked.
ParseResult parse_options(int argc, char** argv, BatchOptions& options, std::string& error) {
    // All slots are chosen by default, while SelectionFlags starts out as zeros. This must precede
    // the loop, or it would undo a --select.
    options.slots.fill(1);
    bool only_files = false;
    bool per_page_given = false;
    // Starts after the program's name. The readers raise `index` themselves when they use up a
    // following argument, so one round may cover two arguments.
    for (int index = 1; index < argc; ++index) {
        std::string_view arg = argv[index];
        // A lone "-" starts with a dash but is a file, so it is tested by itself. Once
        // `only_files` is set, everything counts as a file, which is how one whose name begins
        // with a dash can be given.
        if (only_files || arg == "-" || !has_prefix(arg, "-")) {
            options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            only_files = true;
            continue;
        }
        // Help and version end the walk at once: later arguments are not looked at and no rules
        // are applied, so "--help" works without a file. A bad option before them is still
        // reported first.
        if (arg == "--help" || arg == "-h") return ParseResult::help;
        if (arg == "--version") return ParseResult::version;
        // A true result means the argument belongs to the MIDI options, and `failed` whether its
        // value was bad. Being asked first, this reader wins over those below for an option that
        // both would know, such as the shared --channel and --memory.
        if (bool failed = false; take_midi_option(arg, argc, argv, index, options, error, failed)) {
            if (failed) return ParseResult::error;
            continue;
        }
        Taken taken = take_flag(arg, options, error);
        // Looks ahead without moving `index`, so the next round still reads that argument as a
        // file. The exact comparison leaves out "--lp=QUEUE", whose queue is already named.
        if (taken == Taken::yes && arg == "--lp" && index + 1 < argc &&
            !lp_takes_the_next_file(argv[index + 1], error))
            return ParseResult::error;
        // The valued options are tried only when the flags did not know the argument. After an
        // error from take_flag they must not run, or the result and its message could be lost.
        if (taken == Taken::not_this)
            taken = take_valued(arg, argc, argv, index, options, per_page_given, error);
        if (taken == Taken::error) return ParseResult::error;
        if (taken == Taken::not_this) {
            error = "unknown option '" + std::string(arg) + "'";
            return ParseResult::error;
        }
    }
    // These rules need the complete set of options and so wait for the end of the loop. They come
    // before the MIDI rules, whose message is seen only if everything here fits.
    if (!options_fit_together(options, per_page_given, error)) return ParseResult::error;
    if (!check_midi_options(options, error)) return ParseResult::error;
    // Printing uses the same page layout as --printer. It is switched on only after the checks, so
    // that their messages and tests still see which of the two options the user gave: with --lp
    // --list, for one, the message would otherwise blame --printer.
    if (options.lp) options.printer = true;
    return ParseResult::run;
}
