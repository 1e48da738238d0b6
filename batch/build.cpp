// Writing dump files: a copy of one file with new heads or names, and a bank
// of 32 built from the patches of many files, with the multi bank whose
// sections follow their singles.
//
// A copy is made byte by byte: the file is read whole, its records found by
// the walk as everywhere, and only the bytes that change are changed in the
// copy (the head bytes, a name and the checksum of its patch, a section's
// single and the checksum), found in the file by counting each record's bytes
// from its F0 as --fix-checksums counts them. Everything else, other messages
// and a MIDI file's frame among it, stays as it was. A built bank is a new
// block dump: its head, the 32 patches with their checksums set, F7.
//
// Every file is written beside its target and renamed over it, and never
// over one of the files read, by whatever path it is named.
#include "batch/build.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "batch/names.h"
#include "batch/tools.h"
#include "console/safe_text.h"
#include "dumpfile/dump_parts.h"
#include "dumpfile/file_offsets.h"
#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/reader.h"
#include "dumpfile/single.h"
#include "platform/file_write.h"
#include "platform/stream.h"

namespace {

using DumpBytes = std::vector<std::uint8_t>;

constexpr const char* program = "vellumtone-sheets: ";

// Group i: block selector 0x20; in a single's patch number, bit 5.
constexpr std::uint8_t group_i_bit = singles_block_small_i;
constexpr int singles_per_group = 32;

std::string head_text(const RecordHeader& head) {
    std::string text;
    char byte[4];
    for (std::size_t i = 0; i < head.size(); ++i) {
        std::snprintf(byte, sizeof(byte), "%s%02X", i == 0 ? "" : " ", head[i]);
        text += byte;
    }
    return text;
}

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Whether `output` is one of `inputs` by whatever path; told when it is.
// "-" is standard output, which may be an input too.
bool output_is_input(const std::string& output, const std::vector<std::string>& inputs,
                     const FileReporter& reporter) {
    FileId out;
    if (output == "-") {
        Stream* standard_output = stream_open_descriptor(STDOUT_FILENO);
        const bool known = stream_identity(standard_output, &out);
        stream_close(standard_output);
        if (!known) return false;
    } else if (!stream_file_id(output.c_str(), &out)) {
        return false;
    }
    for (const std::string& input : inputs) {
        FileId in;
        if (stream_file_id(file_open_path(input), &in) && in == out) {
            reporter.message(program + output_file_name(output) + ": is the input file " +
                             shown_file_name(input) + "; nothing written");
            return true;
        }
    }
    return false;
}

bool write_output(const std::string& output, const DumpBytes& bytes, const FileReporter& reporter) {
    std::string error;
    if (write_output_file(output, bytes, error)) return true;
    reporter.message(program + output_file_name(output) + ": Could not write it: " + error);
    return false;
}

// Tells the report on standard output, or beside it where standard output
// holds a dump written; the exit status.
int tell(const std::string& report, bool dump_on_standard_output) {
    std::FILE* told = dump_on_standard_output ? stderr : stdout;
    std::fputs(report.c_str(), told);
    return std::fflush(told) == 0 ? 0 : 1;
}

// The bytes of a single or a multi (held in the room of a single), its
// checksum set right.
std::vector<std::uint8_t> sealed_patch(const SingleRecord& patch, bool multi) {
    if (!multi) {
        SingleRecord r = patch;
        r.back() = computed_checksum(r);
        return {r.begin(), r.end()};
    }
    MultiRecord r{};
    std::copy_n(patch.begin(), multi_size, r.begin());
    r.back() = computed_checksum(r);
    return {r.begin(), r.end()};
}

// One record of a file read whole: where each of its bytes is in the file
// (its head from the F0, then its data), and its patches.
struct FileRecord {
    int number = 0;
    RecordKind kind = RecordKind::NoRecord;
    RecordHeader head{};
    std::vector<std::uint64_t> at;
    std::vector<SingleRecord> patches;  // single_size or multi_size bytes of each used

