// vellumtone-sheets: the parameter sheets of the patches in dump files, written
// without a terminal. Files and records are walked exactly as the interactive
// program walks them, and the sheets come from the same formatter and, for
// printer output, the same print writers and paging.
//
// SIGPIPE keeps the disposition that the command was started with, as with
// any filter: by default a reader that goes away (as with "| head") ends the
// command quietly at its next write; where the signal is ignored, the write
// fails, the command says that its output could not be written and ends at
// once, with the status of a filter ended by SIGPIPE (128 + 13). Any other
// failed write of the output ends it too, with status 1. SIGXFSZ is ignored:
// output past the file size limit (ulimit -f) is a failed write.
//
// File names are bytes that anybody may choose. Written to a terminal (the
// head lines of --list, every message), their control bytes show as glyphs.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "batch/build.h"
#include "batch/html.h"
#include "batch/json.h"
#include "batch/linear.h"
#include "batch/messages.h"
#include "batch/midi_commands.h"
#include "batch/options.h"
#include "batch/patches.h"
#include "batch/tools.h"
#include "console/safe_text.h"
#include "dumpfile/checksum.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/patch_store.h"
#include "dumpfile/reader.h"
#include "dumpfile/single.h"
#include "output/print_job.h"
#include "output/run.h"
#include "output/sheets.h"
#include "platform/print_system.h"
#include "platform/process.h"
#include "platform/stream.h"
#include "selection/grid.h"

