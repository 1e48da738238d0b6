// Patch names as vellumtone-sheets writes them into banks: what a K1 can
// store, and the names that --rename and --names give.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dumpfile/layout.h"

// Whether the K1 can store `name`: at most ten characters of printable ASCII
// (32 to 126). False with the reason in `error`, which names the name.
bool storable_name(std::string_view name, std::string& error);

// Puts the name into the first ten bytes of a patch, padded with blanks as
// the K1 pads its names. The name must be storable.
template <typename Record>
void store_name(Record& r, std::string_view name) {
    for (int i = 0; i < patch_name_length; ++i)
        r[i] = static_cast<std::uint8_t>(i < static_cast<int>(name.size()) ? name[i] : ' ');
}

// One name that a names file gives: a slot, and where the file says so, the
// file and the record of the bank it belongs to.
struct NameLine {
    std::string file;  // empty where the names file has no file column
    int record = 0;    // 0 where it has no record column
    int slot = 0;
    std::string name;  // as written, trailing blanks included
    int line = 0;      // in the names file, from 1
};

// The names of a names file: lines "A3,Warm Pad", or a CSV table as
// --format csv writes it, read by its grid and name columns (and file and
// record where it has them). False with the reason in `error`.
bool read_names_file(const std::string& path, std::vector<NameLine>& names, std::string& error);
