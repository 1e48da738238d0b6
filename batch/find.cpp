// --find TEXT and --duplicates: the patches of all the files given, found by
// name or by sound, one line each with the file, record, slot and name.
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "batch/tools.h"
#include "dumpfile/layout.h"
#include "platform/stream.h"

namespace {

bool is_glob(std::string_view text) {
    return text.find_first_of("*?[") != std::string_view::npos;
}

// A name matches a glob as a whole and a plain text anywhere in it; both
// without regard to the case of ASCII letters. The name is taken as the
// sheets show it (without its trailing blanks, other bytes as their glyphs).
// `lower_name` is room for the name as it is matched, used again from one
// name to the next.
bool name_matches(std::string_view name, const std::string& lower_text, bool glob,
                  std::string& lower_name) {
    lower_name.clear();
    append_shown_patch_name(lower_name, name);
    for (char& c : lower_name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (glob) return ::fnmatch(lower_text.c_str(), lower_name.c_str(), 0) == 0;
    return lower_name.find(lower_text) != std::string::npos;
}

}  // namespace

std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

int write_find(const BatchOptions& options, Stream* out, const FileReporter& reporter) {
    const std::string text = ascii_lower(options.find_text);
    const bool glob = is_glob(text);
    int found = 0;
    PieceWriter pieces(out);
    PatchSet set;
    std::string name, line;
    const FilesRead read = walk_files(options.files, set, reporter, [&](const LoadedPatch& p) {
        // Both kinds begin with their name.
        if (!name_matches(patch_name_view(p.bytes), text, glob, name)) return;
        line.clear();
        append_patch_place(line, set, p);
        line += '\n';
        pieces.write(line);
        ++found;
    });
    if (!read.all_read) return exit_trouble;
    return found > 0 ? 0 : exit_not_found;
}

namespace {

std::uint64_t mixed_in(std::uint64_t hash, std::uint64_t word, int rotation) {
    return std::rotl(hash ^ (word * 0x87C37B91114253D5ULL), rotation) * 0x4CF5AD432745937FULL;
}

std::uint64_t finished(std::uint64_t hash) {
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 29;
    return hash;
}

// A multiply-and-rotate hash over eight bytes at a time, finished in two
// ways for the two halves. Different sounds share it by chance about once
// in 2^64; a file made to share it gains nothing, as the bytes of each
// group are compared before it is listed.
Sound sound_of(bool multi, std::span<const std::uint8_t> bytes) {
    // Two words at a time into two hashes, which the processor works on
    // side by side, joined at the end.
    std::uint64_t even = multi ? 0x9E3779B97F4A7C15ULL : 0xC2B2AE3D27D4EB4FULL;
    std::uint64_t odd = 0x84222325CBF29CE4ULL;
    std::size_t i = 0;
    for (; i + 16 <= bytes.size(); i += 16) {
        std::uint64_t words[2];
        std::memcpy(words, bytes.data() + i, 16);
        even = mixed_in(even, words[0], 31);
        odd = mixed_in(odd, words[1], 27);
    }
    if (i + 8 <= bytes.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        odd = mixed_in(odd, word, 27);
        i += 8;
    }
    for (; i < bytes.size(); ++i) even = mixed_in(even, bytes[i], 29);
    const std::uint64_t hash = mixed_in(even, odd, 31);
    return {finished(hash), finished(hash ^ 0xCBF29CE484222325ULL)};
}

// The bytes that make a patch's sound: all but its name and its checksum.
std::span<const std::uint8_t> sound_bytes(const LoadedPatch& p) {
    const auto data = p.data();
    return data.subspan(patch_name_length, data.size() - patch_name_length - 1);
}

// A sound as its bytes are compared: whether it is a multi's, then its
// bytes (a multi's followed by zeros to the length of a single's).
constexpr std::size_t sound_key_size = 1 + single_size - patch_name_length - 1;
using SoundKey = std::array<std::uint8_t, sound_key_size>;
SoundKey sound_key(const LoadedPatch& p) {
    SoundKey key{};
    key[0] = p.is_multi() ? 1 : 0;
    const auto bytes = sound_bytes(p);
    std::copy(bytes.begin(), bytes.end(), key.begin() + 1);
    return key;
}

// What the listing keeps of the files: for each patch its sound and its
// name, for each record where it is; not the patches themselves.
class SoundList {
public:
    // Room for the patches that files of `bytes` bytes can hold (each takes
    // at least the bytes of a multi), so that the lists are not copied as
    // they grow.
    void expect(std::uint64_t bytes) {
        expected_ = static_cast<std::size_t>(bytes / multi_size + 1);
        names_.reserve(expected_);
    }