    int patch_size() const { return is_multi_kind(kind) ? multi_size : single_size; }
    // The file offset of byte `i` of patch `slot`.
    std::uint64_t byte_at(int slot, int i) const {
        return at[header_size + static_cast<std::size_t>(slot * patch_size() + i)];
    }
};

// A file read whole, and its copy as it will be written.
struct EditedFile {
    std::string name;  // as shown
    DumpBytes bytes;
    DumpBytes copy;
    std::vector<FileRecord> records;

    // A patch's bytes into the copy, its checksum set right.
    void put(const FileRecord& r, int slot, const SingleRecord& patch) {
        const std::vector<std::uint8_t> sealed = sealed_patch(patch, is_multi_kind(r.kind));
        for (int i = 0; i < r.patch_size(); ++i) copy[r.byte_at(slot, i)] = sealed[i];
    }
};

// Writes the copy of the file to `output` and tells the report's lines,
// then "`done` in OUTPUT"; the exit status.
int write_copy(const std::string& output, const EditedFile& f, const FileReporter& reporter,
               const std::string& report, const std::string& done) {
    if (!write_output(output, f.copy, reporter)) return 1;
    std::string shown_output;
    append_name_for_terminal(shown_output, output_file_name(output));
    return tell(report + done + " in " + shown_output + "\n", output == "-");
}

// Reads the file and finds its records; false with the reason told.
bool read_records(const std::string& file, const FileReporter& reporter, EditedFile& f) {
    f.name = shown_file_name(file);
    Stream* input = open_dump_file(file, &reporter);
    if (input == nullptr) return false;
    f.bytes = stream_read_all(input);
    stream_close(input);
    f.copy = f.bytes;
    const std::vector<std::uint64_t> offsets = sysex_offsets(f.bytes);
    bool placed = true;
    PatchStore store{};
    auto each = [&](const RecordWalk& walk, RecordKind kind) {
        FileRecord r;
        r.number = walk.record.number;
        r.kind = kind;
        r.head = store.header;
        r.at = record_offsets(f.bytes, offsets, walk.record.offset,
                              header_size + walk.record.data_size);
        const int patches = is_bank_kind(kind) ? slot_count : 1;
        for (int slot = 0; slot < patches; ++slot) {
            SingleRecord p{};
            if (is_multi_kind(kind))
                std::copy_n(store.multis[slot].begin(), multi_size, p.begin());
            else
                p = store.singles[slot];
            r.patches.push_back(p);
        }
        // The bytes found must be the ones the walk read.
        bool same = !r.at.empty();
        for (int i = 0; same && i < header_size; ++i) same = f.bytes[r.at[i]] == r.head[i];
        for (int slot = 0; same && slot < patches; ++slot)
            for (int i = 0; same && i < r.patch_size(); ++i)
                same = f.bytes[r.byte_at(slot, i)] == r.patches[slot][i];
        if (!same) placed = false;
        f.records.push_back(std::move(r));
        return true;
    };
    if (walk_dump_bytes(f.bytes, f.name, store, reporter, each) == LoadResult::failed) return false;
    if (!placed) {
        reporter.message(program + f.name +
                         ": the bytes of a record could not be found in the file; nothing "
                         "written");
        return false;
    }
    return true;
}

std::string record_place(const EditedFile& f, const FileRecord& r) {
    std::string place;
    append_name_for_terminal(place, f.name);
    return place + ": record " + std::to_string(r.number) + " (" +
           std::string(record_kind_words(r.kind).contents) + ")";
}

std::string name_of(const SingleRecord& bytes) {
    return patch_name(bytes);
}

// The name as the sheets and the CSV show it.
std::string shown_name(const std::string& stored) {
    std::string shown;
    append_glyphs(shown, stored);
    return shown;
}

// A name to give: where it goes, and the name.
struct NameChange {
    int record = 0;  // 0: the first bank, or the one patch
    int slot = 0;
    std::string name;
    std::string source;              // "--rename" or "names.csv: line 3"
    const NameLine* line = nullptr;  // of the names file, if it comes from one
};

// The names that the options give, in order: the names file's, then each
// --rename. Rows of a table that names several files keep only those of
// `file` (by its path or its name alone). False with the reason told.
bool name_changes(const BatchOptions& options, const std::string& file,
                  std::vector<NameChange>& changes, std::vector<NameLine>& lines,
                  const FileReporter& reporter) {
    if (!options.names_file.empty()) {
        std::string error;
        if (!read_names_file(options.names_file, lines, error)) {
            reporter.message(program + error);
            return false;
        }
        std::set<std::string> files;
        for (const NameLine& line : lines)
            if (!line.file.empty()) files.insert(line.file);
        for (const NameLine& line : lines) {
            if (files.size() > 1 && !file.empty() && line.file != file &&
                base_name(line.file) != base_name(file))
                continue;
            changes.push_back({line.record, line.slot, line.name,
                               options.names_file + ": line " + std::to_string(line.line), &line});
        }
    }
    for (const Rename& r : options.renames)
        changes.push_back({r.record, r.slot, r.name, "--rename"});
    return true;
}

// Gives the patch its new name unless it has it already (as the CSV shows
// names, trailing blanks aside); the line told, or the reason it cannot be.
// Returns false for a name that cannot be stored.
bool rename_patch(SingleRecord& patch, const NameChange& change, std::string& told,
                  const FileReporter& reporter) {
    const std::string old_name = name_of(patch);
    if (change.name == shown_name(old_name) ||
        trimmed(change.name) == trimmed(shown_name(old_name)))
        return true;
    std::string why;
    if (!storable_name(change.name, why)) {
        reporter.message(program + change.source + ", " + slot_name(change.slot) + ": " + why +
                         "; nothing written");
        return false;
    }
    store_name(patch, change.name);
    told = '"' + shown_patch_name(old_name) + "\" renamed \"" + trimmed(change.name) + '"';
    return true;
}

// The name of a SOURCE cut before its ending at `at`: what is left is the
// source's file; whether it is a file, as which the name is read.
bool file_before(std::string& rest, std::size_t at, PatchSource& source) {
    rest.erase(at);
    source.file = rest;
    return is_file(rest);
}

}  // namespace