namespace {

constexpr const char* program_name = "vellumtone-sheets";
constexpr int exit_file_error = 1;
constexpr int exit_usage = 2;
constexpr int exit_partly_read = 3;

constexpr int exit_pipe_closed = 128 + SIGPIPE;

// A file that is read, for the rule that the output is never one of them:
// which file it is, and its name for the message.
struct InputFile {
    FileId id;
    std::string name;
};

// Every input that exists, whatever path names it.
std::vector<InputFile> input_files(const std::vector<std::string>& files) {
    std::vector<InputFile> inputs;
    for (const std::string& file : files) {
        FileId id;
        if (stream_file_id(file_open_path(file), &id))
            inputs.push_back({id, shown_file_name(file)});
    }
    return inputs;
}

std::vector<FileId> ids_of(const std::vector<InputFile>& inputs) {
    std::vector<FileId> ids;
    for (const InputFile& input : inputs) ids.push_back(input.id);
    return ids;
}

// The checksums of the record read last for the head line of --list: empty
// when they are right, else the patches that fail (a bank) or the stored
// and computed checksum (a one-patch record).
std::string list_checksum_text(RecordKind kind, const PatchStore& store) {
    const std::string status = checksum_status(kind, store, std::string::npos);
    if (status.empty() || is_bank_kind(kind)) return status.empty() ? status : "; " + status;
    const SlotChecksums sums = slot_checksums(kind, store, 0);
    char values[48];
    std::snprintf(values, sizeof(values), " (stored 0x%02X, computed 0x%02X)", sums.stored,
                  sums.computed);
    return "; " + status + values;
}

// Whether reading the file again finds what the first read found: a
// regular file, or a name that opens nothing at all (each read tells the
// same). Standard input, pipes and devices are read once.
bool can_read_again(const std::string& file) {
    struct stat st;
    if (file == "-") return false;
    return ::stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

// How many patches of a record the selection writes.
int selected_count(const SelectionFlags& flags) {
    int count = 0;
    for (int slot = 0; slot < slot_count; ++slot)
        if (flags[slot] != 0) ++count;
    return count;
}

// The patch at `slot` of the record in `store` as the readable formats name
// it: by its place in the record.
void take_selected(LoadedPatch& p, int record, RecordKind kind, const PatchStore& store, int slot) {
    p.record = record;
    p.kind = kind;
    p.slot = slot;
    p.head = store.header;
    if (is_multi_kind(kind)) {
        const MultiRecord& r = store.multis[slot];
        std::copy(r.begin(), r.end(), p.bytes.begin());
    } else {
        const SingleRecord& r = store.singles[slot];
        std::copy(r.begin(), r.end(), p.bytes.begin());
    }
}

// The slots of a record that the call writes: the selected ones of a bank,
// the one patch of any other record.
SelectionFlags record_flags(const BatchOptions& options, RecordKind kind) {
    SelectionFlags flags{};
    if (is_bank_kind(kind))
        flags = options.slots;
    else
        flags[0] = 1;
    return flags;
}

// Reads the files through without a word on standard error (they are told
// of when they are read for their sheets), handing each part passed over
// and each record with its selection to the callbacks that are set.
using QuietSkip = std::function<void(const std::string& file, const SkippedPart& part)>;
using QuietRecord = std::function<void(const std::string& file, int record, RecordKind kind,
                                       const PatchStore& store, const SelectionFlags& flags)>;

// A file's name added to the names of a page's title, as the page collects
// them: once for each run of records and parts from it.
void add_shown(std::vector<std::string>& shown, const std::string& file) {
    if (shown.empty() || shown.back() != file) shown.push_back(file);
}

// Writes what each record gives in the form the options ask for.
class RecordWriter {
public:
    RecordWriter(const BatchOptions& options, Stream* out, bool terminal)
        : options_(options), out_(out), terminal_(terminal) {}

    // The singles that multis play, named beside their sections; none for
    // printed output, whose layout stays that of the print file.
    const SingleNames* single_names = nullptr;

    // What was printed, for the title of a print job.
    int singles = 0;
    int multis = 0;
    std::string first_name;                  // the name of the first sheet printed
    std::vector<std::string> printed_files;  // the files that gave sheets

    // Whether a write of the output has failed: nothing more is written.
    bool failed() const { return stream_error(out_) != 0; }

    // Writes out what was collected.
    void flush() {
        stream_write(out_, text_);
        text_.clear();
    }

    // Writes the sheets of the record read into `store` of the slots that
    // `flags` select.
    void write(const std::string& file, int record, RecordKind kind, const PatchStore& store,
               const SelectionFlags& flags) {
        if (failed()) return;
        store_ = &store;
        flags_ = &flags;
        if (options_.printer) count_printed(file, kind);
        if (options_.list)
            write_list(file, record, kind);
        else if (options_.format == SheetFormat::json)
            write_json(file, record, kind);
        else if (options_.format == SheetFormat::linear)
            write_linear(file, record, kind);
        else if (options_.format == SheetFormat::html && page_started_)
            write_html(file, record, kind);
        else if (readable_format(options_.format))
            collect_readable(file, record, kind);
        else if (options_.printer)
            write_printed(kind);
        else
            write_plain(kind);
    }

    // A part of a file that was passed over, for the formats that say so.
    void skipped(const std::string& file, const SkippedPart& part) {
        if (options_.format == SheetFormat::linear) {
            if (!failed()) append_linear_skip(text_, {file, part.offset, part_text(part)});
            return;
        }
        // A page written as it is read listed its skipped parts at its head.
        if (!readable_format(options_.format) || page_started_) return;
        readable_.add_file(file);
        readable_.add_skip({file, part.offset, part_text(part)});
    }

    // Ends the page: the whole of it when it was collected (a page begins
    // with its contents, which standard input and pipes cannot tell before
    // they are read).
    void finish() {
        if (options_.format == SheetFormat::html) {
            if (page_started_)
                append_html_end(text_);
            else
                append_html(text_, readable_);
        }
        flush();
    }

    // Writes the head of the page (its title, the records, the parts not
    // read and the contents) before the sheets, from quiet reads of the
    // files, so that each sheet can then be written as it is read; and
    // takes the names of the singles that multis play on the first of the
    // reads. Only for regular files, which can be read more than once.
    void start_html_page(const std::vector<std::string>& files, SingleNames& names) {
        const auto quiet_walk = [&](const std::vector<std::string>& all, const QuietSkip& skip,
                                    const QuietRecord& each) {
            for (const std::string& file : all) {
                const std::string name = shown_file_name(file);
                FileReporter reporter;
                if (skip)
                    reporter.skipped = [&](const std::string&, const SkippedPart& part) {
                        skip(name, part);
                    };
                PatchStore store{};
                walk_dump_file(
                    file, store, &reporter, [&](const RecordWalk& walk, RecordKind kind) {
                        if (each)
                            each(name, walk.records, kind, store, record_flags(options_, kind));
                        return true;
                    });
            }
        };
        std::vector<std::string> shown;
        bool records = false;
        bool skips = false;
        bool patches = false;
        quiet_walk(
            files,
            [&](const std::string& file, const SkippedPart&) {
                add_shown(shown, file);
                skips = true;
            },
            [&](const std::string& file, int, RecordKind kind, const PatchStore& store,
                const SelectionFlags& flags) {
                add_shown(shown, file);
                records = true;
                patches = patches || selected_count(flags) > 0;
                if (kind == RecordKind::SingleBank)
                    for (int slot = 0; slot < slot_count; ++slot)
                        names.add(store.header, kind, slot, store.singles[slot]);
            });
        append_html_start(text_, shown);
        append_html_list_start(text_);
        if (records)
            quiet_walk(files, nullptr,
                       [&](const std::string& file, int record, RecordKind kind, const PatchStore&,
                           const SelectionFlags& flags) {
                           append_html_record(text_, {file, record, kind, selected_count(flags)});
                           flush_when_full();
                       });
        else
            append_html_no_record(text_);
        append_html_list_end(text_);
        if (skips) {
            append_html_skips_start(text_);
            quiet_walk(
                files,
                [&](const std::string& file, const SkippedPart& part) {
                    append_html_skip(text_, {file, part.offset, part_text(part)});
                    flush_when_full();
                },
                nullptr);
            append_html_list_end(text_);
        }
        if (patches) {
            append_html_contents_start(text_);
            std::size_t number = 0;
            quiet_walk(files, nullptr,
                       [&](const std::string&, int record, RecordKind kind, const PatchStore& store,
                           const SelectionFlags& flags) {
                           for (int slot = 0; slot < slot_count; ++slot) {
                               if (flags[slot] == 0) continue;
                               LoadedPatch p;
                               take_selected(p, record, kind, store, slot);
                               append_html_contents_item(text_, p, number++);
                               flush_when_full();
                           }
                       });
            append_html_contents_end(text_);
        }
        page_started_ = true;
    }

private:
    const BatchOptions& options_;
    Stream* out_;
    ReadableSheets readable_;          // html from standard input or pipes: the whole page
    bool page_started_ = false;        // html: the head is out and each sheet follows as it is read
    std::size_t patches_written_ = 0;  // html: the sections written
    bool terminal_;                    // the output is a terminal
    bool first_ = true;                // nothing written yet
    std::string text_;                 // written out in pieces of about flush_size bytes
    SheetLines lines_;                 // the sheet being written, its strings used again
    // The record being written and its selection.
    const PatchStore* store_ = nullptr;
    const SelectionFlags* flags_ = nullptr;

    // Half a pipe's usual 64 KiB, as PieceWriter's pieces (batch/tools.h).
    static constexpr std::size_t flush_size = 32 * 1024;

    template <typename Each>
    void for_selected(Each each) {
        for (int slot = 0; slot < slot_count && !failed(); ++slot)
            if ((*flags_)[slot] != 0) each(slot);
    }

    void count_printed(const std::string& file, RecordKind kind) {
        for_selected([&](int slot) {
            if (singles + multis == 0) first_name = slot_patch_name(kind, *store_, slot);
            ++(is_multi_kind(kind) ? multis : singles);
            if (printed_files.empty() || printed_files.back() != file)
                printed_files.push_back(file);
        });
    }

    // Writes out what was collected once there is a good piece of it.
    void flush_when_full() {
        if (text_.size() >= flush_size) flush();
    }

    // The print run of one record, as the interactive program prints to a
    // file. On a terminal the run is collected first, so that the bytes of
    // names show as glyphs and never act as controls.
    void write_printed(RecordKind kind) {
        Stream* target = out_;
        if (terminal_) {
            target = stream_open_memory_write();
            stream_set_binary(target);
        }
        print_selected(kind, *store_, *flags_, target, options_.per_page);
        if (terminal_) {
            append_printed_for_terminal(text_, stream_memory_contents(target));
            stream_close(target);
            flush();
        }
    }

    // Plain text: the sheet's lines without the empty lines at its end, one
    // empty line between sheets.
    void write_plain(RecordKind kind) {
        for_selected([&](int slot) {
            if (is_multi_kind(kind))
                multi_sheet_lines(store_->multis[slot], lines_);
            else
                single_sheet_lines(store_->singles[slot], lines_);
            std::size_t count = lines_.size();
            while (count > 0 && lines_[count - 1].empty()) --count;
            if (!first_) text_ += '\n';
            first_ = false;
            for (std::size_t i = 0; i < count; ++i) {
                append_glyphs(text_, lines_[i]);
                text_ += '\n';
            }
            if (is_multi_kind(kind)) {
                const std::size_t before = text_.size();
                text_ += '\n';
                if (append_sections_of(slot))
                    text_ += '\n';
                else
                    text_.resize(before);
            }
            flush_when_full();
        });
    }

    // Appends the multi's "Sections: ..." line with the names of its
    // singles; nothing, and false, when none of them is among the files'
    // patches or no section is on.
    bool append_sections_of(int slot) {
        return single_names != nullptr &&
               append_sections_line(text_, *single_names, store_->header, store_->multis[slot]);
    }

    // The patch at `slot` of the record being written, as the readable
    // formats have it; its file is left to the caller.
    ReadablePatch readable_patch(int record, RecordKind kind, int slot) const {
        ReadablePatch entry;
        take_selected(entry.patch, record, kind, *store_, slot);
        if (is_multi_kind(kind))
            entry.singles_known =
                single_names != nullptr &&
                section_singles(*single_names, store_->header, store_->multis[slot], entry.singles);
        return entry;
    }

    void collect_readable(const std::string& file, int record, RecordKind kind) {
        readable_.add_file(file);
        ReadableRecord summary{file, record, kind, selected_count(*flags_)};
        readable_.add_record(summary);
        for_selected([&](int slot) {
            ReadablePatch entry = readable_patch(record, kind, slot);
            entry.patch.file = static_cast<int>(readable_.files.size()) - 1;
            readable_.add_patch(std::move(entry));
        });
    }

    // Linear text as it is read: the record's line, then its patches.
    void write_linear(const std::string& file, int record, RecordKind kind) {
        append_linear_record(text_, {file, record, kind, selected_count(*flags_)});
        for_selected([&](int slot) {
            append_linear_patch(text_, readable_patch(record, kind, slot));
            flush_when_full();
        });
    }

    // The sections of the record's patches, once the page's head is out.
    void write_html(const std::string& file, int record, RecordKind kind) {
        for_selected([&](int slot) {
            append_html_patch(text_, file, readable_patch(record, kind, slot), patches_written_++);
            flush_when_full();
        });
    }

    void write_json(const std::string& file, int record, RecordKind kind) {
        for_selected([&](int slot) {
            const RecordHeader& head = store_->header;
            PatchPlace place{file, record, kind, patch_slot(kind, head, slot),
                             record_group(kind, head)};
            SectionSingles names;
            const MultiRecord& r = store_->multis[slot];
            if (is_multi_kind(kind))
                append_multi_json(text_, place, r,
                                  single_names != nullptr &&
                                          section_singles(*single_names, store_->header, r, names)
                                      ? &names
                                      : nullptr);
            else
                append_single_json(text_, place, store_->singles[slot]);
            text_ += '\n';
            flush_when_full();
        });
    }

    // The names: a bank as the grid of the interactive program, a one-patch
    // record as one line; each record under a head line.
    void write_list(const std::string& file, int record, RecordKind kind) {
        if (!first_) text_ += '\n';
        first_ = false;
        if (terminal_)
            append_name_for_terminal(text_, file);
        else
            text_ += file;
        text_ += ", record ";
        append_number(text_, record);
        text_ += ": ";
        text_ += record_kind_words(kind).listed;
        if (const std::string place = one_patch_place(kind, store_->header); !place.empty()) {
            text_ += ", ";
            text_ += place;
        }
        text_ += list_checksum_text(kind, *store_);
        text_ += '\n';
        if (is_bank_kind(kind)) {
            append_bank_grid_text(text_, kind, *store_);
        } else {
            append_glyphs(text_, is_multi_kind(kind) ? patch_name_view(store_->multis[0])
                                                     : patch_name_view(store_->singles[0]));
            text_ += '\n';
        }
        if (is_multi_kind(kind))
            for (int slot = 0; slot < (is_bank_kind(kind) ? slot_count : 1); ++slot) {
                const std::size_t before = text_.size();
                if (is_bank_kind(kind)) {
                    text_ += static_cast<char>('A' + slot / 8);
                    text_ += static_cast<char>('1' + slot % 8);
                    text_ += ' ';
                }
                text_ += '"';
                append_shown_patch_name(text_, patch_name_view(store_->multis[slot]));
                text_ += "\" ";
                if (append_sections_of(slot))
                    text_ += '\n';
                else
                    text_.resize(before);
            }
        flush_when_full();
    }
};

// A line on standard error about a place in the file.
void print_at(const std::string& name, std::uint64_t offset, const std::string& text) {
    print_error(name + ": byte " + std::to_string(offset) + ": " + text);
}

// What is not right about the record just read: its closing byte, the
// checksums of its patches.
void report_record(const std::string& name, const RecordWalk& walk, RecordKind kind,
                   const PatchStore& store) {
    const ScannedRecord& r = walk.record;
    const std::string record = "record " + std::to_string(r.number);
    if (r.closing == Closing::other)
        print_at(name, r.end - 1,
                 record + " ends with " + hex_byte(r.closing_byte) +
                     ", not 0xF7; taken as its closing byte");
    else if (r.closing == Closing::missing)
        print_at(name, r.end, record + " has no closing byte 0xF7");
    const int patches = is_bank_kind(kind) ? slot_count : 1;
    for (int slot = 0; slot < patches; ++slot) {
        const SlotChecksums sums = slot_checksums(kind, store, slot);
        if (sums.right()) continue;
        print_at(name, r.offset,
                 record + (is_bank_kind(kind) ? ", patch " + slot_name(slot) : std::string()) +
                     ": checksum wrong: stored " + hex_byte(sums.stored) + ", computed " +
                     hex_byte(sums.computed));
    }
}

// How the commands of batch/tools.h tell what a file's walk finds: as the
// sheets do.
FileReporter file_reporter() {
    FileReporter reporter;
    reporter.message = print_error;
    reporter.skipped = [](const std::string& name, const SkippedPart& part) {
        print_at(name, part.offset, part_text(part));
    };
    reporter.record = report_record;
    return reporter;
}

// Walks the records of one file as the interactive program does, telling on
// standard error of each part that it skips.
LoadResult write_file(const std::string& file, const BatchOptions& options, RecordWriter& writer) {
    const std::string name = shown_file_name(file);
    FileReporter reporter = file_reporter();
    reporter.skipped = [&writer](const std::string& shown, const SkippedPart& part) {
        print_at(shown, part.offset, part_text(part));
        writer.skipped(shown, part);
    };
    PatchStore store{};
    return walk_dump_file(file, store, &reporter, [&](const RecordWalk& walk, RecordKind kind) {
        writer.write(name, walk.records, kind, store, record_flags(options, kind));
        return !writer.failed();
    });
}

// Every file in turn; the exit status of what was read: 1 when a file could
// not be read at all, else 3 when some part of one was skipped, else 0.
int write_files(const BatchOptions& options, RecordWriter& writer) {
    int status = 0;
    // Once a write of the output has failed, no more is read or formatted.
    for (const std::string& file : options.files) {
        if (writer.failed()) break;
        const LoadResult result = write_file(file, options, writer);
        if (result == LoadResult::failed) status = exit_file_error;
        if (result == LoadResult::partly && status == 0) status = exit_partly_read;
        // Each file's output is out before the next file's messages.
        writer.flush();
    }
    return status;
}

// Opens the output: the -o file, cut only once it is known not to be one of
// the inputs, or standard output (without -o, and for -o -, as an input
// file "-" is standard input). Null with the reason told on failure.
Stream* open_output(const BatchOptions& options, const std::vector<InputFile>& inputs) {
    if (!options.has_output || options.output == "-") {
        Stream* out = stream_open_descriptor(STDOUT_FILENO);
        if (out == nullptr) {
            print_error(std::string(program_name) + ": out of memory");
            return nullptr;
        }
        if (const int input = stream_which_file(out, ids_of(inputs)); input >= 0) {
            print_error(std::string(program_name) + ": standard output is the input file " +
                        inputs[static_cast<std::size_t>(input)].name + "; nothing written");
            stream_close(out);
            return nullptr;
        }
        return out;
    }
    const std::string& name = options.output;
    int input = -1;
    OpenError error = OpenError::failed;
    Stream* out = stream_open_output(name.c_str(), ids_of(inputs), &error, &input);
    if (error == OpenError::is_input_file && input >= 0)
        print_error(std::string(program_name) + ": " + name + ": is the input file " +
                    inputs[static_cast<std::size_t>(input)].name + "; nothing written");
    else if (error == OpenError::is_own_descriptor)
        print_error(std::string(program_name) + ": " + name +
                    ": is in use by the program itself; nothing written");
    else if (out == nullptr)
        print_error(std::string(program_name) + ": " + name +
                    ": Could not open output file: " + std::strerror(errno));
    return out;
}

// How a print job names the files: the one file, or the first and how many
// more.
std::string job_file_label(const std::vector<std::string>& files) {
    if (files.empty()) return "";
    std::string first = files.front();
    const std::size_t slash = first.rfind('/');
    if (slash != std::string::npos) first.erase(0, slash + 1);
    if (files.size() == 1) return first;
    return first + " and " + std::to_string(files.size() - 1) + " more";
}

// --lp: the printer output of every file collected and sent to the queue as
// one job. The queue is asked first, so that nothing is read for a queue
// that cannot take the job.
int print_to_queue(const BatchOptions& options) {
    const PrintAnswer found = print_system_find(options.queue);
    if (found.status != PrintStatus::ok) {
        print_error(std::string(program_name) + ": " + print_job_message(found, false));
        return exit_file_error;
    }
    Stream* out = stream_open_memory_write();
    if (out == nullptr) {
        print_error(std::string(program_name) + ": out of memory");
        return exit_file_error;
    }
    RecordWriter writer(options, out, false);
    int status = write_files(options, writer);
    const std::string bytes = stream_memory_contents(out);
    stream_close(out);
    if (bytes.empty()) {
        print_error(std::string(program_name) + ": no sheets; nothing sent to " + found.queue);
        return exit_file_error;
    }
    const std::string title = print_job_title(job_file_label(writer.printed_files), writer.singles,
                                              writer.multis, writer.first_name);
    const PrintAnswer sent = print_system_submit(found.queue, title, bytes);
    if (sent.status != PrintStatus::ok) {
        print_error(std::string(program_name) + ": " + print_job_message(sent, false));
        return exit_file_error;
    }
    std::fputs((print_job_message(sent, false) + "\n").c_str(), stdout);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    process_end_when_out_of_memory("vellumtone-sheets: out of memory\n");
    BatchOptions options;
    std::string error;
    switch (parse_options(argc, argv, options, error)) {
        case ParseResult::help:
            std::fputs(help_text, stdout);
            return 0;
        case ParseResult::version:
            std::fputs(version_text, stdout);
            return 0;
        case ParseResult::error:
            print_error(std::string(program_name) + ": " + error);
            std::fputs(usage_line, stderr);
            return exit_usage;
        case ParseResult::run:
            break;
    }

    // Output past the file size limit is a failed write, told as any other.
    std::signal(SIGXFSZ, SIG_IGN);

    if (options.lp) return print_to_queue(options);
    if (is_midi_command(options)) return run_midi_command(options);

    if (options.tool == BatchTool::fix_checksums) return fix_checksums(options, file_reporter());
    if (options.tool == BatchTool::retarget) return retarget_copy(options, file_reporter());
    if (options.tool == BatchTool::rename) return rename_copy(options, file_reporter());
    if (options.tool == BatchTool::build) return build_bank(options, file_reporter());

    Stream* out = open_output(options, input_files(tool_input_files(options)));
    if (out == nullptr) return output_failure_status(options);
    // Only printer output has CR LF line ends.
    if (!options.printer) stream_set_binary(out);

    int status = 0;
    if (is_tool(options)) {
        status = run_tool(options, out, file_reporter());
    } else {
        RecordWriter writer(options, out, stream_is_terminal(out));
        SingleNames singles;
        if (!options.printer) {
            writer.single_names = &singles;
            // A page of regular files is written as they are read: its head
            // comes from reading them first, which takes the singles' names.
            if (options.format == SheetFormat::html &&
                std::all_of(options.files.begin(), options.files.end(), can_read_again))
                writer.start_html_page(options.files, singles);
            else
                singles.add_files(options.files);
        }
        status = write_files(options, writer);
        writer.finish();
    }

    const bool written = stream_close(out) == 0;
    const int write_error = written ? 0 : errno;
    if (!written) {
        print_error(std::string(program_name) + ": " +
                    (options.has_output && options.output != "-" ? options.output
                                                                 : std::string("standard output")) +
                    ": Output could not be written completely");
        status = write_error == EPIPE ? exit_pipe_closed : output_failure_status(options);
    }
    return status;
}