    // The next patch's place and name; its sound is added apart, where the
    // sounds are kept (add_sound).
    void add(const LoadedPatch& p) {
        if (records_.empty() || records_.back().file != p.file ||
            records_.back().record != p.record)
            records_.push_back(
                {p.file, p.record, p.kind, p.head, static_cast<std::uint32_t>(names_.size())});
        Name name;
        std::copy_n(p.data().begin(), patch_name_length, name.begin());
        names_.push_back(name);
    }
    // The sounds of the patches so far, from where they were kept until now.
    void take_sounds(std::vector<Sound> sounds) {
        sounds_ = std::move(sounds);
        sounds_.reserve(std::max(expected_, sounds_.size()));
    }
    void add_sound(const Sound& sound) { sounds_.push_back(sound); }

    std::uint32_t size() const { return static_cast<std::uint32_t>(names_.size()); }
    // The sounds are no longer needed once the patches are grouped.
    void drop_sounds() { std::vector<Sound>().swap(sounds_); }

    // The patches in groups of the same sound, each group in file order.
    std::vector<std::uint32_t> by_sound() const {
        std::vector<std::uint32_t> order(sounds_.size());
        for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return sounds_[a] != sounds_[b] ? sounds_[a] < sounds_[b] : a < b;
        });
        return order;
    }
    bool same_sound(std::uint32_t a, std::uint32_t b) const { return sounds_[a] == sounds_[b]; }

    // The patch as far as its place needs: its record and name. The record
    // is looked for from the one found last, as the patches of a group
    // come in file order.
    LoadedPatch place_of(std::uint32_t index) const {
        const auto holds = [&](std::size_t record) {
            return records_[record].first <= index &&
                   (record + 1 == records_.size() || index < records_[record + 1].first);
        };
        if (!holds(last_record_)) {
            if (last_record_ + 1 < records_.size() && holds(last_record_ + 1))
                ++last_record_;
            else
                last_record_ = static_cast<std::size_t>(
                    std::upper_bound(records_.begin(), records_.end(), index,
                                     [](std::uint32_t i, const Record& r) { return i < r.first; }) -
                    records_.begin() - 1);
        }
        const Record& r = records_[last_record_];
        LoadedPatch p;
        p.file = r.file;
        p.record = r.record;
        p.kind = r.kind;
        p.head = r.head;
        p.slot = patch_slot(r.kind, r.head, static_cast<int>(index - r.first));
        std::copy_n(names_[index].begin(), patch_name_length, p.bytes.begin());
        return p;
    }

private:
    using Name = std::array<std::uint8_t, patch_name_length>;
    struct Record {
        int file;
        int record;
        RecordKind kind;
        RecordHeader head;
        std::uint32_t first;  // its first patch
    };
    std::size_t expected_ = 0;  // the patches that the files can hold
    std::vector<Sound> sounds_;
    std::vector<Name> names_;
    std::vector<Record> records_;
    mutable std::size_t last_record_ = 0;  // where place_of found the last patch
};

