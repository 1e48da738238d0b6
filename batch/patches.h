// The patches of dump files held in memory, for the commands of
// vellumtone-sheets that look at many patches at once (CSV, diff, find,
// duplicates) rather than writing each record's sheets as it is read; and the
// names of the singles that a multi's sections play.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dumpfile/patch_store.h"
#include "dumpfile/reader.h"

// One patch as it was read: where it came from and its bytes.
struct LoadedPatch {
    int file = 0;    // index into PatchSet::files
    int record = 0;  // the record's number in the file, from 1
    RecordKind kind = RecordKind::NoRecord;
    // 0 to 31: a bank's slot, or the one that a one-patch dump's number
    // names (0 where it names none).
    int slot = 0;
    RecordHeader head{};                            // the head of its record
    std::array<std::uint8_t, single_size> bytes{};  // single_size or multi_size of them used

    bool is_multi() const { return is_multi_kind(kind); }
    bool is_bank() const { return is_bank_kind(kind); }
    int size() const { return is_multi() ? multi_size : single_size; }
    std::span<const std::uint8_t> data() const {
        return {bytes.data(), static_cast<std::size_t>(size())};
    }
    SingleRecord single() const;
    MultiRecord multi() const;
};

// The patch at `slot` of the record just read into `store`, as record number
// `record` of file number `file`.
void take_patch(LoadedPatch& p, int file, int record, RecordKind kind, const PatchStore& store,
                int slot);

struct PatchSet {
    std::vector<std::string> files;    // as named in messages
    std::vector<LoadedPatch> patches;  // in file order, each record's slots in order
};

// The name a file goes by in messages ("standard input" for "-") and the
// path that opens it.
std::string shown_file_name(const std::string& file);
const char* file_open_path(const std::string& file);

// How a command tells what reading a file finds, as the sheets tell it on
// standard error: a message line, each part of the file passed over, and
// what is wrong with a record read (its closing byte, its checksums). A
// member left empty tells nothing.
struct FileReporter {
    std::function<void(const std::string& text)> message;
    std::function<void(const std::string& file, const SkippedPart& part)> skipped;
    std::function<void(const std::string& file, const RecordWalk& walk, RecordKind kind,
                       const PatchStore& store)>
        record;
};

// How much of a file was read.
enum class LoadResult : std::uint8_t {
    read,    // all of it
    partly,  // its records, with some part of it skipped
    failed,  // it could not be opened or holds no record
};

// Reads every record of the file, every slot of a bank, into the set,
// telling the reporter (if any) what it finds; the file is in `files`
// whatever the result.
LoadResult load_patches(const std::string& file, PatchSet& set, const FileReporter* reporter);

// Called with each record read into the store; false ends the walk. An
// empty one goes on to the end.
using EachRecord = std::function<bool(const RecordWalk& walk, RecordKind kind)>;
// The record walk of one file as every command takes it: the file opened
// (or the reason it cannot be told), each record read into `store`, the
// reporter (if any) told of each part passed over, of each record before
// `each` has it, and of a file without a record; then the file closed.
LoadResult walk_dump_file(const std::string& file, PatchStore& store, const FileReporter* reporter,
                          const EachRecord& each);
// The same over a dump stream already open, named `name` in messages.
LoadResult walk_dump_stream(Stream* stream, const std::string& name, PatchStore& store,
                            const FileReporter* reporter, const EachRecord& each);

// Each patch of the file in turn, as load_patches reads them, handed to
// `each` instead of kept: the set gets the file's name alone.
using EachPatch = std::function<void(const LoadedPatch& p)>;
LoadResult walk_patches(const std::string& file, PatchSet& set, const FileReporter* reporter,
                        const EachPatch& each);

// Whether the file is a regular one, which can be read through more than
// once (standard input and pipes cannot).
bool is_regular_file(const std::string& file);

// The same over a file's bytes held in memory, named `name` in messages,
// for the commands that copy a file and change some of its bytes: the
// reporter told of each part passed over and of a file without a record,
// `each` given each record.
LoadResult walk_dump_bytes(std::span<const std::uint8_t> bytes, const std::string& name,
                           PatchStore& store, const FileReporter& reporter, const EachRecord& each);

// The same as load_patches for bytes in memory (what an instrument sent),
// named `name` in messages.
LoadResult load_patches_from_bytes(const std::string& name, std::span<const std::uint8_t> bytes,
                                   PatchSet& set, const FileReporter* reporter);

// Opens the file as a dump stream; null with the reason told to the
// reporter (if any).
Stream* open_dump_file(const std::string& file, const FileReporter* reporter);

// The name as people read it: trailing blanks dropped, every byte outside
// printable ASCII as its glyph in UTF-8.
std::string shown_patch_name(std::string_view name);
// The same appended to `out`.
void append_shown_patch_name(std::string& out, std::string_view name);
// A number in decimal appended to `out`, as std::to_string writes it.
void append_number(std::string& out, long long number);
std::string patch_name_of(const LoadedPatch& p);
// Where a patch is, for messages and listings:
// bank.syx: record 1 (32 singles), A3 "Peace"
// one.syx: record 1 (one single), D8 of group i "Rim+Snare"
std::string patch_place(const PatchSet& set, const LoadedPatch& p);
// The same appended to `out`.
void append_patch_place(std::string& out, const PatchSet& set, const LoadedPatch& p);

// The singles that multis play. A multi's section names its single by group
// (I or i), bank (A to D) and number (1 to 8), in the memory (internal or
// card) that the multi itself came from. A block dump of singles holds one
// group of one memory: block selector 0x00 group I, 0x20 group i, its 32
// patches banks A to D of 8 each. The memory is byte 6 of the head: 0
// internal, 1 card. Only block dumps name singles: a one-patch dump is a
// sound on its way somewhere, not what a memory holds.
struct SingleNames {
    // [memory 0 or 1][single_assign 0 to 63]: the name as stored, and whether
    // it is known.
    std::array<std::array<std::string, 64>, 2> names;
    std::array<std::array<std::string, 64>, 2> shown;  // each name as shown_patch_name has it
    std::array<std::array<bool, 64>, 2> known{};
    bool any = false;

    // Remembers the single's name when its memory and place are known; the
    // first one found stays.
    void add(const RecordHeader& head, RecordKind kind, int slot, const SingleRecord& r);
    // Every single of every regular file among `files`, read through once and
    // quietly (a file that cannot be read is told when it is read for its
    // sheets). Standard input and pipes are not read ahead.
    void add_files(const std::vector<std::string>& files);
    // Whether the names of both memories' 64 singles are known.
    bool all_known() const;
};

// The names of the singles that the eight sections of a multi play: empty
// where the single is not among the files' patches.
using SectionSingles = std::array<std::string, 8>;
// False when no section's single is known.
bool section_singles(const SingleNames& names, const RecordHeader& head, const MultiRecord& r,
                     SectionSingles& singles);
// Appends "Sections: 1 IA-1 Peace, 2 iB-3 Strings" to `out`: the sections
// that are on, each with its single's name where known. Nothing when no
// section's single is known (as section_singles tells) or no section is on;
// false then.
bool append_sections_line(std::string& out, const SingleNames& names, const RecordHeader& head,
                          const MultiRecord& r);
