/*
 * Lists a folder through readdir, with stat for the entries whose kind it leaves open, and finds
 * the home folder from the environment or the password database.
 */
#include "platform/folders.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

bool folder_entries(const std::string& path, std::vector<FolderEntry>& entries) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) return false;
    // Without the added slash, "/tmp" and "a" would join as "/tmpa".
    const std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool is_folder = entry->d_type == DT_DIR;
        // A link, or a file system that does not say: ask the entry itself.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            // A link whose target is gone fails stat and is listed as not a folder.
            is_folder = ::stat((prefix + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({name, is_folder});
    }
    ::closedir(folder);
    return true;
}

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return {};
}
