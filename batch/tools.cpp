#include "batch/tools.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_write.h"
#include "platform/stream.h"

bool is_tool(const BatchOptions& options) {
    return options.tool != BatchTool::sheets || options.format == SheetFormat::csv;
}

std::vector<std::string> tool_input_files(const BatchOptions& options) {
    if (options.tool != BatchTool::diff) return options.files;
    std::vector<std::string> files;
    for (const std::string& arg : options.files) files.push_back(diff_side(arg).file);
    return files;
}

int output_failure_status(const BatchOptions& options) {
    switch (options.tool) {
        case BatchTool::diff:
        case BatchTool::find:
        case BatchTool::duplicates:
            return exit_trouble;
        default:
            return 1;
    }
}

SingleNames single_names_of(const PatchSet& set) {
    SingleNames names;
    for (const LoadedPatch& p : set.patches)
        if (!p.is_multi()) names.add(p.head, p.kind, p.slot, p.single());
    return names;
}

int run_tool(const BatchOptions& options, Stream* out, const FileReporter& reporter) {
    std::string text;
    int status = 0;
    if (options.tool == BatchTool::diff) {
        status = write_diff(options, text, reporter);
    } else if (options.tool == BatchTool::check) {
        status = write_check(options, text, reporter);
    } else {
        // Every file is read, whatever the others hold; one that cannot be
        // read is told and makes the status that of trouble.
        PatchSet set;
        bool all_read = true;
        bool skipped = false;
        for (const std::string& file : options.files) {
            const LoadResult result = load_patches(file, set, &reporter);
            if (result == LoadResult::failed) all_read = false;
            if (result == LoadResult::partly) skipped = true;
        }
        if (options.tool == BatchTool::find)
            status = write_find(options, set, text);
        else if (options.tool == BatchTool::duplicates)
            status = write_duplicates(set, text);
        else
            status = write_csv(options, set, text);
        // A table is a form of the sheets: its status is theirs.
        if (options.tool == BatchTool::sheets && skipped && status == 0) status = exit_partly;
        if (!all_read) status = output_failure_status(options);
    }
    stream_write(out, text);
    return status;
}

bool write_output_file(const std::string& name, std::span<const std::uint8_t> bytes,
                       std::string& error) {
    if (name != "-") return file_write_replacing(name, bytes, error);
    Stream* out = stream_open_descriptor(STDOUT_FILENO);
    if (out == nullptr) {
        error = std::strerror(ENOMEM);
        return false;
    }
    stream_set_binary(out);
    stream_write(out, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (stream_close(out) == 0) return true;
    error = std::strerror(errno);
    return false;
}

std::string output_file_name(const std::string& name) {
    return name == "-" ? "standard output" : name;
}
