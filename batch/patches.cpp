#include "batch/patches.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/options.h"
#include "console/safe_text.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/reader.h"
#include "dumpfile/single.h"
#include "platform/stream.h"

SingleRecord LoadedPatch::single() const {
    SingleRecord r{};
    std::copy_n(bytes.begin(), single_size, r.begin());
    return r;
}

MultiRecord LoadedPatch::multi() const {
    MultiRecord r{};
    std::copy_n(bytes.begin(), multi_size, r.begin());
    return r;
}

std::string shown_file_name(const std::string& file) {
    return file == "-" ? "standard input" : file;
}

const char* file_open_path(const std::string& file) {
    return file == "-" ? "/dev/stdin" : file.c_str();
}

namespace {

constexpr int head_memory = 6;  // 0 internal, 1 card
constexpr std::uint8_t singles_group_i = 0x00;
constexpr std::uint8_t singles_group_small_i = 0x20;

}  // namespace

bool open_dump_file(const std::string& file, const FileReporter* reporter) {
    errno = 0;
    dump_stream = stream_open_read(file_open_path(file));
    if (dump_stream != nullptr) return true;
    int error = errno;
    struct stat st;
    if (::stat(file_open_path(file), &st) == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
    // A terminal's bytes are keys, not a dump.
    const std::string reason = error == ENOTTY ? "it is a terminal"
                               : error != 0    ? std::strerror(error)
                                               : "";
    if (reporter != nullptr && reporter->message)
        reporter->message(shown_file_name(file) + ": Could not open input file" +
                          (reason.empty() ? std::string(".") : ": " + reason));
    return false;
}

void close_dump_file() {
    stream_close(dump_stream);
    dump_stream = nullptr;
}

LoadResult load_patches(const std::string& file, PatchSet& set, const FileReporter* reporter) {
    const int index = static_cast<int>(set.files.size());
    const std::string name = shown_file_name(file);
    set.files.push_back(name);
    if (!open_dump_file(file, reporter)) return LoadResult::failed;
    RecordWalk walk;
    if (reporter != nullptr && reporter->skipped)
        walk.on_skipped = [&](const SkippedPart& part) { reporter->skipped(name, part); };
    for (;;) {
        const RecordKind kind = next_record(walk);
        if (kind == RecordKind::NoRecord) break;
        if (reporter != nullptr && reporter->record) reporter->record(name, walk, kind);
        const bool bank = is_bank_kind(kind);
        const int slots = bank ? slot_count : 1;
        for (int slot = 0; slot < slots; ++slot) {
            LoadedPatch p;
            p.file = index;
            p.record = walk.records;
            p.kind = kind;
            p.slot = slot;
            p.head = patch_store.header;
            if (is_multi_kind(kind))
                std::copy_n(patch_store.multis[slot].begin(), multi_size, p.bytes.begin());
            else
                p.bytes = patch_store.singles[slot];
            set.patches.push_back(p);
        }
    }
    close_dump_file();
    if (walk.read == 0) {
        if (reporter != nullptr && reporter->message)
            reporter->message(name + ": File doesn't match MIDIEX format.");
        return LoadResult::failed;
    }
    return walk.incomplete ? LoadResult::partly : LoadResult::read;
}

std::string shown_patch_name(std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    std::string out;
    append_glyphs(out, name);
    return out;
}

std::string patch_name_of(const LoadedPatch& p) {
    return p.is_multi() ? multi::name(p.multi()) : single::name(p.single());
}

std::string patch_place(const PatchSet& set, const LoadedPatch& p) {
    std::string out;
    append_name_for_terminal(out, set.files[p.file]);
    out += ": record " + std::to_string(p.record) + " (";
    out += record_kind_words(p.kind).contents;
    out += "), ";
    if (p.is_bank()) out += slot_name(p.slot) + " ";
    out += '"' + shown_patch_name(patch_name_of(p)) + '"';
    return out;
}

void SingleNames::add(const RecordHeader& head, RecordKind kind, int slot, const SingleRecord& r) {
    const int memory = head[head_memory];
    if (memory != 0 && memory != 1) return;
    if (kind != RecordKind::SingleBank) return;
    int assign = -1;
    if (head[header_number] == singles_group_i)
        assign = slot;
    else if (head[header_number] == singles_group_small_i)
        assign = slot_count + slot;
    if (assign < 0 || known[memory][assign]) return;
    names[memory][assign] = single::name(r);
    known[memory][assign] = true;
    any = true;
}

void SingleNames::add_files(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        struct stat st;
        if (file == "-" || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!open_dump_file(file, nullptr)) continue;
        RecordWalk walk;
        for (;;) {
            const RecordKind kind = next_record(walk);
            if (kind == RecordKind::NoRecord) break;
            if (kind == RecordKind::SingleBank)
                for (int slot = 0; slot < slot_count; ++slot)
                    add(patch_store.header, kind, slot, patch_store.singles[slot]);
        }
        close_dump_file();
    }
}

bool section_singles(const SingleNames& names, const RecordHeader& head, const MultiRecord& r,
                     SectionSingles& singles) {
    singles = {};
    const int memory = head[head_memory];
    if (!names.any || (memory != 0 && memory != 1)) return false;
    bool found = false;
    for (int s = 0; s < multi::section_total; ++s) {
        const int assign = multi::single_assign(r, s);
        if (!names.known[memory][assign]) continue;
        singles[s] = names.names[memory][assign];
        found = true;
    }
    return found;
}

std::string sections_line(const MultiRecord& r, const SectionSingles& singles) {
    std::string line;
    for (int s = 0; s < multi::section_total; ++s) {
        if (multi::section_off(r, s)) continue;
        line += line.empty() ? "Sections: " : ", ";
        line += std::to_string(s + 1);
        line += ' ';
        line += multi::single_assign_text(r, s);
        const std::string name = shown_patch_name(singles[s]);
        if (!name.empty()) {
            line += ' ';
            line += name;
        }
    }
    return line;
}
