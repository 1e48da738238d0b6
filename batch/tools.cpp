/*
 * Sends a command to its writer and holds what the writers can share for reading files and writing
 * results. The options must satisfy is_tool before run_tool is called, since a `tool` it has no
 * case for becomes a CSV table. walk_files sums up how the inputs were read, and load_files does
 * the same while filling the set that single_names_of draws names from.
 */
#include "batch/tools.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_write.h"
#include "platform/stream.h"

// CSV is a format and not a value of `tool`, so it needs a test of its own.
bool is_tool(const BatchOptions& options) {
    return options.tool != BatchTool::sheets || options.format == SheetFormat::csv;
}

std::vector<std::string> tool_input_files(const BatchOptions& options) {
    if (options.tool != BatchTool::diff) return options.files;
    std::vector<std::string> files;
    for (const std::string& arg : options.files) files.push_back(diff_side(arg).file);
    return files;
}

// For these three, 1 is already an answer (the sides differ, or nothing was found), so a failed
// write must give 2.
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

// The destructor calls this too, so the stream must outlive the writer.
void PieceWriter::flush() {
    stream_write(out_, piece_);
    piece_.clear();
}

FilesRead walk_files(const std::vector<std::string>& files, PatchSet& set,
                     const FileReporter& reporter, const EachPatch& each) {
    FilesRead read;
    for (const std::string& file : files) {
        const LoadResult result = walk_patches(file, set, &reporter, each);
        // A failed file does not end the loop, and a partly read one sets only `skipped`: all_read
        // stays true for it.
        if (result == LoadResult::failed) read.all_read = false;
        if (result == LoadResult::partly) read.skipped = true;
    }
    return read;
}

FilesRead load_files(const std::vector<std::string>& files, PatchSet& set,
                     const FileReporter& reporter) {
    return walk_files(files, set, reporter,
                      [&](const LoadedPatch& p) { set.patches.push_back(p); });
}

int run_tool(const BatchOptions& options, Stream* out, const FileReporter& reporter) {
    switch (options.tool) {
        case BatchTool::diff:
            return write_diff(options, out, reporter);
        case BatchTool::check:
            return write_check(options, out, reporter);
        case BatchTool::find:
            return write_find(options, out, reporter);
        case BatchTool::duplicates:
            return write_duplicates(options, out, reporter);
        default:
            return write_csv(options, out, reporter);
    }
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
    // Success is judged by the close alone, and errno is read straight after it, before another
    // call can change it.
    if (stream_close(out) == 0) return true;
    error = std::strerror(errno);
    return false;
}

std::string output_file_name(const std::string& name) {
    return name == "-" ? "standard output" : name;
}
