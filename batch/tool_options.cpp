// Which options go with the commands of batch/tools.h.
#include "batch/options.h"

bool check_tool_options(BatchOptions& options, std::string& error) {
    const bool csv = options.format == SheetFormat::Csv;
    if (csv && (options.list || options.printer || options.lp)) {
        error = "--format csv writes a table; it cannot be used with --list, --printer or --lp";
        return false;
    }
    if (!check_bank_options(options, error)) return false;
    if (options.tool == BatchTool::Sheets) return true;

    const std::string& tool = options.tool_option;
    const char* other = nullptr;
    if (options.list)
        other = "--list";
    else if (options.printer)
        other = "--printer";
    else if (options.lp)
        other = "--lp";
    else if (csv)
        other = "--format csv";
    else if (options.format == SheetFormat::Json && options.tool != BatchTool::Diff)
        other = "--format json";
    else if (options.select_given && options.tool != BatchTool::Diff)
        other = "--select";
    if (other != nullptr) {
        error = tool + " cannot be used with " + other;
        return false;
    }

    const std::size_t files = options.files.size();
    if (options.tool == BatchTool::Diff && files != 2 && !(options.midi.port_given && files == 1)) {
        error = "--diff compares two files: give A and B (a file, or FILE:SLOT for one patch)";
        return false;
    }
    if (options.tool == BatchTool::FixChecksums) {
        if (!options.has_output) {
            error = "--fix-checksums writes a mended copy: name it with -o";
            return false;
        }
        if (files != 1) {
            error = "--fix-checksums mends one file at a time";
            return false;
        }
    }
    return true;
}