PatchSource patch_source(const std::string& arg, bool placed) {
    PatchSource source;
    source.file = arg;
    if (is_file(arg)) return source;
    std::string rest = arg;
    if (placed) {
        const std::size_t equals = rest.rfind('=');
        if (equals != std::string::npos) {
            const int place = parse_slot_name(std::string_view(rest).substr(equals + 1));
            if (place >= 0) {
                source.place = place;
                if (file_before(rest, equals, source)) return source;
            }
        }
    }
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return source;
    const std::string slots = rest.substr(colon + 1);
    const std::size_t dash = slots.find('-');
    const int first = parse_slot_name(slots.substr(0, dash));
    const int last = dash == std::string::npos ? first : parse_slot_name(slots.substr(dash + 1));
    if (first < 0 || last < first) return source;
    source.first = first;
    source.last = last;
    if (file_before(rest, colon, source)) return source;
    const std::size_t record_colon = rest.rfind(':');
    if (record_colon == std::string::npos) return source;
    const std::string number = rest.substr(record_colon + 1);
    if (number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string::npos || std::stoi(number) == 0)
        return source;
    source.record = std::stoi(number);
    file_before(rest, record_colon, source);
    return source;
}

int retarget_copy(const BatchOptions& options, const FileReporter& reporter) {
    const std::string& file = options.files.front();
    if (output_is_input(options.output, {file}, reporter)) return 1;
    EditedFile f;
    if (!read_records(file, reporter, f)) return 1;
    std::string report;
    int changed = 0;
    for (const FileRecord& r : f.records) {
        RecordHeader head = r.head;
        if (options.channel >= 0) head[head_channel] = static_cast<std::uint8_t>(options.channel);
        if (options.memory >= 0) head[head_memory] = static_cast<std::uint8_t>(options.memory);
        // The group is that of singles: a bank's block selector, a one-patch
        // single's bit 5 of its number.
        const std::uint8_t group = options.group == 1 ? group_i_bit : 0;
        if (options.group >= 0 && r.kind == RecordKind::SingleBank) head[head_number] = group;
        if (options.group >= 0 && r.kind == RecordKind::OneSingle)
            head[head_number] =
                static_cast<std::uint8_t>((head[head_number] & ~group_i_bit) | group);
        if (head == r.head) continue;
        for (int i = 0; i < header_size; ++i) f.copy[r.at[i]] = head[i];
        ++changed;
        report +=
            record_place(f, r) + ": head " + head_text(r.head) + " -> " + head_text(head) + "\n";
    }
    return write_copy(options.output, f, reporter, report,
                      std::to_string(changed) + (changed == 1 ? " head" : " heads") + " rewritten");
}

