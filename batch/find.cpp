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
bool name_matches(const std::string& name, const std::string& lower_text, bool glob) {
    const std::string lower_name = ascii_lower(shown_patch_name(name));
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
    const FilesRead read = walk_files(options.files, set, reporter, [&](const LoadedPatch& p) {
        if (!name_matches(patch_name_of(p), text, glob)) return;
        pieces.write(patch_place(set, p) + "\n");
        ++found;
    });
    if (!read.all_read) return exit_trouble;
    return found > 0 ? 0 : exit_not_found;
}

namespace {

// A patch's sound told in 128 bits: two hashes of its bytes (a 64-bit FNV-1a
// and a multiply-and-rotate one over eight bytes at a time), which different
// sounds share by chance about once in 2^128.
struct Sound {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    friend auto operator<=>(const Sound&, const Sound&) = default;
};

std::uint64_t mixed_in(std::uint64_t hash, std::uint64_t word, int rotation) {
    return std::rotl(hash ^ (word * 0x87C37B91114253D5ULL), rotation) * 0x4CF5AD432745937FULL;
}

Sound sound_of(bool multi, std::span<const std::uint8_t> bytes) {
    Sound sound{0xCBF29CE484222325ULL, multi ? 0x9E3779B97F4A7C15ULL : 0xC2B2AE3D27D4EB4FULL};
    for (const std::uint8_t byte : bytes) sound.first = (sound.first ^ byte) * 0x100000001B3ULL;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        sound.second = mixed_in(sound.second, word, 31);
    }
    for (; i < bytes.size(); ++i) sound.second = mixed_in(sound.second, bytes[i], 29);
    sound.second ^= sound.second >> 33;
    sound.second *= 0xFF51AFD7ED558CCDULL;
    sound.second ^= sound.second >> 29;
    return sound;
}

// What the listing keeps of the files: for each patch its sound and its
// name, for each record where it is; not the patches themselves.
class SoundList {
public:
    // Room for the patches that files of `bytes` bytes can hold (each takes
    // at least the bytes of a multi), so that the lists are not copied as
    // they grow.
    void expect(std::uint64_t bytes) {
        const std::uint64_t most = bytes / multi_size + 1;
        sounds_.reserve(static_cast<std::size_t>(most));
        names_.reserve(static_cast<std::size_t>(most));
    }

    void add(const LoadedPatch& p) {
        if (records_.empty() || records_.back().file != p.file ||
            records_.back().record != p.record)
            records_.push_back(
                {p.file, p.record, p.kind, p.head, static_cast<std::uint32_t>(sounds_.size())});
        const auto data = p.data();
        sounds_.push_back(sound_of(
            p.is_multi(), data.subspan(patch_name_length, data.size() - patch_name_length - 1)));
        Name name;
        std::copy_n(data.begin(), patch_name_length, name.begin());
        names_.push_back(name);
    }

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

    // The patch as far as its place needs: its record and name.
    LoadedPatch place_of(std::uint32_t index) const {
        const auto after =
            std::upper_bound(records_.begin(), records_.end(), index,
                             [](std::uint32_t i, const Record& r) { return i < r.first; });
        const Record& r = *(after - 1);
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
    std::vector<Sound> sounds_;
    std::vector<Name> names_;
    std::vector<Record> records_;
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

}  // namespace

// Patches are the same sound when every byte but the name (bytes 0 to 9) and
// the checksum (the last byte) is the same; a single and a multi never are.
// The groups are written in the order of their first patches.
int write_duplicates(const BatchOptions& options, Stream* out, const FileReporter& reporter) {
    SoundList list;
    list.expect(regular_bytes(options.files));
    PatchSet set;
    const FilesRead read =
        walk_files(options.files, set, reporter, [&](const LoadedPatch& p) { list.add(p); });

    const std::vector<std::uint32_t> order = list.by_sound();
    struct Group {
        std::uint32_t begin, end;  // in `order`
    };
    std::vector<Group> groups;
    for (std::uint32_t i = 0; i < order.size();) {
        std::uint32_t end = i + 1;
        while (end < order.size() && list.same_sound(order[end], order[i])) ++end;
        if (end - i > 1) groups.push_back({i, end});
        i = end;
    }
    std::sort(groups.begin(), groups.end(),
              [&](const Group& a, const Group& b) { return order[a.begin] < order[b.begin]; });
    PieceWriter pieces(out);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) pieces.write("\n");
        for (std::uint32_t i = groups[g].begin; i < groups[g].end; ++i)
            pieces.write(patch_place(set, list.place_of(order[i])) + "\n");
    }
    if (!read.all_read) return exit_trouble;
    return groups.empty() ? exit_not_found : 0;
}