// The bytes of the regular files among `files`.
std::uint64_t regular_bytes(const std::vector<std::string>& files) {
    std::uint64_t bytes = 0;
    for (const std::string& file : files) {
        struct stat st;
        if (is_regular_file(file) && ::stat(file.c_str(), &st) == 0)
            bytes += static_cast<std::uint64_t>(st.st_size);
    }
    return bytes;
}

// The groups of patches that may be the same sound, as their hashes tell,
// confirmed by their bytes: each group's first patch (in file order) is
// kept and every other member compared with it as the files are read again;
// the members that differ are split off into a group of their own, which is
// confirmed in the same way on a later read. Groups are confirmed some
// thousands at a time, so that the bytes kept stay few whatever the files.
class SoundGroups {
public:
    static constexpr std::uint32_t none = UINT32_MAX;

    // The groups of two or more patches among `order` (the patches sorted
    // by sound, as SoundList::by_sound gives them).
    SoundGroups(const SoundList& list, const std::vector<std::uint32_t>& order)
        : group_of_(list.size(), none) {
        for (std::uint32_t i = 0; i < order.size();) {
            std::uint32_t end = i + 1;
            while (end < order.size() && list.same_sound(order[end], order[i])) ++end;
            if (end - i > 1) {
                const auto group = static_cast<std::uint32_t>(groups_.size());
                // The first of the sorted group is its first in file order.
                groups_.push_back({order[i], end - i, none});
                for (std::uint32_t k = i; k < end; ++k) group_of_[order[k]] = group;
                waiting_.push_back(group);
            }
            i = end;
        }
    }

    // Whether some group waits for its bytes to be compared.
    bool waiting() const { return next_ < waiting_.size(); }

    // Takes the next groups that wait, to be confirmed on the read to come.
    void begin_read() {
        held_.clear();
        round_.clear();
        while (next_ < waiting_.size() && round_.size() < groups_per_read) {
            const std::uint32_t group = waiting_[next_++];
            groups_[group].slot = static_cast<std::uint32_t>(round_.size());
            round_.push_back(group);
        }
        held_.resize(round_.size() * held_size);
    }

    // Patch `index` of the files read again, by the bytes of its sound.
    void compare(std::uint32_t index, const SoundKey& bytes) {
        const std::uint32_t group = group_of_[index];
        if (group == none || groups_[group].slot == none) return;
        std::uint8_t* held = held_.data() + std::size_t{groups_[group].slot} * held_size;
        if (index == groups_[group].first) {
            std::copy(bytes.begin(), bytes.end(), held);
            return;
        }
        if (std::equal(bytes.begin(), bytes.end(), held)) return;
        // Not the same sound as the first: into the group split off this
        // read, whose first member this is.
        std::uint32_t& split = split_of(group);
        if (split == none) {
            split = static_cast<std::uint32_t>(groups_.size());
            groups_.push_back({index, 0, none});
            waiting_.push_back(split);
        }
        --groups_[group].members;
        ++groups_[split].members;
        group_of_[index] = split;
    }

    void end_read() {
        for (const std::uint32_t group : round_) groups_[group].slot = none;
        splits_.clear();
        // The groups split off that are left with one patch need no read.
        waiting_.erase(
            std::remove_if(waiting_.begin() + static_cast<std::ptrdiff_t>(next_), waiting_.end(),
                           [&](std::uint32_t group) { return groups_[group].members < 2; }),
            waiting_.end());
    }

    // The confirmed groups of two or more, each as its patches in file
    // order, the groups in the order of their first patches.
    std::vector<std::vector<std::uint32_t>> listed() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> members;  // first, patch
        for (std::uint32_t i = 0; i < group_of_.size(); ++i) {
            const std::uint32_t group = group_of_[i];
            if (group != none && groups_[group].members > 1)
                members.emplace_back(groups_[group].first, i);
        }
        std::sort(members.begin(), members.end());
        std::vector<std::vector<std::uint32_t>> groups;
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (i == 0 || members[i].first != members[i - 1].first) groups.emplace_back();
            groups.back().push_back(members[i].second);
        }
        return groups;
    }