int rename_copy(const BatchOptions& options, const FileReporter& reporter) {
    const std::string& file = options.files.front();
    std::vector<std::string> inputs = {file};
    if (!options.names_file.empty()) inputs.push_back(options.names_file);
    if (output_is_input(options.output, inputs, reporter)) return 1;
    EditedFile f;
    if (!read_records(file, reporter, f)) return 1;
    std::vector<NameChange> changes;
    std::vector<NameLine> lines;
    if (!name_changes(options, file, changes, lines, reporter)) return 1;

    // Record 0 is the first bank, or the file's one patch.
    const FileRecord* first_bank = nullptr;
    for (const FileRecord& r : f.records)
        if (is_bank_kind(r.kind)) {
            first_bank = &r;
            break;
        }
    if (first_bank == nullptr && f.records.size() == 1) first_bank = &f.records.front();

    std::string report;
    int renamed = 0;
    std::map<std::pair<int, int>, SingleRecord> patches;  // (record index, slot): as renamed
    for (const NameChange& change : changes) {
        const FileRecord* r = first_bank;
        if (change.record > 0) {
            r = nullptr;
            for (const FileRecord& candidate : f.records)
                if (candidate.number == change.record) r = &candidate;
        }
        const std::string where = program + change.source + ", " + slot_name(change.slot) + ": ";
        if (r == nullptr) {
            reporter.message(where + f.name +
                             (change.record > 0
                                  ? " has no record " + std::to_string(change.record)
                                  : std::string(" holds no bank: name the record as N:SLOT")) +
                             "; nothing written");
            return 1;
        }
        if (!is_bank_kind(r->kind) && change.slot != 0) {
            reporter.message(where + "record " + std::to_string(r->number) +
                             " holds one patch, A1; nothing written");
            return 1;
        }
        const auto key = std::make_pair(static_cast<int>(r - f.records.data()), change.slot);
        if (patches.count(key) == 0) patches[key] = r->patches[change.slot];
        std::string told;
        if (!rename_patch(patches[key], change, told, reporter)) return 1;
        if (told.empty()) continue;
        report += record_place(f, *r) + ", " +
                  (is_bank_kind(r->kind) ? slot_name(change.slot) + " " : std::string()) + told +
                  "\n";
    }
    // A patch named twice counts once, and not at all where its last name is
    // the one it had.
    for (const auto& [key, patch] : patches) {
        const SingleRecord& before = f.records[key.first].patches[key.second];
        if (!std::equal(patch.begin(), patch.begin() + patch_name_length, before.begin()))
            ++renamed;
        f.put(f.records[key.first], key.second, patch);
    }
    return write_copy(
        options.output, f, reporter, report,
        std::to_string(renamed) + (renamed == 1 ? " patch" : " patches") + " renamed");
}

