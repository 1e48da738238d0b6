/*
 * Finds dump files by path for tests. Fixtures are listed from the source tree, and the shared
 * folder is looked up anew on each call. Its absence is an ordinary result: an empty path, or
 * nothing added to the list.
 */
#include "tests/support/real_dumps.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

namespace real_dumps {

namespace {

bool is_folder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> syx_files(const std::string& folder) {
    std::vector<std::string> files;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return files;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The size test leaves out a file named just ".syx".
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".syx") == 0)
            files.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    // readdir gives entries in no set order; sorting keeps the list the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::string shared_folder() {
    // The nearer folder wins when both exist.
    for (const char* up : {"/../shared/k1-dumps", "/../../shared/k1-dumps"}) {
        const std::string path = std::string(VELLUMTONE_SOURCE_DIR) + up;
        if (is_folder(path)) return path;
    }
    return {};
}

std::string shared_file(const std::string& name) {
    const std::string folder = shared_folder();
    if (folder.empty()) return {};
    const std::string path = folder + "/" + name;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? path : std::string();
}

std::vector<std::string> all_files() {
    std::vector<std::string> files =
        syx_files(std::string(VELLUMTONE_SOURCE_DIR) + "/tests/fixtures");
    const std::string shared = shared_folder();
    if (!shared.empty()) {
        const std::vector<std::string> more = syx_files(shared);
        // Fixtures stay first; the two sorted lists are not merged.
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

}  // namespace real_dumps
