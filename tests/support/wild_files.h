// K1 files as they are found in the wild, built from the example dumps and
// the Edisyn fixtures: in MIDI files, among other instruments' messages, with
// real-time bytes, cut short, damaged, or no K1 file at all. Each comes with
// what it must give: its records, the lines vellumtone-sheets writes on
// standard error and its exit status, and what the interactive program shows
// at each of its waits. The reader, vellumtone-sheets and the whole program
// are tested against this one table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dumpfile/patch_store.h"
#include "tests/support/dumps.h"

namespace wild_files {

struct Record {
    int number;  // in the file, cut records counted
    RecordKind kind;
    std::string name;  // of the patch in slot 0, as it stands
    // A one-patch dump's place in the K1, as its number names it.
    std::string place = {};
};

// A step of the interactive program on the file: a bank's grid (left with
// Enter, nothing marked, so that "No patches selected for display" follows),
// a one-patch record's dialog and sheet (Screen, a key at the pause), or a
// message, by its text.
inline const std::string grid = "(grid)";
inline const std::string sheet = "(sheet)";

struct Fixture {
    std::string what;
    std::string file;  // the file's name
    dumps::Bytes bytes;
    std::vector<Record> records;
    // vellumtone-sheets on standard error, each line after "FILE: ".
    std::vector<std::string> lines;
    int status;  // vellumtone-sheets' exit status
    // What the interactive program shows, in order. A file without a record
    // ends with its message; the prompt then comes back.
    std::vector<std::string> steps;
};

const std::vector<Fixture>& fixtures();

// The bytes of a file of the project, by its path from the top folder.
dumps::Bytes project_file(const std::string& path);

}  // namespace wild_files
