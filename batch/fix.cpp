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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/tools.h"
#include "console/safe_text.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/layout.h"
#include "dumpfile/midi_file.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "platform/stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The whole of the open dump stream.
Bytes read_all() {
    Bytes bytes;
    std::uint8_t piece[64 * 1024];
    for (;;) {
        const std::size_t got = stream_read(dump_stream, piece, 1, sizeof(piece));
        bytes.insert(bytes.end(), piece, piece + got);
        if (got < sizeof(piece)) return bytes;
    }
}

// Where the system-exclusive bytes of the file are: every byte of a raw
// file, the bytes of the system-exclusive events of a MIDI file.
std::vector<std::uint64_t> sysex_offsets(const Bytes& bytes) {
    std::vector<std::uint64_t> offsets;
    if (!is_midi_file(bytes.data(), bytes.size())) {
        offsets.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) offsets[i] = i;
        return offsets;
    }
    MidiFileDecoder decoder;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const MidiOutput out = midi_file_feed(decoder, bytes[i], i);
        if (out.kind == MidiOutput::Kind::damage) break;
        if (out.kind == MidiOutput::Kind::sysex_byte) offsets.push_back(out.offset);
    }
    return offsets;
}

// The file offsets of the data bytes of the record whose F0 is at
// `record_offset`: its bytes after the eight of the head, real-time bytes
// left out. Empty when they cannot all be found.
std::vector<std::uint64_t> data_offsets(const Bytes& bytes,
                                        const std::vector<std::uint64_t>& offsets,
                                        std::uint64_t record_offset, std::size_t data_size) {
    std::vector<std::uint64_t> data;
    auto at = std::lower_bound(offsets.begin(), offsets.end(), record_offset);
    if (at == offsets.end() || *at != record_offset) return data;
    std::size_t counted = 0;  // bytes of the record so far, its F0 included
    for (; at != offsets.end() && data.size() < data_size; ++at) {
        if (is_real_time(bytes[*at])) continue;
        if (counted++ >= header_size) data.push_back(*at);
    }
    if (data.size() != data_size) data.clear();
    return data;
}

// Writes `bytes` to `name`: a new file beside it, renamed over it; or, for
// an existing device or pipe, straight into it. False with the reason in
// `error`.
bool write_copy(const std::string& name, const Bytes& bytes, std::string& error) {
    auto write_all = [&](int fd) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    };
    struct stat st;
    const bool exists = ::stat(name.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (::isatty(fd) == 1) {
            ::close(fd);
            error = "it is a terminal";
            return false;
        }
        const bool written = write_all(fd);
        const int write_errno = errno;
        if (::close(fd) != 0 || !written) {
            error = std::strerror(written ? errno : write_errno);
            return false;
        }
        return true;
    }

    // An existing file keeps its place (a link is followed) and its mode; a
    // new one gets the mode the umask leaves.
    std::string target = name;
    mode_t mode = 0;
    if (exists) {
        char resolved[PATH_MAX];
        if (::realpath(name.c_str(), resolved) != nullptr) target = resolved;
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = (slash == std::string::npos ? "" : folder) + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool written = write_all(fd) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int write_errno = errno;
    if (::close(fd) != 0) written = false;
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    error = std::strerror(written ? errno : write_errno);
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace

int fix_checksums(const BatchOptions& options, const FileReporter& reporter) {
    const std::string& file = options.files.front();
    const std::string name = shown_file_name(file);
    const std::string program = "vellumtone-sheets: ";
    if (!open_dump_file(file, &reporter)) return 1;
    const Bytes bytes = read_all();
    close_dump_file();

    struct stat in, out;
    if (::stat(file_open_path(file), &in) == 0 && ::stat(options.output.c_str(), &out) == 0 &&
        in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
        reporter.message(program + options.output + ": is the input file " + name +
                         "; nothing written");
        return 1;
    }

    std::string report;
    std::string shown;
    append_name_for_terminal(shown, name);
    Bytes fixed = bytes;
    int mended = 0;
    const std::vector<std::uint64_t> offsets = sysex_offsets(bytes);
    dump_stream = stream_open_memory_read(bytes.data(), bytes.size());
    RecordWalk walk;
    if (reporter.skipped)
        walk.on_skipped = [&](const SkippedPart& part) { reporter.skipped(name, part); };
    bool placed = true;
    for (;;) {
        const RecordKind kind = next_record(walk);
        if (kind == RecordKind::NoRecord) break;
        const bool multi = is_multi_kind(kind);
        const bool bank = is_bank_kind(kind);
        const std::size_t size = multi ? multi_size : single_size;
        const std::vector<std::uint64_t> data =
            data_offsets(bytes, offsets, walk.record.offset, walk.record.data_size);
        for (int slot = 0; slot < (bank ? slot_count : 1); ++slot) {
            const bool right = multi ? checksum_right(patch_store.multis[slot])
                                     : checksum_right(patch_store.singles[slot]);
            if (right) continue;
            const std::uint8_t stored = multi ? stored_checksum(patch_store.multis[slot])
                                              : stored_checksum(patch_store.singles[slot]);
            const std::uint8_t computed = multi ? computed_checksum(patch_store.multis[slot])
                                                : computed_checksum(patch_store.singles[slot]);
            const std::size_t index = (slot + 1) * size - 1;
            // The byte found must be the one the walk read, or nothing is written.
            if (data.empty() || bytes[data[index]] != stored) {
                placed = false;
                continue;
            }
            fixed[data[index]] = computed;
            ++mended;
            report += shown + ": record " + std::to_string(walk.record.number) + " (" +
                      std::string(record_kind_words(kind).contents) + "), ";
            if (bank) report += slot_name(slot) + " ";
            report += '"' +
                      shown_patch_name(multi ? multi::name(patch_store.multis[slot])
                                             : single::name(patch_store.singles[slot])) +
                      "\": checksum " + hex_byte(stored) + " set to " + hex_byte(computed) +
                      " (byte " + std::to_string(data[index]) + ")\n";
        }
    }
    close_dump_file();
    if (walk.read == 0) {
        reporter.message(name + ": File doesn't match MIDIEX format.");
        return 1;
    }
    if (!placed) {
        reporter.message(program + name +
                         ": a checksum byte could not be found in the file; nothing written");
        return 1;
    }

    std::string error;
    if (!write_copy(options.output, fixed, error)) {
        reporter.message(program + options.output + ": Could not write the mended copy: " + error);
        return 1;
    }
    std::string shown_output;
    append_name_for_terminal(shown_output, options.output);
    report += mended == 0 ? "no checksum was wrong; " + shown_output + " is a copy of " + shown
                          : std::to_string(mended) + (mended == 1 ? " checksum" : " checksums") +
                                " set right in " + shown_output;
    report += '\n';
    std::fputs(report.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
