// --find TEXT and --duplicates: the patches of all the files given, found by
// name or by sound, one line each with the file, record, slot and name.
#include <fnmatch.h>

#include <map>
#include <vector>

#include "batch/tools.h"
#include "dumpfile/layout.h"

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

int write_find(const BatchOptions& options, const PatchSet& set, std::string& out) {
    const std::string text = ascii_lower(options.find_text);
    const bool glob = is_glob(text);
    int found = 0;
    for (const LoadedPatch& p : set.patches) {
        if (!name_matches(patch_name_of(p), text, glob)) continue;
        out += patch_place(set, p) + "\n";
        ++found;
    }
    return found > 0 ? 0 : exit_not_found;
}

// Patches are the same sound when every byte but the name (bytes 0 to 9) and
// the checksum (the last byte) is the same; a single and a multi never are.
int write_duplicates(const PatchSet& set, std::string& out) {
    std::map<std::string, std::vector<int>> sounds;
    std::vector<const std::vector<int>*> order;  // groups by their first patch
    for (std::size_t i = 0; i < set.patches.size(); ++i) {
        const LoadedPatch& p = set.patches[i];
        const auto data = p.data();
        std::string key(p.is_multi() ? "m" : "s");
        key.append(reinterpret_cast<const char*>(data.data()) + patch_name_length,
                   data.size() - patch_name_length - 1);
        auto [at, added] = sounds.try_emplace(std::move(key));
        if (added) order.push_back(&at->second);
        at->second.push_back(static_cast<int>(i));
    }
    int groups = 0;
    for (const std::vector<int>* group : order) {
        if (group->size() < 2) continue;
        if (groups++ > 0) out += '\n';
        for (int i : *group) out += patch_place(set, set.patches[i]) + "\n";
    }
    return groups > 0 ? 0 : exit_not_found;
}
