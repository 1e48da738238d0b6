// Running the built vellumtone-sheets in a test: its standard output, error
// and exit status, in a working folder of the test's choice.
#pragma once

#include <string>
#include <vector>

#include "tests/support/dumps.h"
#include "tests/support/scenario.h"

namespace run_sheets {

struct SheetsRun {
    int status = -1;  // exit status, or -1 when the program did not exit
    std::string out;
    std::string err;
};

// Runs vellumtone-sheets with `args`, standard input from /dev/null, in
// `directory` when it is not empty.
SheetsRun sheets(const std::vector<std::string>& args, const std::string& directory = "");

std::string read_file(const std::string& path);

// A temporary folder with dump files in it.
struct Folder {
    scenario::TempDir dir;
    std::string path = dir.path();

    // Writes the file and gives its path.
    std::string file(const std::string& name, const dumps::Bytes& bytes) const;
};

}  // namespace run_sheets
