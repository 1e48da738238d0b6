// The MIDI options of vellumtone-sheets and the rules of their use.
#include "batch/midi_options.h"

#include "batch/options.h"
#include "midi/k1_exchange.h"

namespace {

// Options that choose a MIDI command, without a value.
MidiCommand command_flag(std::string_view arg) {
    if (arg == "--ports") return MidiCommand::ports;
    if (arg == "--receive") return MidiCommand::receive;
    if (arg == "--send") return MidiCommand::send;
    return MidiCommand::none;
}

// "IA-1", "IA1", "iD-8", "MB-3": the K1's patch number, or -1.
int patch_by_name(std::string_view name) {
    // Only the forms IA1 and IA-1 fit, three or four characters. The check also makes the fixed
    // indexes below valid, even for an empty name.
    if (name.size() != 3 && name.size() != 4) return -1;
    int base;
    if (name[0] == 'I')
        base = 0;
    else if (name[0] == 'i')
        base = 32;
    else if (name[0] == 'M' || name[0] == 'm')
        base = 64;
    else
        return -1;
    // Setting bit 0x20 turns A to D into a to d, so either case of the bank letter gives 0 to 3.
    const int bank = (name[1] | 0x20) - 'a';
    if (name.size() == 4 && name[2] != '-') return -1;
    const int row = name.back() - '1';
    // Bank and row are checked before they are combined; otherwise IA9 would come out as 8, which
    // is the number of IB1.
    if (bank < 0 || bank > 3 || row < 0 || row > 7) return -1;
    // Eight patches to a bank: iB-3 is 32 + 1 * 8 + 2 = 42, and MD-8 is 64 + 3 * 8 + 7 = 95, the
    // last flag of OnlyChoice.
    return base + bank * 8 + row;
}

// The channel is compared with its default text, so an explicit --channel auto counts as no choice
// here.
bool has_midi_choice(const MidiChoices& m) {
    return m.port_given || m.channel != "auto" || !m.memory.empty() || !m.only.empty() ||
           !m.pace.empty() || m.no_backup;
}

}  // namespace

int parse_midi_channel(const std::string& text) {
    if (text == "auto") return -1;
    // Two digits at most keep the sum below 100, so it cannot overflow however long the argument
    // is.
    if (text.empty() || text.size() > 2) return -2;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -2;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 16 ? value - 1 : -2;
}

// The choice is reset first and then filled item by item, so after a false return it may hold the
// patches of the items before the bad one. Use it only when the result is true.
bool parse_only(const std::string& text, OnlyChoice& only, std::string& error) {
    only = OnlyChoice{};
    if (text == "singles" || text == "multis") {
        const int first = text == "singles" ? 0 : 64;
        for (int n = first; n < first + (text == "singles" ? 64 : 32); ++n) only.patches[n] = true;
        return true;
    }
    // A list is taken patch by patch, even when its ranges happen to cover every single or every
    // multi.
    only.whole_blocks = false;
    std::string_view rest = text;
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        // The whole item is tried as one name first, so the dash in IA-1 is not taken for a range.
        // An empty item, as after the comma in "IA1,", is no name either and ends in the error
        // below.
        int first = patch_by_name(item);
        int last = first;
        // A range: two names around a dash that is not a name's own.
        for (std::size_t dash = item.find('-'); first < 0 && dash != std::string_view::npos;
             dash = item.find('-', dash + 1)) {
            // Each dash is tried in turn until both sides are names. IA-1-IA-8 fails at its first
            // dash (IA and 1-IA-8) and splits at the second into 0 and 7.
            const int a = patch_by_name(item.substr(0, dash));
            const int b = patch_by_name(item.substr(dash + 1));
            if (a >= 0 && b >= 0) {
                first = a;
                last = b;
            }
        }
        if (first < 0) {
            error.assign(1, '\'');
            error.append(item);
            error.append("' is no patch: write singles, multis, or names such as IA-1, iB-3, MA-1");
            return false;
        }
        if (last < first || (first < 64) != (last < 64)) {
            error = "the range '" + std::string(item) + "' runs backwards or mixes kinds";
            return false;
        }
        for (int n = first; n <= last; ++n) only.patches[n] = true;
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return true;
}

// True means that the argument was a MIDI option, even a faulty one; the fault is told through
// `failed` and `error`. False leaves the argument to the caller.
bool take_midi_option(std::string_view arg, int argc, char** argv, int& index,
                      BatchOptions& options, std::string& error, bool& failed) {
    MidiChoices& m = options.midi;
    if (const MidiCommand command = command_flag(arg); command != MidiCommand::none) {
        // Repeating the same command is accepted; only two different ones conflict.
        if (m.command != MidiCommand::none && m.command != command) {
            error = m.option + " and " + std::string(arg) + " cannot be used together";
            failed = true;
        }
        m.command = command;
        m.option = arg;
        return true;
    }
    if (arg == "--no-backup") {
        m.no_backup = true;
        return true;
    }
    std::string value;
    bool missing = false;
    std::string* target = nullptr;
    if (take_value(arg, "--port", argc, argv, index, value, missing)) {
        target = &m.port;
        m.port_given = true;
    } else if (take_value(arg, "--channel", argc, argv, index, value, missing)) {
        target = &m.channel;
    } else if (take_value(arg, "--memory", argc, argv, index, value, missing)) {
        target = &m.memory;
    } else if (take_value(arg, "--only", argc, argv, index, value, missing)) {
        target = &m.only;
    } else if (take_value(arg, "--pace", argc, argv, index, value, missing)) {
        target = &m.pace;
    } else {
        return false;
    }
    // For --port=P this cuts the name at the equals sign; without one, find gives npos and the
    // whole argument is kept.
    const std::string name(arg.substr(0, arg.find('=')));
    // Refusing an empty value lets the later checks read an empty memory, only or pace as not
    // given.
    if (missing || value.empty()) {
        error = "option '" + name + "' needs a value";
        failed = true;
        return true;
    }
    *target = value;
    return true;
}