namespace {

// A patch of the new bank: where it came from.
struct Placed {
    const PatchSet* set = nullptr;
    const LoadedPatch* patch = nullptr;
};

// The patches of a bank record of the set: its record N, or its first bank.
// Null when there is none, with `why` set.
const LoadedPatch* bank_start(const PatchSet& set, int record, std::string& why) {
    for (const LoadedPatch& p : set.patches) {
        if (record > 0 && p.record != record) continue;
        if (p.is_bank()) return &p;
        if (record > 0) {
            why = set.files.front() + " record " + std::to_string(record) +
                  " holds one patch, not a bank";
            return nullptr;
        }
    }
    why = record > 0 ? set.files.front() + " has no record " + std::to_string(record)
                     : set.files.front() + " holds no bank, so it has no slots";
    return nullptr;
}

// A memory, and a group, in words.
std::string memory_words(int memory) {
    return memory == 1 ? "the card" : "internal memory";
}

// The single's place in its memory: 0 to 63 (IA-1 to iD-8), from a bank of
// singles; -1 for a single whose place is not known (a one-patch dump).
int single_place(const LoadedPatch& p) {
    if (p.kind != RecordKind::SingleBank || p.head[head_memory] > 1) return -1;
    const int group = p.head[head_number] == group_i_bit ? 1 : 0;
    if (p.head[head_number] != 0 && p.head[head_number] != group_i_bit) return -1;
    return group * singles_per_group + p.slot;
}

std::string assign_text(int assign) {
    MultiRecord r{};
    r[multi::single_assign_array] = static_cast<std::uint8_t>(assign);
    return multi::single_assign_text(r, 0);
}

// A patch that a SOURCE picks, and the slot it asks for.
struct Pick {
    Placed from;
    int place;  // -1: the next free slot
};

// A bank on its way: the files read, the patches picked and their slots in
// the new bank, its head and its patches as they will be written, and the
// copy of the multis that follow them. Each step that can fail tells why and
// returns false; nothing is written before the last.
struct Build {
    const BatchOptions& options;
    const FileReporter& reporter;
    std::map<std::string, PatchSet> sets;  // every file read once
    std::vector<std::string> inputs;       // the files read, in the order named
    std::vector<Pick> picks;
    int kind = -1;  // 0 singles, 1 multis: that of the first patch
    bool multis = false;
    std::array<Placed, slot_count> bank{};
    const LoadedPatch* base = nullptr;  // the first patch of the base's bank
    RecordHeader head{};
    std::array<SingleRecord, slot_count> patches{};
    std::string renamed;  // a line for each patch renamed
    EditedFile multi_file;
    std::string moved;  // a line for each section that follows its single
    int sections_moved = 0;

    Build(const BatchOptions& o, const FileReporter& r) : options(o), reporter(r) {}

    bool fail(const std::string& text) const {
        reporter.message(std::string(program) + "--build: " + text + "; nothing written");
        return false;
    }

    // The patches of the file, read the first time it is named; null when
    // it cannot be read (told as it is read).
    const PatchSet* load(const std::string& file) {
        auto found = sets.find(file);
        if (found != sets.end()) return &found->second;
        PatchSet& set = sets[file];
        inputs.push_back(file);
        if (load_patches(file, set, &reporter) == LoadResult::failed) return nullptr;
        return &set;
    }

    // The patches that SOURCE `arg` names in `set`, in order: all those of
    // the first patch's kind, or the slots of a bank.
    bool source_patches(const std::string& arg, const PatchSource& source, const PatchSet& set,
                        std::vector<const LoadedPatch*>& found) {
        if (source.first < 0) {
            for (const LoadedPatch& p : set.patches) {
                if (kind < 0) kind = p.is_multi() ? 1 : 0;
                if (p.is_multi() == (kind == 1)) found.push_back(&p);
            }
            if (found.empty())
                return fail(shown_file_name(source.file) + " holds no " +
                            (kind == 1 ? "multis" : "singles") +
                            ": singles and multis are never mixed in one bank");
            return true;
        }
        std::string why;
        const LoadedPatch* start = bank_start(set, source.record, why);
        if (start == nullptr) return fail(why);
        for (int slot = source.first; slot <= source.last; ++slot) found.push_back(start + slot);
        if (kind < 0) kind = start->is_multi() ? 1 : 0;
        if (start->is_multi() != (kind == 1))
            return fail(arg + " names " + (kind == 1 ? "singles" : "multis") + ", the bank " +
                        (kind == 1 ? "multis" : "singles") +
                        ": singles and multis are never mixed in one bank");
        return true;
    }

    // Every SOURCE read and its patches picked, with the slots asked for.
    bool read_sources() {
        for (const std::string& arg : options.files) {
            const PatchSource source = patch_source(arg, true);
            const PatchSet* set = load(source.file);
            if (set == nullptr) return false;
            std::vector<const LoadedPatch*> found;
            if (!source_patches(arg, source, *set, found)) return false;
            for (std::size_t i = 0; i < found.size(); ++i) {
                const int place = source.place < 0 ? -1 : source.place + static_cast<int>(i);
                if (place >= slot_count)
                    return fail(arg + " runs past D8 from " + slot_name(source.place));
                picks.push_back({{set, found[i]}, place});
            }
        }
        multis = kind == 1;
        return true;
    }

