// Completing file names as a shell does, for the file prompt and the print
// file's name: Tab adds what every matching entry of the folder shares, a
// "/" after a folder; a second Tab with several matches lists them in a
// window to pick from. "~" and "~/" stand for the home folder. Hidden
// entries match only a name that starts with ".". Folders are only read.
#pragma once

#include <string>
#include <vector>

#include "platform/folders.h"

struct Completion {
    std::string folder_part;           // the typed text up to its last "/", as typed
    std::vector<FolderEntry> matches;  // the folder's entries that match, sorted by name
    std::string completed;             // the typed text with what all matches share added
};

// What Tab makes of the typed text, the folder read from the disk.
Completion complete_file_name(const std::string& typed);

// The name a typed "~" or "~/..." stands for, the home folder put in; any
// other name as it is.
std::string expand_home(const std::string& name);

// Tab in the line editor: completes `before` in place and says whether it
// changed it. No match, or several with nothing more to add, rings the
// bell; with `again` (the key before was Tab too) the several are listed
// in a window over the screen, and the one taken with Enter completes the
// name (Esc takes none).
bool complete_at_tab(std::string& before, bool again);

// The window of several names to pick from: in columns, the arrows move,
// Enter takes the name under the cursor, Esc closes. Returns its index, or
// -1 for none. The screen is put back as it was.
int pick_from_list(const std::vector<std::string>& names);
