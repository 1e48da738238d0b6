// The options of the commands that write banks: the head's channel, memory
// and group, the bank that fills what the sources leave, the names, and the
// multi bank whose sections follow their singles.
#include <string>

#include "batch/midi_options.h"
#include "batch/names.h"
#include "batch/options.h"

namespace {

// Reads the command-line options of the bank writers in two passes. take_bank_option takes one
// argument at a time and stores or refuses its value. check_bank_options must run once all of them
// are in, since an option may stand before the command it belongs to. The second pass moves the
// channel and memory out of the MIDI choices, may turn plain sheets into a renaming copy, and then
// refuses combinations that do not fit. Errors come back as text in `error`.
bool channel_value(const std::string& value, int& channel) {
    if (value.empty() || value.size() > 2) return false;
    int number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 16) return false;
    // Heads count channels from 0: "16" is stored as 15. A refused value leaves `channel` as it
    // was.
    channel = number - 1;
    return true;
}

// "3": a record's number, from 1; -1 for anything else.
int record_number(const std::string& text) {
    // Six digits at most keep the sum below within an int.
    if (text.empty() || text.size() > 6) return -1;
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number > 0 ? number : -1;
}

bool writes_heads(BatchTool tool) {
    return tool == BatchTool::retarget || tool == BatchTool::build;
}

}  // namespace

// True means the argument was one of these options, even when its value was refused, so the caller
// must look at `error` and `missing` too; false leaves it to other parsers.
bool take_bank_option(std::string_view arg, int argc, char** argv, int& index,
                      BatchOptions& options, bool& missing, std::string& error) {
    std::string value;
    if (take_value(arg, "--group", argc, argv, index, value, missing)) {
        if (value == "I")
            options.group = 0;
        else if (value == "i")
            options.group = 1;
        else if (!missing)
            error = "--group: '" + value + "' is neither I (IA-1 to ID-8) nor i (iA-1 to iD-8)";
    } else if (take_value(arg, "--base", argc, argv, index, value, missing)) {
        options.base = value;
    } else if (take_value(arg, "--rename", argc, argv, index, value, missing)) {
        if (missing) return true;
        // Split at the first '=', and the colon is sought only before it, so a name may hold both:
        // "2:A3=Mix: a=b" gives record 2, slot A3 and the name "Mix: a=b".
        const std::size_t equals = value.find('=');
        std::string place = value.substr(0, equals);
        // 0 stands for no record given. A typed 0 becomes -1 and is refused, so the two can't be
        // confused.
        int record = 0;
        const std::size_t colon = place.find(':');
        if (colon != std::string::npos) {
            record = record_number(place.substr(0, colon));
            place.erase(0, colon + 1);
        }
        const int slot = parse_slot_name(place);
        // A missing '=' has to be caught before the name is cut out: npos + 1 wraps to 0, and the
        // whole text would become the name.
        if (equals == std::string::npos || slot < 0 || record < 0) {
            error = "--rename: '" + value + "' is not SLOT=NAME (A3=Warm Pad) or N:SLOT=NAME";
            return true;
        }
        Rename rename{record, slot, value.substr(equals + 1)};
        std::string why;
        if (!storable_name(rename.name, why)) {
            error = "--rename " + slot_name(slot) + ": " + why;
            return true;
        }
        options.renames.push_back(rename);
    } else if (take_value(arg, "--names", argc, argv, index, value, missing)) {
        options.names_file = value;
    } else if (take_value(arg, "--multis", argc, argv, index, value, missing)) {
        options.multis = value;
    } else if (take_value(arg, "--multis-output", argc, argv, index, value, missing)) {
        options.multis_output = value;
    } else {
        return false;
    }
    return true;
}

bool check_bank_options(BatchOptions& options, std::string& error) {
    // --channel and --memory are the MIDI options'; for the writers of banks
    // they are the head's.
    MidiChoices& midi = options.midi;
    if (writes_heads(options.tool) && midi.command == MidiCommand::none) {
        if (midi.channel != "auto") {
            if (!channel_value(midi.channel, options.channel)) {
                error = "--channel: '" + midi.channel + "' is not a MIDI channel, 1 to 16";
                return false;
            }
            // Once moved to the head, the choice goes back to its default, so that it no longer
            // counts as a MIDI option.
            midi.channel = "auto";
        }
        if (!midi.memory.empty()) {
            if (midi.memory == "internal")
                options.memory = 0;
            else if (midi.memory == "card")
                options.memory = 1;
            else {
                error = "--memory: '" + midi.memory + "' is neither internal nor card";
                return false;
            }
            midi.memory.clear();
        }
    }
    // New names with -o and otherwise plain text sheets mean a renamed copy. The tool has to
    // change before the checks below, which refuse names for any tool but build and rename.
    const bool names = !options.renames.empty() || !options.names_file.empty();
    if (names && options.tool == BatchTool::sheets && midi.command == MidiCommand::none &&
        options.has_output && options.format == SheetFormat::text && !options.list &&
        !options.printer && !options.lp) {
        options.tool = BatchTool::rename;
        options.tool_option = options.renames.empty() ? "--names" : "--rename";
    }
    // Negative means not given. Channel and memory are filled above only for tools that write
    // heads, so the error speaks of --group alone.
    const bool heads = options.channel >= 0 || options.memory >= 0 || options.group >= 0;
    if (heads && !writes_heads(options.tool)) {
        error = "--group sets the group of written banks: use it with --retarget or --build";
        return false;
    }
    if (names && options.tool != BatchTool::build && options.tool != BatchTool::rename) {
        error =
            "--rename and --names change a copy: use them with --build, or with -o and "
            "one FILE";
        return false;
    }
    const bool multis = !options.multis.empty() || !options.multis_output.empty();
    if ((!options.base.empty() || multis) && options.tool != BatchTool::build) {
        error = std::string(options.base.empty() ? "--multis" : "--base") + " goes with --build";
        return false;
    }
    if (options.multis.empty() != options.multis_output.empty()) {
        error = "--multis FILE and --multis-output NEW go together";
        return false;
    }
    // What follows concerns only the tools that write a bank.
    if (!writes_heads(options.tool) && options.tool != BatchTool::rename) return true;
    const std::string& tool = options.tool_option;
    if (!options.has_output) {
        error = tool + " writes a new file: name it with -o";
        return false;
    }
    // A build gathers patches from several files; a copy needs exactly one, so none is refused as
    // well.
    if (options.tool != BatchTool::build && options.files.size() != 1) {
        error = tool + " writes a copy of one file at a time";
        return false;
    }
    if (options.tool == BatchTool::retarget && !heads) {
        error = "--retarget: give the head's new --channel, --memory or --group";
        return false;
    }
    // Both are outputs of the same build, and under one name the second would replace the first.
    if (multis && options.multis_output == options.output) {
        error = "--multis-output and -o name the same file";
        return false;
    }
    return true;
}