    // The placed patches first, then the others in the free slots from A1.
    bool place_picks() {
        for (const Pick& pick : picks) {
            if (pick.place < 0) continue;
            if (bank[pick.place].patch != nullptr)
                return fail(slot_name(pick.place) + " is filled twice");
            bank[pick.place] = pick.from;
        }
        int next = 0;
        int unplaced = 0;
        for (const Pick& pick : picks) {
            if (pick.place >= 0) continue;
            while (next < slot_count && bank[next].patch != nullptr) ++next;
            if (next == slot_count) {
                ++unplaced;
                continue;
            }
            bank[next] = pick.from;
        }
        if (unplaced > 0)
            return fail(std::to_string(picks.size()) +
                        " patches for 32 slots: " + std::to_string(unplaced) + " too many");
        return true;
    }

    // The slots left come from the base, in the same slots; without a base
    // there must be none left.
    bool fill_from_base() {
        int missing = 0;
        for (const Placed& p : bank)
            if (p.patch == nullptr) ++missing;
        if (options.base.empty()) {
            if (missing == 0) return true;
            return fail("the sources give " + std::to_string(slot_count - missing) +
                        (slot_count - missing == 1 ? " patch: " : " patches: ") +
                        std::to_string(missing) +
                        " of the 32 are missing (give more, "
                        "or --base FILE for the rest)");
        }
        const PatchSet* base_set = load(options.base);
        if (base_set == nullptr) return false;
        for (const LoadedPatch& p : base_set->patches)
            if (p.is_bank() && p.is_multi() == multis) {
                base = &p;
                break;
            }
        if (base == nullptr)
            return fail("the base " + shown_file_name(options.base) + " holds no bank of " +
                        (multis ? "multis" : "singles"));
        for (int slot = 0; slot < slot_count; ++slot)
            if (bank[slot].patch == nullptr) bank[slot] = {base_set, base + slot};
        return true;
    }

    // The head: what the options say, else that of the first source bank
    // (else the base's).
    void choose_head() {
        const LoadedPatch* first_bank = nullptr;
        for (const Pick& pick : picks)
            if (pick.from.patch->is_bank()) {
                first_bank = pick.from.patch;
                break;
            }
        if (first_bank == nullptr) first_bank = base;
        head = {sysex_start, kawai_maker, 0, function_block, synth_group, k1_machine, 0, 0};
        if (first_bank != nullptr) {
            head[head_channel] = first_bank->head[head_channel] & 0x0F;
            head[head_memory] = first_bank->head[head_memory] == 1 ? 1 : 0;
            if (!multis && first_bank->head[head_number] == group_i_bit)
                head[head_number] = group_i_bit;
        }
        if (options.channel >= 0) head[head_channel] = static_cast<std::uint8_t>(options.channel);
        if (options.memory >= 0) head[head_memory] = static_cast<std::uint8_t>(options.memory);
        if (!multis && options.group >= 0) head[head_number] = options.group == 1 ? group_i_bit : 0;
        if (multis) head[head_number] = multis_block;
    }

    // The group of the new bank's singles: 0 for I, 1 for i.
    int new_group() const { return head[head_number] == group_i_bit ? 1 : 0; }

    // The slot of the new bank that holds the source patch that a line of a
    // names table names; -1 when none does.
    int slot_of(const NameLine& line) const {
        for (int slot = 0; slot < slot_count; ++slot) {
            const LoadedPatch& p = *bank[slot].patch;
            const std::string& file = bank[slot].set->files[p.file];
            if ((file == line.file || base_name(file) == base_name(line.file)) &&
                p.record == line.record && p.slot == line.slot)
                return slot;
        }
        return -1;
    }