private:
    static constexpr std::size_t held_size = sound_key_size;
    static constexpr std::size_t groups_per_read = 32 * 1024;

    struct Group {
        std::uint32_t first;    // its first patch in file order
        std::uint32_t members;  // how many patches it has
        std::uint32_t slot;     // its place among the bytes held this read, or none
    };

    // The group split off `group` on this read, if any.
    std::uint32_t& split_of(std::uint32_t group) {
        for (auto& [from, to] : splits_)
            if (from == group) return to;
        splits_.emplace_back(group, none);
        return splits_.back().second;
    }

    std::vector<std::uint32_t> group_of_;  // each patch's group, or none
    std::vector<Group> groups_;
    std::vector<std::uint32_t> waiting_;  // groups to confirm, in turn
    std::size_t next_ = 0;                // the first of them not yet confirmed
    std::vector<std::uint32_t> round_;    // the groups confirmed on this read
    std::vector<std::uint8_t> held_;      // their first patches' bytes
    std::vector<std::pair<std::uint32_t, std::uint32_t>> splits_;  // this read's splits
};

// The patches grouped by their sound as they are read, while the different
// sounds are few: the bytes of each sound are held once and every later
// patch of its hash is compared with them at once, so that the groups are
// known when the last file ends, with no file read again. Past most_sounds
// different sounds it gives up what it holds, and the listing groups the
// patches by their hashes and confirms the groups by reading the files
// again (SoundGroups).
class HeldSounds {
public:
    static constexpr std::uint32_t most_sounds = 8192;

    bool given_up() const { return given_up_; }

    // The next patch of the files, of the sound that `sound` hashes; false
    // when it is a sound too many to hold, and the sounds of the patches so
    // far are to be taken (sounds_so_far) before giving up (give_up).
    bool add(const LoadedPatch& p, const Sound& sound) {
        const SoundKey key = sound_key(p);
        std::size_t at = slot_of(sound);
        for (; table_[at] != empty; at = (at + 1) & (table_size - 1)) {
            Held& held = sounds_[table_[at]];
            if (held.sound == sound && held.key == key) {
                ++held.members;
                sound_of_.push_back(table_[at]);
                return true;
            }
        }
        if (sounds_.size() == most_sounds) return false;
        table_[at] = static_cast<std::uint32_t>(sounds_.size());
        sound_of_.push_back(table_[at]);
        sounds_.push_back({sound, key, 1});
        return true;
    }

    // The hash of each patch so far, in file order.
    std::vector<Sound> sounds_so_far() const {
        std::vector<Sound> sounds;
        sounds.reserve(sound_of_.size());
        for (const std::uint32_t sound : sound_of_) sounds.push_back(sounds_[sound].sound);
        return sounds;
    }

    void give_up() {
        given_up_ = true;
        std::vector<Held>().swap(sounds_);
        std::vector<std::uint32_t>().swap(sound_of_);
        std::vector<std::uint32_t>().swap(table_);
    }

    // The groups of two or more patches of the same sound, each as its
    // patches in file order, the groups in the order of their first
    // patches (the order in which the sounds were first found).
    std::vector<std::vector<std::uint32_t>> listed() const {
        std::vector<std::uint32_t> group_of(sounds_.size(), none);
        std::vector<std::vector<std::uint32_t>> groups;
        for (std::uint32_t i = 0; i < sound_of_.size(); ++i) {
            const std::uint32_t sound = sound_of_[i];
            if (sounds_[sound].members < 2) continue;
            if (group_of[sound] == none) {
                group_of[sound] = static_cast<std::uint32_t>(groups.size());
                groups.emplace_back();
                groups.back().reserve(sounds_[sound].members);
            }
            groups[group_of[sound]].push_back(i);
        }
        return groups;
    }

private:
    static constexpr std::uint32_t none = UINT32_MAX;
    static constexpr std::uint32_t empty = UINT32_MAX;
    static constexpr std::size_t table_size = 2 * most_sounds;  // a power of two

