/*
 * Reads patches out of dump files, open streams and blocks of bytes, and words where a patch is
 * and what it is called. The reading functions open a stream, pass it to walk_dump_stream and
 * close it afterwards. The store there holds just the record being handled, so take_patch copies a
 * patch out of it inside the callback. SingleNames is filled from bank records first; the two
 * section functions then look a multi's singles up in it by memory and assign number.
 */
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

// Copies just the first multi_size bytes, the part that take_patch fills for a multi. Check
// is_multi() before choosing between this and single().
MultiRecord LoadedPatch::multi() const {
    MultiRecord r{};
    std::copy_n(bytes.begin(), multi_size, r.begin());
    return r;
}

void take_patch(LoadedPatch& p, int file, int record, RecordKind kind, const PatchStore& store,
                int slot) {
    p.file = file;
    p.record = record;
    p.kind = kind;
    // `slot` is the place in the store, which is 0 for a one-patch record; the slot kept in the
    // patch comes from the head instead.
    p.slot = patch_slot(kind, store.header, slot);
    p.head = store.header;
    // A multi overwrites just the first multi_size bytes. When `p` is used again after a single,
    // the old bytes stay behind them, so read a patch through data() or size() and not through the
    // whole array.
    if (is_multi_kind(kind))
        std::copy_n(store.multis[slot].begin(), multi_size, p.bytes.begin());
    else
        p.bytes = store.singles[slot];
}

std::string shown_file_name(const std::string& file) {
    return file == "-" ? "standard input" : file;
}

// For any name but "-" the pointer is into `file` itself, so it is good only while that string
// lives unchanged.
const char* file_open_path(const std::string& file) {
    return file == "-" ? "/dev/stdin" : file.c_str();
}

Stream* open_dump_file(const std::string& file, const FileReporter* reporter) {
    // Cleared first, so that a failure which sets no errno is told without a reason and not with
    // one left from an earlier call.
    errno = 0;
    Stream* stream = stream_open_read(file_open_path(file));
    if (stream != nullptr) return stream;
    // Kept before stat runs, since stat may set errno itself.
    int error = errno;
    struct stat st;
    // For a directory the reason is told as EISDIR, whatever the failed open left in errno.
    if (::stat(file_open_path(file), &st) == 0 && S_ISDIR(st.st_mode)) error = EISDIR;
    // A terminal's bytes are keys, not a dump.
    const std::string reason = error == ENOTTY ? "it is a terminal"
                               : error != 0    ? std::strerror(error)
                                               : "";
    if (reporter != nullptr && reporter->message)
        reporter->message(shown_file_name(file) + ": Could not open input file" +
                          (reason.empty() ? std::string(".") : ": " + reason));
    return nullptr;
}

LoadResult walk_dump_stream(Stream* stream, const std::string& name, PatchStore& store,
                            const FileReporter* reporter, const EachRecord& each) {
    RecordWalk walk;
    // The callback holds references to `name` and `reporter`, which both outlive the walk below.
    if (reporter != nullptr && reporter->skipped)
        walk.on_skipped = [&](const SkippedPart& part) { reporter->skipped(name, part); };
    const WalkEnd end = walk_records(walk, stream, store, [&](RecordKind kind) {
        if (reporter != nullptr && reporter->record) reporter->record(name, walk, kind, store);
        // The return value decides whether the walk goes on: an empty `each` gives true, and a
        // false from `each` stops it, which then counts as partly read.
        return !each || each(walk, kind);
    });
    switch (end) {
        case WalkEnd::all_read:
            return LoadResult::read;
        case WalkEnd::partly_read:
        case WalkEnd::stopped:  // not all of it: it was given up while it waited
            return LoadResult::partly;
        // Leaves the switch for the message below; the other results return without one, as their
        // findings were told during the walk.
        case WalkEnd::no_record:
            break;
    }
    if (reporter != nullptr && reporter->message)
        reporter->message(name + ": " + no_record_message);
    return LoadResult::failed;
}

LoadResult walk_dump_file(const std::string& file, PatchStore& store, const FileReporter* reporter,
                          const EachRecord& each) {
    Stream* stream = open_dump_file(file, reporter);
    if (stream == nullptr) return LoadResult::failed;
    const LoadResult result =
        walk_dump_stream(stream, shown_file_name(file), store, reporter, each);
    stream_close(stream);
    return result;
}

LoadResult walk_dump_bytes(std::span<const std::uint8_t> bytes, const std::string& name,
                           PatchStore& store, const FileReporter& reporter,
                           const EachRecord& each) {
    // A reporter without its `record` member, so what is wrong with a record is not told on this
    // path, while messages and skipped parts still are.
    FileReporter told;
    told.message = reporter.message;
    told.skipped = reporter.skipped;
    Stream* memory = stream_open_memory_read(bytes.data(), bytes.size());
    const LoadResult result = walk_dump_stream(memory, name, store, &told, each);
    stream_close(memory);
    return result;
}

