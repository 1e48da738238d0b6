// Which options go with the commands of batch/tools.h.
#include "batch/options.h"

// The order settles which option an error message names when several are given: --list together
// with --lp gives "--list".
const char* sheet_output_option(const BatchOptions& options) {
    if (options.list) return "--list";
    if (options.printer) return "--printer";
    if (options.lp) return "--lp";
    return nullptr;
}

namespace {

// The option given that a command other than the sheets cannot take; null
// when there is none.
const char* tool_conflict(const BatchOptions& options, bool csv) {
    if (const char* other = sheet_output_option(options)) return other;
    // Reached only for a command other than the sheets, because check_tool_options returns before
    // this for the sheets, where CSV is allowed.
    if (csv) return "--format csv";
    // --diff alone passes this test and the two below, so it may take JSON, the readable formats
    // and --select.
    if (options.format == SheetFormat::json && options.tool != BatchTool::diff)
        return "--format json";
    if (readable_format(options.format) && options.tool != BatchTool::diff)
        return options.format == SheetFormat::html ? "--format html" : "--format linear";
    if (options.select_given && options.tool != BatchTool::diff) return "--select";
    return nullptr;
}

}  // namespace

bool check_tool_options(BatchOptions& options, std::string& error) {
    const bool csv = options.format == SheetFormat::csv;
    // Tested before the return for the sheets, because a CSV table is asked for with `tool` still
    // at `sheets`.
    if (csv && sheet_output_option(options) != nullptr) {
        error = "--format csv writes a table; it cannot be used with --list, --printer or --lp";
        return false;
    }
    if (!check_bank_options(options, error)) return false;
    if (options.tool == BatchTool::sheets) return true;

    if (const char* other = tool_conflict(options, csv)) {
        error = options.tool_option + " cannot be used with " + other;
        return false;
    }

    const std::size_t files = options.files.size();
    // One file is enough when a MIDI port is given. With two files the port makes no difference
    // here, and none or three are refused either way.
    if (options.tool == BatchTool::diff && files != 2 && !(options.midi.port_given && files == 1)) {
        error = "--diff compares two files: give A and B (a file, or FILE:SLOT for one patch)";
        return false;
    }
    if (options.tool == BatchTool::fix_checksums) {
        if (!options.has_output) {
            error = "--fix-checksums writes a mended copy: name it with -o";
            return false;
        }
        if (files != 1) {
            error = "--fix-checksums mends one file at a time";
            return false;
        }
    }
    // No count of files is tested here for the remaining commands.
    return true;
}