    // The patches, renamed where asked. A table of several banks names the
    // patches of the sources; else the names go by their slot in the new
    // bank.
    bool rename_patches() {
        for (int slot = 0; slot < slot_count; ++slot) patches[slot] = bank[slot].patch->bytes;
        std::vector<NameChange> changes;
        std::vector<NameLine> lines;
        if (!name_changes(options, std::string(), changes, lines, reporter)) return false;
        if (!options.names_file.empty()) inputs.push_back(options.names_file);
        std::set<std::pair<std::string, int>> banks_named;
        for (const NameLine& line : lines) banks_named.insert({line.file, line.record});
        for (NameChange& change : changes) {
            if (change.line != nullptr && banks_named.size() > 1) {
                const int found = slot_of(*change.line);
                if (found < 0) continue;
                change.slot = found;
            } else if (change.line == nullptr && change.record > 0) {
                // A table of one bank gives its record column too; its
                // names go by the slots of the new bank.
                return fail("--rename " + std::to_string(change.record) + ":" +
                            slot_name(change.slot) + " names a record; the new bank has one");
            }
            std::string told;
            if (!rename_patch(patches[change.slot], change, told, reporter)) return false;
            if (!told.empty()) renamed += slot_name(change.slot) + " " + told + "\n";
        }
        return true;
    }

    // What each memory's singles were: for each memory and group, the first
    // bank of them among the files, in the order they were named (as the
    // sheets name a multi's singles), by memory * 2 + group; the names of
    // all of them into `names`.
    std::map<int, std::pair<const PatchSet*, int>> old_banks(SingleNames& names) const {
        std::map<int, std::pair<const PatchSet*, int>> old_bank;
        for (const std::string& file : inputs) {
            const auto set = sets.find(file);
            if (set == sets.end()) continue;
            for (const LoadedPatch& p : set->second.patches) {
                const int place = single_place(p);
                if (place < 0) continue;
                const int key = (p.head[head_memory] & 1) * 2 + place / singles_per_group;
                if (old_bank.count(key) == 0) old_bank[key] = {&set->second, p.record};
                names.add(p.head, p.kind, p.slot, p.single());
            }
        }
        return old_bank;
    }

    // By memory * 64 + old place: the place in the new bank of each single
    // that sections may have played, one that comes from its memory's old
    // bank.
    std::map<int, int> new_places(
        const std::map<int, std::pair<const PatchSet*, int>>& old_bank) const {
        std::map<int, int> new_place;
        for (int slot = 0; slot < slot_count; ++slot) {
            const LoadedPatch& p = *bank[slot].patch;
            const int place = single_place(p);
            if (place < 0) continue;
            const int memory = p.head[head_memory] & 1;
            const auto first = old_bank.find(memory * 2 + place / singles_per_group);
            if (first == old_bank.end() || first->second.first != bank[slot].set ||
                first->second.second != p.record)
                continue;
            const int key = memory * 64 + place;
            if (new_place.count(key) == 0) new_place[key] = new_group() * singles_per_group + slot;
        }
        return new_place;
    }

    // The sections of multi `slot` of record `r` set to play their singles'
    // new places, each told; a section of the new bank's group whose single
    // the bank does not hold is told too.
    void follow_sections(const FileRecord& r, int slot, const std::map<int, int>& new_place,
                         const SingleNames& names) {
        SingleRecord patch = r.patches[slot];
        MultiRecord m{};
        std::copy_n(patch.begin(), multi_size, m.begin());
        const int memory = r.head[head_memory] & 1;
        const std::string place = (is_bank_kind(r.kind) ? slot_name(slot) + " " : "") + '"' +
                                  shown_patch_name(multi::name(m)) + '"';
        bool changed = false;
        for (int s = 0; s < multi::section_total; ++s) {
            const int assign = multi::single_assign(m, s);
            const auto found = new_place.find(memory * 64 + assign);
            if (found == new_place.end()) {
                if (assign / singles_per_group != new_group() || multi::section_off(m, s)) continue;
                std::string text =
                    place + " section " + std::to_string(s + 1) + " played " + assign_text(assign);
                if (names.known[memory][assign])
                    text += " \"" + shown_patch_name(names.names[memory][assign]) + "\"";
                reporter.message(text + ", which the new bank does not hold");
                continue;
            }
            if (found->second == assign) continue;
            const int at = multi::single_assign_array + s;
            patch[at] = static_cast<std::uint8_t>((patch[at] & 0xC0) | found->second);
            changed = true;
            ++sections_moved;
            moved += place + " section " + std::to_string(s + 1) + ": " + assign_text(assign) +
                     " -> " + assign_text(found->second) + "\n";
        }
        if (changed) multi_file.put(r, slot, patch);
    }