bool is_midi_command(const BatchOptions& options) {
    // A --diff without --port is not a MIDI command, and --port counts as one only together with
    // --diff.
    return options.midi.command != MidiCommand::none ||
           (options.tool == BatchTool::diff && options.midi.port_given);
}

namespace {

// The option given that the MIDI command cannot take; null when there is
// none. `diff`: the command is --diff FILE --port P.
const char* midi_conflict(const BatchOptions& options, bool diff) {
    const MidiChoices& m = options.midi;
    // The first conflict found is the one reported, so the order of these tests decides which
    // option the message names.
    if (const char* other = sheet_output_option(options)) return other;
    if (options.format != SheetFormat::text &&
        !(diff && (options.format == SheetFormat::json || readable_format(options.format))))
        return "--format";
    if (options.select_given && m.command != MidiCommand::send && !diff) return "--select";
    // For --diff the command is none, so this test and the two after it refuse -o, --only and
    // --no-backup there too.
    if (options.has_output && m.command != MidiCommand::receive) return "-o";
    if (!m.only.empty() && m.command != MidiCommand::receive) return "--only";
    if (m.no_backup && m.command != MidiCommand::send) return "--no-backup";
    if (!m.memory.empty() && m.command == MidiCommand::ports) return "--memory";
    return nullptr;
}

// The values of --channel, --memory, --pace and --only; false with `error`
// set for a bad one.
bool check_midi_values(const MidiChoices& m, std::string& error) {
    // Only validity matters here: the parsed number is dropped and the text stays in the choices.
    // The -1 for auto passes.
    if (parse_midi_channel(m.channel) == -2) {
        error = "--channel: '" + m.channel + "' is neither 1 to 16 nor auto";
        return false;
    }
    if (!m.memory.empty() && m.memory != "internal" && m.memory != "card" &&
        (m.memory != "both" || m.command != MidiCommand::receive)) {
        error = "--memory: '" + m.memory + "' is not internal or card" +
                (m.command == MidiCommand::receive ? " or both" : "");
        return false;
    }
    if (Pace pace; !m.pace.empty() && !parse_pace(m.pace, pace, error)) {
        error = "--pace: " + error;
        return false;
    }
    if (!m.only.empty()) {
        // A trial parse whose result is discarded; it finds a bad list before the command runs.
        OnlyChoice only;
        if (!parse_only(m.only, only, error)) {
            error = "--only: " + error;
            return false;
        }
    }
    return true;
}

// How many files the MIDI command takes, and -o for --receive; false with
// `error` set.
bool check_midi_files(const BatchOptions& options, std::string& error) {
    const MidiChoices& m = options.midi;
    const std::size_t files = options.files.size();
    switch (m.command) {
        case MidiCommand::ports:
        case MidiCommand::receive:
            if (files != 0) {
                error = m.option + " takes no input file";
                return false;
            }
            if (m.command == MidiCommand::receive && !options.has_output) {
                error = "--receive writes what the instrument holds: name the file with -o";
                return false;
            }
            break;
        case MidiCommand::send:
            if (files != 1) {
                error = "--send sends one file";
                return false;
            }
            break;
        // Reached only for --diff with --port, since check_midi_options returns earlier when no
        // MIDI command is asked for.
        case MidiCommand::none:
            if (files != 1) {
                error = "--diff FILE --port P compares one file with the instrument";
                return false;
            }
            break;
    }
    return true;
}

}  // namespace

bool check_midi_options(BatchOptions& options, std::string& error) {
    MidiChoices& m = options.midi;
    const bool diff = options.tool == BatchTool::diff && m.port_given;
    // Without a MIDI command, its options are an error rather than silently ignored; with none of
    // them given there is nothing to check.
    if (!is_midi_command(options)) {
        if (!has_midi_choice(m)) return true;
        error =
            "--port, --channel, --memory, --only, --pace and --no-backup talk to the "
            "instrument: use them with --receive, --send or --diff FILE --port P";
        return false;
    }
    // Past this test a --diff has no MIDI command beside it, so `option` is empty then and the
    // message below spells out --diff itself.
    if (m.command != MidiCommand::none && options.tool != BatchTool::sheets) {
        error = m.option + " and " + options.tool_option + " cannot be used together";
        return false;
    }
    if (const char* other = midi_conflict(options, diff)) {
        error = (diff ? std::string("--diff") : m.option) + " cannot be used with " + other;
        return false;
    }
    return check_midi_values(m, error) && check_midi_files(options, error);
}