namespace {

// Every patch of the open dump stream to `each`, as file number `index`
// named `name`.
LoadResult patches_of_stream(Stream* stream, int index, const std::string& name,
                             const FileReporter* reporter, const EachPatch& each) {
    // One store and one patch serve the whole stream. `each` gets a reference to the same `p`
    // every time, so it must copy what it wants to keep before it returns.
    PatchStore store{};
    LoadedPatch p;
    return walk_dump_stream(stream, name, store, reporter,
                            [&](const RecordWalk& walk, RecordKind kind) {
                                // A bank record gives 32 patches from slots 0 to 31; any other
                                // kind gives one, at store slot 0.
                                const int slots = is_bank_kind(kind) ? slot_count : 1;
                                for (int slot = 0; slot < slots; ++slot) {
                                    take_patch(p, index, walk.records, kind, store, slot);
                                    each(p);
                                }
                                return true;
                            });
}

}  // namespace

LoadResult walk_patches(const std::string& file, PatchSet& set, const FileReporter* reporter,
                        const EachPatch& each) {
    // Taken before the name is added, so it is the index that the name gets: with two files in the
    // set the new one is number 2. The name goes in before the open, so a file that fails still
    // keeps its number.
    const int index = static_cast<int>(set.files.size());
    set.files.push_back(shown_file_name(file));
    Stream* stream = open_dump_file(file, reporter);
    if (stream == nullptr) return LoadResult::failed;
    // The name is passed as a reference into set.files, so `each` must not add files to the set
    // during the walk: growth could move the string.
    const LoadResult result = patches_of_stream(stream, index, set.files.back(), reporter, each);
    stream_close(stream);
    return result;
}

LoadResult load_patches(const std::string& file, PatchSet& set, const FileReporter* reporter) {
    // push_back makes the copy that must outlive the shared patch of the walk.
    return walk_patches(file, set, reporter,
                        [&](const LoadedPatch& p) { set.patches.push_back(p); });
}

LoadResult load_patches_from_bytes(const std::string& name, std::span<const std::uint8_t> bytes,
                                   PatchSet& set, const FileReporter* reporter) {
    const int index = static_cast<int>(set.files.size());
    // The name is taken as it stands: a "-" here is not turned into "standard input", as it is for
    // files.
    set.files.push_back(name);
    Stream* stream = stream_open_memory_read(bytes.data(), bytes.size());
    if (stream == nullptr) return LoadResult::failed;
    const LoadResult result = patches_of_stream(
        stream, index, name, reporter, [&](const LoadedPatch& p) { set.patches.push_back(p); });
    stream_close(stream);
    return result;
}