    // The multis of --multis follow the singles to their new places, in
    // the copy to be written.
    bool follow_multis() {
        if (options.multis.empty()) return true;
        if (multis) return fail("--multis follows singles: the new bank holds multis");
        inputs.push_back(options.multis);
        if (!read_records(options.multis, reporter, multi_file)) return false;
        SingleNames names;
        const std::map<int, int> new_place = new_places(old_banks(names));
        if (std::none_of(multi_file.records.begin(), multi_file.records.end(),
                         [](const FileRecord& r) { return is_multi_kind(r.kind); }))
            return fail("--multis: " + multi_file.name + " holds no multis");
        for (const FileRecord& r : multi_file.records) {
            if (!is_multi_kind(r.kind)) continue;
            const int memory = r.head[head_memory];
            if (memory != head[head_memory])
                return fail("--multis: " + multi_file.name + " holds multis of " +
                            memory_words(memory) + ", the new bank is for " +
                            memory_words(head[head_memory]));
            for (std::size_t slot = 0; slot < r.patches.size(); ++slot)
                follow_sections(r, static_cast<int>(slot), new_place, names);
        }
        return true;
    }

    // The new bank as a block dump: its head, the 32 patches with their
    // checksums set, F7.
    DumpBytes bank_bytes() const {
        DumpBytes bytes(head.begin(), head.end());
        for (const SingleRecord& p : patches) {
            const std::vector<std::uint8_t> sealed = sealed_patch(p, multis);
            bytes.insert(bytes.end(), sealed.begin(), sealed.end());
        }
        bytes.push_back(sysex_end);
        return bytes;
    }

    // Where each slot's patch came from, the patches renamed, and what the
    // new bank is.
    std::string bank_report() const {
        std::string report;
        for (int slot = 0; slot < slot_count; ++slot)
            report +=
                slot_name(slot) + " <- " + patch_place(*bank[slot].set, *bank[slot].patch) + "\n";
        report += renamed;
        std::string shown_output;
        append_name_for_terminal(shown_output, output_file_name(options.output));
        return report + shown_output + ": 32 " + (multis ? "multis" : "singles") + " of " +
               memory_words(head[head_memory]) +
               (multis                             ? std::string()
                : head[head_number] == group_i_bit ? ", group i"
                                                   : ", group I") +
               ", channel " + std::to_string(head[head_channel] + 1) + "\n";
    }

    // The sections moved, and how many.
    std::string multis_report() const {
        std::string shown_multis;
        append_name_for_terminal(shown_multis, output_file_name(options.multis_output));
        return moved + shown_multis + ": " + std::to_string(sections_moved) +
               (sections_moved == 1 ? " section follows its single\n"
                                    : " sections follow their singles\n");
    }

    // Writes the new bank and the copy of the multis, never over a file
    // read, and tells what each holds; the exit status.
    int write() const {
        for (const std::string& output :
             {options.output, options.multis.empty() ? std::string() : options.multis_output})
            if (!output.empty() && output_is_input(output, inputs, reporter)) return 1;
        const bool dump_on_standard_output =
            options.output == "-" || (!options.multis.empty() && options.multis_output == "-");
        if (!write_output(options.output, bank_bytes(), reporter)) return 1;
        std::string report = bank_report();
        if (!options.multis.empty()) {
            if (!write_output(options.multis_output, multi_file.copy, reporter)) {
                tell(report, dump_on_standard_output);
                return 1;
            }
            report += multis_report();
        }
        return tell(report, dump_on_standard_output);
    }
};

}  // namespace

int build_bank(const BatchOptions& options, const FileReporter& reporter) {
    Build build(options, reporter);
    if (!build.read_sources() || !build.place_picks() || !build.fill_from_base()) return 1;
    build.choose_head();
    if (!build.rename_patches() || !build.follow_multis()) return 1;
    return build.write();
}
