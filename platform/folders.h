// Reading folders, for completing the names the user types: a folder's
// entries and the user's home folder. Only reads; never runs anything.
#pragma once

#include <string>
#include <vector>

struct FolderEntry {
    std::string name;  // as the folder holds it, bytes unchanged
    bool folder;       // a folder, or a link to one
};

// The entries of the folder at `path`, without "." and "..", in no order;
// false when the folder cannot be read.
bool folder_entries(const std::string& path, std::vector<FolderEntry>& entries);

// The user's home folder: HOME, or the user's entry in the password
// database where HOME is not set or is not a full path (one that starts
// with "/": a relative HOME would name a different folder in each working
// folder); empty when neither gives one.
std::string home_folder();