bool is_regular_file(const std::string& file) {
    struct stat st;
    // "-" is refused before stat, because it stands for standard input even where a file of that
    // name exists. stat follows links, so a link to a regular file counts as one.
    return file != "-" && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string shown_patch_name(std::string_view name) {
    std::string out;
    append_shown_patch_name(out, name);
    return out;
}

// Shortens its own view of the name, not the caller's text. A name of blanks alone appends
// nothing.
void append_shown_patch_name(std::string& out, std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    append_glyphs(out, name);
}

void append_number(std::string& out, long long number) {
    if (number >= 0 && number < 10) {
        out += static_cast<char>('0' + number);
        return;
    }
    // Written from the last digit back; most numbers here are short.
    char digits[24];
    // Starts one past the end and moves down. The longest number has 19 digits and a sign, so 24
    // characters are enough.
    char* at = digits + sizeof digits;
    // Negated as unsigned, because the lowest long long has no positive counterpart and negating
    // it as signed would overflow.
    unsigned long long rest = number < 0 ? 0 - static_cast<unsigned long long>(number)
                                         : static_cast<unsigned long long>(number);
    // For -120 this writes 0, 2 and 1 from right to left, and the sign goes in front afterwards.
    do {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0) *--at = '-';
    out.append(at, digits + sizeof digits);
}

std::string patch_name_of(const LoadedPatch& p) {
    return p.is_multi() ? multi::name(p.multi()) : single::name(p.single());
}

std::string patch_place(const PatchSet& set, const LoadedPatch& p) {
    std::string out;
    append_patch_place(out, set, p);
    return out;
}

void append_patch_place(std::string& out, const PatchSet& set, const LoadedPatch& p) {
    // What the patches of a record share ("FILE: record N (KIND), ", the
    // file's name as shown), made once for the many patches of a record.
    thread_local bool made = false;
    // Each thread keeps its own copy of these, so no lock is needed.
    thread_local std::string named_file, shown_file, record_place;
    thread_local int named_record = 0;
    thread_local RecordKind named_kind = RecordKind::NoRecord;
    // Compared by the file's name and not by its index, since another set may have a different
    // file at the same index.
    const bool same_file = made && named_file == set.files[p.file];
    if (!same_file || named_record != p.record || named_kind != p.kind) {
        if (!same_file) {
            named_file = set.files[p.file];
            shown_file.clear();
            append_name_for_terminal(shown_file, named_file);
        }
        // A new record of the same file comes here too, but uses the shown file name already made.
        named_record = p.record;
        named_kind = p.kind;
        record_place = shown_file;
        record_place += ": record ";
        append_number(record_place, p.record);
        record_place += " (";
        record_place += record_kind_words(p.kind).contents;
        record_place += "), ";
        made = true;
    }
    out += record_place;
    if (p.is_bank()) {
        // Eight patches to a bank letter: slot 10 gives 10 / 8 = 1 and 10 % 8 = 2, so B3.
        out += static_cast<char>('A' + p.slot / 8);
        out += static_cast<char>('1' + p.slot % 8);
        out += ' ';
    } else if (const std::string place = one_patch_place(p.kind, p.head); !place.empty()) {
        out += place;
        out += ' ';
    }
    out += '"';
    // Both kinds begin with their name.
    append_shown_patch_name(out, patch_name_view(p.bytes));
    out += '"';
}

void SingleNames::add(const RecordHeader& head, RecordKind kind, int slot, const SingleRecord& r) {
    const int memory = head[head_memory];
    // The memory is used as an index into arrays of two, so any other value must be turned away
    // here.
    if (memory != 0 && memory != 1) return;
    if (kind != RecordKind::SingleBank) return;
    int assign = -1;
    if (head[head_number] == singles_block_i)
        assign = slot;
    else if (head[head_number] == singles_block_small_i)
        assign = slot_count + slot;
    if (assign < 0 || known[memory][assign]) return;
    names[memory][assign] = single::name(r);
    shown[memory][assign] = shown_patch_name(names[memory][assign]);
    known[memory][assign] = true;
    any = true;
}

bool SingleNames::all_known() const {
    for (const auto& memory : known)
        for (const bool name : memory)
            if (!name) return false;
    return true;
}

void SingleNames::add_files(const std::vector<std::string>& files) {
    // Once every name is known, what follows can change none of them.
    for (const std::string& file : files) {
        // Asked before each file, so the files left over are not even opened.
        if (all_known()) return;
        if (!is_regular_file(file)) continue;
        PatchStore store{};
        // With no reporter the walk is silent.
        walk_dump_file(file, store, nullptr, [&](const RecordWalk&, RecordKind kind) {
            if (kind != RecordKind::SingleBank) return true;
            for (int slot = 0; slot < slot_count; ++slot)
                add(store.header, kind, slot, store.singles[slot]);
            // Ends this file's walk once the last missing name is in.
            return !all_known();
        });
    }
}

bool section_singles(const SingleNames& names, const RecordHeader& head, const MultiRecord& r,
                     SectionSingles& singles) {
    // Cleared before any return, so the caller finds no names of an earlier multi even when the
    // result is false.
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

bool append_sections_line(std::string& out, const SingleNames& names, const RecordHeader& head,
                          const MultiRecord& r) {
    const int memory = head[head_memory];
    if (!names.any || (memory != 0 && memory != 1)) return false;
    bool known = false;
    // Settled before anything is written, so `out` stays untouched when no name is known. Sections
    // that are off count here too: if only such a section's single is known, the line still lists
    // the sections that are on, without names.
    for (int s = 0; s < multi::section_total && !known; ++s)
        known = names.known[memory][multi::single_assign(r, s)];
    if (!known) return false;
    // The line is made in a block of its own and appended whole: "Sections: "
    // and eight sections of ", 8 iD-8 " each, with their names.
    char line[10 + multi::section_total * 9];
    // How much of `line` waits to be appended; `put` does not check for room, so new text in the
    // line needs a larger block.
    std::size_t length = 0;
    const auto put = [&](std::string_view text) {
        std::memcpy(line + length, text.data(), text.size());
        length += text.size();
    };
    bool any = false;
    for (int s = 0; s < multi::section_total; ++s) {
        if (multi::section_off(r, s)) continue;
        put(any ? ", " : "Sections: ");
        any = true;
        const std::array<char, 4> assign = multi::single_assign_chars(r, s);
        const char section[] = {
            static_cast<char>('1' + s), ' ', assign[0], assign[1], assign[2], assign[3]};
        put({section, sizeof section});
        const int single = multi::single_assign(r, s);
        // A name of blanks alone is empty once shown, and is left out together with the blank
        // before it.
        if (!names.known[memory][single] || names.shown[memory][single].empty()) continue;
        line[length++] = ' ';
        // The waiting text goes out ahead of the name, and the block starts again from empty. The
        // name itself never enters the block, so its length does not matter.
        out.append(line, length);
        out += names.shown[memory][single];
        length = 0;
    }
    // What was written after the last name; nothing at all when every section is off.
    out.append(line, length);
    return any;
}