    struct Held {
        Sound sound;
        SoundKey key;
        std::uint32_t members;
    };

    static std::size_t slot_of(const Sound& sound) {
        return static_cast<std::size_t>(sound.first ^ std::rotl(sound.second, 17)) &
               (table_size - 1);
    }

    bool given_up_ = false;
    std::vector<Held> sounds_;             // in the order first found
    std::vector<std::uint32_t> sound_of_;  // each patch's, in file order
    std::vector<std::uint32_t> table_ = std::vector<std::uint32_t>(table_size, empty);  // by hash
};

// A file of the listing: a regular one is read again where the groups are
// confirmed; the sounds' bytes of standard input and pipes are kept as they
// are read the first time.
struct ListedFile {
    std::string name;
    bool read_again = false;
    std::uint32_t first = 0;  // its first patch
    std::uint32_t patches = 0;
    std::vector<SoundKey> held;  // for a file not read again: each patch's sound
};

// The groups of the same sound among the patches of `list`, grouped by
// their hashes and confirmed by their bytes, the files read again as often
// as the groups need.
std::vector<std::vector<std::uint32_t>> groups_read_again(SoundList& list,
                                                          const std::vector<ListedFile>& files) {
    SoundGroups groups(list, list.by_sound());
    list.drop_sounds();
    while (groups.waiting()) {
        groups.begin_read();
        for (const ListedFile& file : files) {
            std::uint32_t index = file.first;
            const std::uint32_t end = file.first + file.patches;
            if (!file.read_again) {
                for (; index < end; ++index) groups.compare(index, file.held[index - file.first]);
                continue;
            }
            // Read quietly: what the file holds was told the first time.
            PatchSet again;
            walk_patches(file.name, again, nullptr, [&](const LoadedPatch& p) {
                if (index < end) groups.compare(index++, sound_key(p));  // unless it grew since
            });
        }
        groups.end_read();
    }
    return groups.listed();
}

}  // namespace

// Patches are the same sound when every byte but the name (bytes 0 to 9) and
// the checksum (the last byte) is the same; a single and a multi never are.
// The groups are written in the order of their first patches.
int write_duplicates(const BatchOptions& options, Stream* out, const FileReporter& reporter,
                     SoundHash hash) {
    if (hash == nullptr) hash = sound_of;
    SoundList list;
    list.expect(regular_bytes(options.files));
    HeldSounds held;
    PatchSet set;
    std::vector<ListedFile> files;
    FilesRead read;
    for (const std::string& file : options.files) {
        ListedFile listed{file, is_regular_file(file), list.size(), 0, {}};
        const LoadResult result = walk_patches(file, set, &reporter, [&](const LoadedPatch& p) {
            const Sound sound = hash(p.is_multi(), sound_bytes(p));
            list.add(p);
            if (!held.given_up() && !held.add(p, sound)) {
                list.take_sounds(held.sounds_so_far());
                held.give_up();
            }
            if (held.given_up()) list.add_sound(sound);
            ++listed.patches;
            if (!listed.read_again) listed.held.push_back(sound_key(p));
        });
        if (result == LoadResult::failed) read.all_read = false;
        if (result == LoadResult::partly) read.skipped = true;
        files.push_back(std::move(listed));
    }

    const std::vector<std::vector<std::uint32_t>> listed =
        held.given_up() ? groups_read_again(list, files) : held.listed();
    PieceWriter pieces(out);
    std::string line;
    for (std::size_t g = 0; g < listed.size(); ++g) {
        if (g > 0) pieces.write("\n");
        for (const std::uint32_t patch : listed[g]) {
            line.clear();
            append_patch_place(line, set, list.place_of(patch));
            line += '\n';
            pieces.write(line);
        }
    }
    if (!read.all_read) return exit_trouble;
    return listed.empty() ? exit_not_found : 0;
}
