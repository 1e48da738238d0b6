// --fix-checksums -o OUT FILE: a copy of FILE in which the checksum bytes
// that are wrong are set right, and no other byte changes: not the other
// bytes of the records, not what lies between them, not the frame of a MIDI
// file. Each byte set is told on standard output:
//
//   bank.syx: record 1 (32 singles), A3 "Peace": checksum 0x12 set to 0x34 (byte 291)
//
// The records are found by the same walk as everywhere, over the file's bytes
// held in memory; a patch's checksum byte is then found in the file by
// counting the record's bytes from its F0, in the system-exclusive bytes of
// a MIDI file's events, without the real-time bytes that the walk drops.
//
// The copy is written to a new file beside OUT and renamed over it, so that a
// failed write leaves OUT as it was; OUT is never one of the input files, by
// whatever path it is named.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "batch/tools.h"
#include "console/safe_text.h"
#include "dumpfile/checksum.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/file_offsets.h"
#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "platform/file_write.h"
#include "platform/stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The mended copy of a file: its bytes with the wrong checksums set right,
// and the lines that tell each one.
struct Mending {
    const Bytes& bytes;
    const std::vector<std::uint64_t>& offsets;  // of the file's system-exclusive bytes
    const std::string& shown;                   // the file's name as shown
    Bytes fixed;
    std::string report;
    int mended = 0;
    bool placed = true;  // every checksum byte was found in the file

    // Sets right the wrong checksums of the record just read into `store`.
    void record(const RecordWalk& walk, RecordKind kind, const PatchStore& store) {
        // The file offsets of the record's bytes, its head's among them.
        const std::vector<std::uint64_t> at =
            record_offsets(bytes, offsets, walk.record.offset, header_size + walk.record.data_size);
        const std::size_t size = is_multi_kind(kind) ? multi_size : single_size;
        for (int slot = 0; slot < (is_bank_kind(kind) ? slot_count : 1); ++slot) {
            const SlotChecksums sums = slot_checksums(kind, store, slot);
            if (sums.right()) continue;
            const std::size_t index = header_size + (slot + 1) * size - 1;
            // The byte found must be the one the walk read, or nothing is written.
            if (at.empty() || bytes[at[index]] != sums.stored) {
                placed = false;
                continue;
            }
            fixed[at[index]] = sums.computed;
            ++mended;
            report += shown + ": record " + std::to_string(walk.record.number) + " (" +
                      std::string(record_kind_words(kind).contents) + "), ";
            if (is_bank_kind(kind)) report += slot_name(slot) + " ";
            report += '"' + shown_patch_name(slot_patch_name(kind, store, slot)) + "\": checksum " +
                      hex_byte(sums.stored) + " set to " + hex_byte(sums.computed) + " (byte " +
                      std::to_string(at[index]) + ")\n";
        }
    }
};

}  // namespace

int fix_checksums(const BatchOptions& options, const FileReporter& reporter) {
    const std::string& file = options.files.front();
    const std::string name = shown_file_name(file);
    const std::string program = "vellumtone-sheets: ";
    Stream* input = open_dump_file(file, &reporter);
    if (input == nullptr) return 1;
    const Bytes bytes = stream_read_all(input);
    stream_close(input);

    // -o - is standard output, which may be the input file too.
    const bool to_standard_output = options.output == "-";
    FileId in;
    FileId out;
    bool out_known = false;
    if (to_standard_output) {
        Stream* standard_output = stream_open_descriptor(STDOUT_FILENO);
        out_known = stream_identity(standard_output, &out);
        stream_close(standard_output);
    } else {
        out_known = stream_file_id(options.output.c_str(), &out);
    }
    if (stream_file_id(file_open_path(file), &in) && out_known && in == out) {
        reporter.message(program + output_file_name(options.output) + ": is the input file " +
                         name + "; nothing written");
        return 1;
    }

    std::string shown;
    append_name_for_terminal(shown, name);
    const std::vector<std::uint64_t> offsets = sysex_offsets(bytes);
    Mending mending{bytes, offsets, shown, bytes, {}, 0, true};
    PatchStore store{};
    const LoadResult read =
        walk_dump_bytes(bytes, name, store, reporter, [&](const RecordWalk& walk, RecordKind kind) {
            mending.record(walk, kind, store);
            return true;
        });
    if (read == LoadResult::failed) return 1;
    if (!mending.placed) {
        reporter.message(program + name +
                         ": a checksum byte could not be found in the file; nothing written");
        return 1;
    }

    std::string error;
    if (!write_output_file(options.output, mending.fixed, error)) {
        reporter.message(program + output_file_name(options.output) +
                         ": Could not write the mended copy: " + error);
        return 1;
    }
    std::string shown_output;
    append_name_for_terminal(shown_output, output_file_name(options.output));
    const int mended = mending.mended;
    std::string report = mending.report;
    report += mended == 0 ? "no checksum was wrong; " + shown_output + " is a copy of " + shown
                          : std::to_string(mended) + (mended == 1 ? " checksum" : " checksums") +
                                " set right in " + shown_output;
    report += '\n';
    // Standard output holds the mended copy: the report goes beside it.
    std::FILE* told = to_standard_output ? stderr : stdout;
    std::fputs(report.c_str(), told);
    return std::fflush(told) == 0 ? 0 : 1;
}
